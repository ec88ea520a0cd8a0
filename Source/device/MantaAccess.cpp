/*
 * Walks the hidraw entries in sysfs and reads each one's uevent text to tell which are Mantas,
 * without opening a device node. The listing functions share one sorted directory walk and one
 * record reader, then map a sysfs entry to its node by joining the entry's file name to devDir.
 * The failure description builds on the node list and picks its message by whether a node exists
 * and whether it passes the access check.
 */
#include "MantaAccess.h"

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>

namespace padloom
{

namespace
{
    // As the kernel writes them into a HID device's uevent: bus, vendor, product; the serial.
    const char* const mantaHidId = "HID_ID=0003:00002424:00002424";
    const std::string serialKey = "HID_UNIQ=";

    // The serial stays unset when the file has no such line, which differs from a line with
    // nothing after the equals sign: that gives an empty string.
    struct HidRecord
    {
        bool isManta = false;
        std::optional<std::string> serial;
    };

    HidRecord readHidRecord (const std::string& hidrawSysfsPath)
    {
        // If the file cannot be opened the loop below never runs, and the default record says this
        // is not a Manta.
        std::ifstream uevent (std::filesystem::path (hidrawSysfsPath) / "device" / "uevent");
        HidRecord record;

        for (std::string line; std::getline (uevent, line);)
        {
            if (line == mantaHidId)
                record.isManta = true;
            else if (line.compare (0, serialKey.size(), serialKey) == 0)
                record.serial = line.substr (serialKey.size());
        }

        return record;
    }

    // The hidraw entries under sysClassHidraw, sorted, so that what is said about them does not
    // depend on the folder's order.
    std::vector<std::filesystem::path> hidrawEntries (const std::string& sysClassHidraw)
    {
        std::vector<std::filesystem::path> entries;
        std::error_code error;

        // With an error code given, a folder that cannot be opened yields an end iterator, so the
        // list stays empty.
        for (const auto& entry : std::filesystem::directory_iterator (sysClassHidraw, error))
            entries.push_back (entry.path());

        // Paths sort as text, so hidraw10 comes before hidraw2.
        std::sort (entries.begin(), entries.end());
        return entries;
    }

    bool processCanReadWrite (const std::string& node)
    {
        // access() judges by the real user id and opens nothing.
        return ::access (node.c_str(), R_OK | W_OK) == 0;
    }
}

bool isMantaHidraw (const std::string& hidrawSysfsPath)
{
    return readHidRecord (hidrawSysfsPath).isManta;
}

std::vector<AttachedManta> attachedMantas (const std::string& sysClassHidraw, const std::string& devDir)
{
    std::vector<AttachedManta> mantas;

    // Both conditions must hold before the serial is moved out. The entry
    // /sys/class/hidraw/hidraw3 becomes /dev/hidraw3.
    for (const auto& entry : hidrawEntries (sysClassHidraw))
        if (auto record = readHidRecord (entry.string()); record.isManta && record.serial)
            mantas.push_back ({ (std::filesystem::path (devDir) / entry.filename()).string(), std::move (*record.serial) });

    return mantas;
}

std::vector<std::string> attachedMantaNodes (const std::string& sysClassHidraw, const std::string& devDir)
{
    std::vector<std::string> nodes;

    for (const auto& entry : hidrawEntries (sysClassHidraw))
        if (isMantaHidraw (entry.string()))
            nodes.push_back ((std::filesystem::path (devDir) / entry.filename()).string());

    return nodes;
}

std::string describeMissingManta (const std::string& sysClassHidraw, const std::string& devDir, const std::function<bool (const std::string&)>& canReadWrite)
{
    const auto& check = canReadWrite ? canReadWrite : processCanReadWrite;
    const auto nodes = attachedMantaNodes (sysClassHidraw, devDir);
    const auto refused = std::find_if_not (nodes.begin(), nodes.end(), check);

    // One refused node decides the message, even when other nodes pass the check.
    if (refused != nodes.end())
        return "A Manta is attached at " + *refused
               + ", but this user may not read and write it: "
                 "install Padloom's udev rule (70-padloom.rules), reload the rules and plug the controller in again.";

    if (! nodes.empty())
        return "A Manta is attached at " + nodes.front() + " but could not be opened; another program may be using it.";

    return "No Manta is attached: no USB HID device with vendor and product 0x2424 was found.";
}

} // namespace padloom
