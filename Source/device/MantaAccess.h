#pragma once

#include <functional>
#include <string>

/*
    Why no Manta could be opened, in words a user can act on. hidapi only says that no device was
    opened; the likely causes differ in what to do about them: none attached, or one attached whose
    hidraw node this process may not read and write (no udev rule granting access).

    Looks for hidraw devices whose HID parent has bus USB and vendor and product 0x2424, through
    the uevent files under sysClassHidraw, and checks each one's node under devDir with
    canReadWrite. Never throws: an unreadable folder counts as no controller.
*/
std::string describeMissingManta (const std::string& sysClassHidraw = "/sys/class/hidraw",
                                  const std::string& devDir = "/dev",
                                  const std::function<bool (const std::string& node)>& canReadWrite = {});
