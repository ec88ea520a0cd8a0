#include "MantaAccess.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <set>

namespace
{
    // As the kernel writes it into a HID device's uevent: bus, vendor, product.
    const char* const mantaHidId = "HID_ID=0003:00002424:00002424";

    bool isManta (const std::filesystem::path& hidrawEntry)
    {
        std::ifstream uevent (hidrawEntry / "device" / "uevent");
        std::string line;

        while (std::getline (uevent, line))
            if (line == mantaHidId)
                return true;

        return false;
    }

    bool processCanReadWrite (const std::string& node)
    {
        return ::access (node.c_str(), R_OK | W_OK) == 0;
    }
}

std::string describeMissingManta (const std::string& sysClassHidraw,
                                  const std::string& devDir,
                                  const std::function<bool (const std::string&)>& canReadWrite)
{
    const auto& check = canReadWrite ? canReadWrite : processCanReadWrite;
    std::set<std::string> refused, accessible;   // sorted, so the message does not depend on folder order
    std::error_code error;

    for (const auto& entry : std::filesystem::directory_iterator (sysClassHidraw, error))
    {
        if (! isManta (entry.path()))
            continue;

        const auto node = (std::filesystem::path (devDir) / entry.path().filename()).string();
        (check (node) ? accessible : refused).insert (node);
    }

    if (! refused.empty())
        return "A Manta is attached at " + *refused.begin() + ", but this user may not read and write it: "
               "install Padloom's udev rule (70-padloom.rules), reload the rules and plug the controller in again.";

    if (! accessible.empty())
        return "A Manta is attached at " + *accessible.begin() + " but could not be opened; another program may be using it.";

    return "No Manta is attached: no USB HID device with vendor and product 0x2424 was found.";
}
