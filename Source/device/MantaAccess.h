#pragma once

#include <functional>
#include <string>
#include <vector>

namespace padloom
{

/*
    Finding a Manta through sysfs, where the kernel lists it whether or not this process may open
    it. A hidraw device is a Manta when its HID parent has bus USB and vendor and product 0x2424,
    as the parent's uevent file says. None of these functions throws: an unreadable file or folder
    counts as no controller.
*/

// True when the hidraw device at this sysfs path (/sys/class/hidraw/hidrawN, or the device folder
// it links to) belongs to a Manta.
bool isMantaHidraw (const std::string& hidrawSysfsPath);

// The hidraw nodes (devDir/hidrawN) of every Manta listed under sysClassHidraw, sorted, so that
// what is said about them does not depend on the folder's order.
std::vector<std::string> attachedMantaNodes (const std::string& sysClassHidraw = "/sys/class/hidraw",
                                             const std::string& devDir = "/dev");

/*
    Why no Manta could be opened, in words a user can act on. hidapi only says that no device was
    opened; the likely causes differ in what to do about them: none attached, or one attached whose
    hidraw node this process may not read and write (no udev rule granting access).

    Checks each attached Manta's node with canReadWrite (by default, whether this process may read
    and write it).
*/
std::string describeMissingManta (const std::string& sysClassHidraw = "/sys/class/hidraw",
                                  const std::string& devDir = "/dev",
                                  const std::function<bool (const std::string& node)>& canReadWrite = {});

} // namespace padloom
