#pragma once

#include "device/MantaInputReport.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

struct uhid_event;

namespace padloom
{

/*
    A Manta made by the kernel's uhid driver: to hidraw and hidapi it looks like the USB
    controller (bus USB, vendor and product 0x2424, the serial number as its unique id), with a
    vendor-defined report descriptor of one 64-byte input and one 16-byte output report and no
    report ids.

    The device exists from plug() (called by the constructor) to unplug() (called by the
    destructor). Every failure throws std::runtime_error with the reason in words a user can act
    on. Input sent while no program has the device open is dropped by hidraw, so callers wait for
    isOpen().
*/
class UhidController
{
public:
    // Receives each output report from the host, without its report number byte.
    using OutputHandler = std::function<void (const uint8_t* data, size_t size)>;
    // Receives a line about each change of the device's state, such as "opened".
    using StatusHandler = std::function<void (const std::string& line)>;

    UhidController (std::string serialNumber, OutputHandler onOutput, StatusHandler onStatus);
    ~UhidController();

    UhidController (const UhidController&) = delete;
    UhidController& operator= (const UhidController&) = delete;

    void plug();
    void unplug();
    bool isPlugged() const;
    // True while a program has the device's hidraw node open.
    bool isOpen() const;

    // The descriptor to poll for readable events; -1 while unplugged.
    int eventDescriptor() const;
    // Reads and handles one event from the kernel; call when eventDescriptor() is readable.
    void handleEvent();

    void send (const MantaInputReport& report);

private:
    const std::string serialNumber;
    const OutputHandler onOutput;
    const StatusHandler onStatus;
    int uhid = -1;
    bool open = false;

    void write (const uhid_event& event);
};

} // namespace padloom
