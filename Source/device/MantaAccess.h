#pragma once

#include <functional>
#include <string>
#include <vector>

namespace padloom
{

/*
    Finding a Manta through sysfs, where the kernel lists it whether or not this process may open
    it. A hidraw device is a Manta when its HID parent has bus USB and vendor and product 0x2424,
    as the parent's uevent file says; the same file gives its USB serial number string (HID_UNIQ).
    None of these functions throws: an unreadable file or folder counts as no controller.

    This is also how a controller is found for opening. hidapi's own enumeration and serial number
    read ask udev for that file again and pass what it gives to strlen unchecked; for a device
    that has just gone udev gives nothing, and the process crashes. Here the record is read once,
    so a controller is either known whole or not at all.
*/

// A Manta as sysfs lists it: its hidraw node (devDir/hidrawN) and its USB serial number string.
struct AttachedManta
{
    std::string node;
    std::string serial;
};

// True when the hidraw device at this sysfs path (/sys/class/hidraw/hidrawN, or the device folder
// it links to) belongs to a Manta.
bool isMantaHidraw (const std::string& hidrawSysfsPath);

// Every Manta listed under sysClassHidraw whose record names its serial number (possibly empty),
// sorted by node. A controller whose record cannot be read whole (it went while it was listed) is
// left out: it is not there yet.
std::vector<AttachedManta> attachedMantas (const std::string& sysClassHidraw = "/sys/class/hidraw", const std::string& devDir = "/dev");

// The hidraw nodes (devDir/hidrawN) of every Manta listed under sysClassHidraw, sorted, so that
// what is said about them does not depend on the folder's order.
std::vector<std::string> attachedMantaNodes (const std::string& sysClassHidraw = "/sys/class/hidraw", const std::string& devDir = "/dev");

/*
    Why no Manta could be opened, in words a user can act on. hidapi only says that no device was
    opened; the likely causes differ in what to do about them: none attached, or one attached whose
    hidraw node this process may not read and write (no udev rule granting access).

    Checks each attached Manta's node with canReadWrite (by default, whether this process may read
    and write it).
*/
std::string describeMissingManta (const std::string& sysClassHidraw = "/sys/class/hidraw", const std::string& devDir = "/dev",
                                  const std::function<bool (const std::string& node)>& canReadWrite = {});

} // namespace padloom
