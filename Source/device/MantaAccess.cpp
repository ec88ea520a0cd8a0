#include "MantaAccess.h"

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

namespace padloom
{

namespace
{
    // As the kernel writes it into a HID device's uevent: bus, vendor, product.
    const char* const mantaHidId = "HID_ID=0003:00002424:00002424";

    bool processCanReadWrite (const std::string& node)
    {
        return ::access (node.c_str(), R_OK | W_OK) == 0;
    }
}

bool isMantaHidraw (const std::string& hidrawSysfsPath)
{
    std::ifstream uevent (std::filesystem::path (hidrawSysfsPath) / "device" / "uevent");
    std::string line;

    while (std::getline (uevent, line))
        if (line == mantaHidId)
            return true;

    return false;
}

std::vector<std::string> attachedMantaNodes (const std::string& sysClassHidraw, const std::string& devDir)
{
    std::vector<std::string> nodes;
    std::error_code error;

    for (const auto& entry : std::filesystem::directory_iterator (sysClassHidraw, error))
        if (isMantaHidraw (entry.path().string()))
            nodes.push_back ((std::filesystem::path (devDir) / entry.path().filename()).string());

    std::sort (nodes.begin(), nodes.end());
    return nodes;
}

std::string describeMissingManta (const std::string& sysClassHidraw,
                                  const std::string& devDir,
                                  const std::function<bool (const std::string&)>& canReadWrite)
{
    const auto& check = canReadWrite ? canReadWrite : processCanReadWrite;
    const auto nodes = attachedMantaNodes (sysClassHidraw, devDir);
    const auto refused = std::find_if_not (nodes.begin(), nodes.end(), check);

    if (refused != nodes.end())
        return "A Manta is attached at " + *refused + ", but this user may not read and write it: "
               "install Padloom's udev rule (70-padloom.rules), reload the rules and plug the controller in again.";

    if (! nodes.empty())
        return "A Manta is attached at " + nodes.front() + " but could not be opened; another program may be using it.";

    return "No Manta is attached: no USB HID device with vendor and product 0x2424 was found.";
}

} // namespace padloom
