#include "UhidController.h"

#include <linux/uhid.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <stdexcept>
#include <unistd.h>

namespace padloom
{

namespace
{
    constexpr uint32_t mantaUsbId = 0x2424;
    constexpr uint16_t busUsb = 0x03;

    // Vendor page, no report ids: hidraw passes the 64 input bytes through as they are, and
    // an output report written through hidapi arrives here with its report number 0 in front.
    constexpr uint8_t reportDescriptor[] = {
        0x06, 0x00, 0xFF, // usage page: vendor defined
        0x09, 0x01,       // usage 1
        0xA1, 0x01,       // collection: application
        0x15, 0x00,       //   logical minimum 0
        0x26, 0xFF, 0x00, //   logical maximum 255
        0x75, 0x08,       //   report size: 8 bits
        0x95, 0x40,       //   report count 64
        0x09, 0x01,       //   usage 1
        0x81, 0x02,       //   input: data, variable, absolute
        0x95, 0x10,       //   report count 16
        0x09, 0x01,       //   usage 1
        0x91, 0x02,       //   output: data, variable, absolute
        0xC0              // end collection
    };

    std::runtime_error systemError (const std::string& what)
    {
        return std::runtime_error (what + ": " + std::strerror (errno));
    }

    // The fields are packed, so they are passed as pointer and size; the event starts zeroed,
    // which terminates the copy.
    void copyString (uint8_t* field, size_t size, const std::string& text)
    {
        std::strncpy (reinterpret_cast<char*> (field), text.c_str(), size - 1);
    }
}

UhidController::UhidController (std::string serial, OutputHandler outputHandler, StatusHandler statusHandler)
    : serialNumber (std::move (serial)), onOutput (std::move (outputHandler)), onStatus (std::move (statusHandler))
{
    plug();
}

UhidController::~UhidController()
{
    unplug();
}

void UhidController::plug()
{
    if (isPlugged())
        return;

    uhid = ::open ("/dev/uhid", O_RDWR | O_CLOEXEC);

    if (uhid < 0)
    {
        if (errno == ENOENT)
            throw std::runtime_error ("/dev/uhid does not exist: load the kernel's uhid module (sudo modprobe uhid)");

        throw systemError ("cannot open /dev/uhid (run as root, or give this user read and write access to it)");
    }

    uhid_event event {};
    event.type = UHID_CREATE2;
    copyString (event.u.create2.name, sizeof (event.u.create2.name), "Padloom virtual controller");
    copyString (event.u.create2.phys, sizeof (event.u.create2.phys), "padloom-virtual-controller");
    copyString (event.u.create2.uniq, sizeof (event.u.create2.uniq), serialNumber);
    std::memcpy (event.u.create2.rd_data, reportDescriptor, sizeof (reportDescriptor));
    event.u.create2.rd_size = sizeof (reportDescriptor);
    event.u.create2.bus = busUsb;
    event.u.create2.vendor = mantaUsbId;
    event.u.create2.product = mantaUsbId;

    try
    {
        write (event);
    }
    catch (...)
    {
        ::close (uhid);
        uhid = -1;
        throw;
    }

    onStatus ("plugged in, serial " + serialNumber);
}

// Closing /dev/uhid destroys the device as well; the explicit destroy only makes it happen before
// the status line.
void UhidController::unplug()
{
    if (! isPlugged())
        return;

    uhid_event event {};
    event.type = UHID_DESTROY;
    ::write (uhid, &event, sizeof (event));
    ::close (uhid);
    uhid = -1;
    open = false;
    onStatus ("unplugged");
}

bool UhidController::isPlugged() const
{
    return uhid >= 0;
}

bool UhidController::isOpen() const
{
    return open;
}

int UhidController::eventDescriptor() const
{
    return uhid;
}

void UhidController::handleEvent()
{
    uhid_event event {};
    const ssize_t bytesRead = ::read (uhid, &event, sizeof (event));

    if (bytesRead < 0)
    {
        if (errno == EINTR || errno == EAGAIN)
            return;

        throw systemError ("reading from /dev/uhid failed");
    }

    switch (event.type)
    {
        case UHID_OPEN:
            open = true;
            onStatus ("opened");
            break;

        case UHID_CLOSE:
            open = false;
            onStatus ("closed");
            break;

        case UHID_OUTPUT:
        {
            const auto& output = event.u.output;
            const size_t size = std::min<size_t> (output.size, UHID_DATA_MAX);

            // Without report ids, byte 0 is always the report number 0.
            if (size > 0 && output.data[0] == 0)
                onOutput (output.data + 1, size - 1);
            else
                onOutput (output.data, size);
            break;
        }

        // The controller has no feature reports; answering at once spares the asking program
        // the kernel's timeout.
        case UHID_GET_REPORT:
        case UHID_SET_REPORT:
        {
            uhid_event reply {};

            if (event.type == UHID_GET_REPORT)
            {
                reply.type = UHID_GET_REPORT_REPLY;
                reply.u.get_report_reply.id = event.u.get_report.id;
                reply.u.get_report_reply.err = EIO;
            }
            else
            {
                reply.type = UHID_SET_REPORT_REPLY;
                reply.u.set_report_reply.id = event.u.set_report.id;
                reply.u.set_report_reply.err = EIO;
            }

            write (reply);
            break;
        }

        default: break;
    }
}

void UhidController::send (const MantaInputReport& report)
{
    if (! isPlugged())
        return;

    uhid_event event {};
    event.type = UHID_INPUT2;
    event.u.input2.size = MantaInputReport::size;
    std::memcpy (event.u.input2.data, report.bytes().data(), MantaInputReport::size);
    write (event);
}

void UhidController::write (const uhid_event& event)
{
    if (::write (uhid, &event, sizeof (event)) != (ssize_t) sizeof (event))
        throw systemError ("writing to /dev/uhid failed");
}

} // namespace padloom
