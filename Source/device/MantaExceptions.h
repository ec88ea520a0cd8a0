#pragma once

#include <stdexcept>

namespace padloom
{

class MantaUSB;

// Raised by MantaUSB::connect when no controller could be opened: none attached, none with the
// requested serial number, or one that this process may not open.
class MantaNotFoundException : public std::runtime_error
{
public:
    MantaNotFoundException() : std::runtime_error ("Could not find an attached Manta") {}
};

// Raised when a transfer is requested from an object that is not connected.
class MantaNotConnectedException : public std::runtime_error
{
public:
    explicit MantaNotConnectedException (MantaUSB* notConnectedDevice)
        : std::runtime_error ("Attempted to access the Manta without connecting"), device (notConnectedDevice)
    {
    }

    MantaUSB* device;
};

// Raised by a service pass whose read or write failed, typically because the controller was
// unplugged. The device stays open until its owner disconnects it.
class MantaCommunicationException : public std::runtime_error
{
public:
    explicit MantaCommunicationException (MantaUSB* failedDevice) : std::runtime_error ("Communication with Manta interrupted"), device (failedDevice) {}

    MantaUSB* device;
};

} // namespace padloom
