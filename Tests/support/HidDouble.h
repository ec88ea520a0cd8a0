#pragma once

#include "device/MantaInputReport.h"

#include <array>
#include <chrono>
#include <cstddef>
#include <string>
#include <vector>

/*
    A stand-in for hidapi, linked in place of the real library: it defines hid_open_path,
    hid_set_nonblocking, hid_read, hid_read_timeout, hid_write, hid_close and hid_exit with the
    signatures of <hidapi/hidapi.h>, backed by virtual controllers that a test scripts through the
    functions below; and a stand-in for the kernel's listing of them, where MantaUSB finds them.

    - Each attached controller is listed as the kernel lists a hidraw device: a folder named
      hidrawN (N its number) in a hidraw class folder of the double's own, whose device/uevent
      record gives its bus, vendor and product and its serial number string (HID_UNIQ). The
      double points MantaUSB::findControllersIn there as soon as it is first used.
    - hid_open_path opens the controller of that node (nodeOf), unless it was detached or refuses
      the open.
    - hid_read never blocks, whatever the mode set by hid_set_nonblocking: it returns the next
      queued input report (cut to the buffer's length), 0 when none is queued, and -1 after
      failNextRead or detach. hid_read_timeout first waits, at most the time given (forever when
      negative), until one of those would not return 0; a signal that lands during the wait ends
      it with -1, as it ends hidapi's poll().
    - hid_write records each report it accepts with its full length, and returns -1 after
      failNextWrite or detach; a failed write records nothing.
    - A handle stays readable after hid_close until reset(), so a call made with a closed handle
      is counted (closedHandleUseCount) and fails instead of touching freed memory.

    The functions for tests below are safe to call from any thread while the engine thread runs.
    The hidapi functions are as unsafe as hidapi's for one handle: a call that enters while another
    thread is inside hidapi with the same handle prints which one and aborts the process, where
    the real library would corrupt the handle's error text.

    Call reset() before each test, after every object that holds a handle has been destroyed.
*/
namespace HidDouble
{
// A virtual controller: its position in attach order, from 0, never reused until reset().
using Controller = int;
// One report as bytes; output reports include the report number byte.
using Report = std::vector<unsigned char>;

constexpr unsigned short mantaUsbId = 0x2424;

// Input reports are built as the controller builds them.
using MantaReport = padloom::MantaInputReport;

// True when an output report, with its report number byte, has every pad and button LED
// dark: the yellow rows and the buttons (bytes 1-7) and the red rows (11-16) are all zero.
bool allLedsDark (const Report& outputReport);

void reset();

Controller attach (const std::wstring& serialNumber, unsigned short vendorId = mantaUsbId, unsigned short productId = mantaUsbId);
// The controller leaves the enumeration, and reads and writes on its open handles fail.
void detach (Controller controller);
// Opens of the controller fail, as they do without permission to its device node.
void refuseOpen (Controller controller, bool refused = true);
// The controller is still listed but its record can no longer be read, as for a device that
// is going: its folder is there, its uevent file is not.
void loseRecord (Controller controller);
// The device node hid_open_path opens the controller by.
std::string nodeOf (Controller controller);

// Reports of any length, so short reads can be made too.
void queueInput (Controller controller, const Report& report);
void queueInput (Controller controller, const MantaReport& report);
size_t pendingInputCount (Controller controller);
void failNextRead (Controller controller);
void failNextWrite (Controller controller);

std::vector<Report> writtenReports (Controller controller);
// Returns the written reports and forgets them, for checking a run pass by pass.
std::vector<Report> takeWrittenReports (Controller controller);

// hid_open_path calls that returned a handle.
int openCount();
// Handles opened and not yet closed.
int openHandleCount();
// The most handles that were open at once since the last reset.
int mostHandlesOpen();
// hid_close calls with a non-null handle.
int closeCount();
int exitCount();
// Calls made with a handle that was already closed; any is a fault of the caller.
int closedHandleUseCount();
// The mode of the controller's most recently opened handle.
bool isNonblocking (Controller controller);

// For tests with the engine thread running: wait until the condition holds or the time is
// up, and tell whether it holds.
bool waitForWrittenReports (Controller controller, size_t count, std::chrono::milliseconds timeout);
bool waitForInputConsumed (Controller controller, std::chrono::milliseconds timeout);
}
