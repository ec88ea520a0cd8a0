#pragma once

#include <cstdint>
#include <list>
#include <string>
#include <vector>

#include "WaitInterrupter.h"

struct hid_device_;

namespace padloom
{

// hidapi's opaque handle; its functions are only called from MantaUSB.cpp.
typedef struct hid_device_ hid_device;

/*
    The USB transport to a Manta controller.

    Every MantaUSB of the process is registered in mantaList, and the output transfers of all
    devices wait in one queue, txQueue. handleEvents is a single service pass over all of them:
    it takes every input report waiting on each connected device, in order, handing each to
    frameReceived, and then writes at most one queued transfer. A controller that reports faster
    than passes come thus never builds a backlog.

    Between passes a caller may sleep in waitForInput, inside hidapi's timed read, until the
    device has a report: the report is read the moment it arrives, by the thread that handles it,
    and the next pass starts with it. interruptWait, from any thread, ends such a sleep early.
    hidapi is not safe for two threads on one handle (it frees and replaces a handle's error text
    in every call without a lock), so everything that reaches hidapi for a device (passes, waits,
    connect, disconnect) stays on one thread at a time; only interruptWait may come from another.

    Transfers of one device are written in queue order. A device that is not connected keeps its
    waiting transfers: a pass writes the oldest transfer of a connected device and leaves those of
    disconnected devices where they are, so a closed handle never reaches hid_write and the
    transfers go out once the device is connected again. A device's transfers are freed with it.

    Nothing here takes a lock: passes, commands and connect/disconnect must not overlap.
*/
class MantaUSB
{
public:
    // One output transfer: the device it is for and the 17-byte output report, whose byte 0 is
    // the report number (always 0) and bytes 1-16 the output frame.
    struct MantaTxQueueEntry
    {
        MantaUSB* device;
        uint8_t report[17];
    };

    MantaUSB();
    virtual ~MantaUSB();

    // 0 opens the first controller found; any other number the one whose USB serial number
    // string is exactly that number in decimal. Controllers are found through sysfs (see
    // MantaAccess.h) and opened by their node, so hidapi never asks udev about a device that may
    // have gone. Throws MantaNotFoundException when none matches, when the first match refuses the
    // open, or when its serial number cannot be read (it is not there yet). Does nothing when
    // already connected.
    void connect (int serialNumber);
    void disconnect();
    bool isConnected();
    // 0 until the first connection; kept after disconnect. A serial number string that is not a
    // number reads as its leading digits, or 0.
    int getSerialNumber();

    // Where connect finds controllers: the kernel's hidraw class folder in sysfs and the folder of
    // their nodes (/sys/class/hidraw and /dev). A stand-in for the kernel points them elsewhere.
    static void findControllersIn (const std::string& sysClassHidraw, const std::string& devDir);

    // One service pass over every registered device. Throws MantaCommunicationException naming
    // the device whose read or write failed; that device stays connected.
    static void handleEvents();

    // Sleeps on the calling thread until a report can be read, a read fails, interruptWait is
    // called or timeoutMs have passed. A report read here is the first one the next pass hands to
    // frameReceived; a failed read is thrown by that pass. Returns at once when not connected.
    void waitForInput (int timeoutMs);
    // From any thread: ends a waitForInput in progress, or the next one, at once.
    void interruptWait();

    // Queues the 16 bytes at frame. An unforced frame overwrites this device's oldest waiting
    // transfer, if there is one; a forced frame always becomes a transfer of its own.
    // Throws MantaNotConnectedException.
    void writeFrame (uint8_t* frame, bool forceQueued);
    bool messageQueued();
    // The oldest waiting transfer of this device, or nullptr.
    MantaTxQueueEntry* getQueuedTxMessage();

    // Receives each input report of at least 57 bytes (shorter ones are dropped) as signed bytes
    // in a 64-byte buffer that belongs to the pass; it may be changed in place.
    virtual void frameReceived (int8_t* frame) = 0;
    // printf-style diagnostics of the transport; silent unless overridden.
    virtual void debugPrint (const char* /*format*/, ...) {}

protected:
    int serialNumber;
    hid_device* hidDevice;

    static std::list<MantaUSB*> mantaList;
    static std::list<MantaTxQueueEntry*> txQueue;
    static std::string sysClassHidraw, devDir;

private:
    void receiveWaitingReports();
    void forgetWaitedInput();

    WaitInterrupter interrupter;
    std::vector<int8_t> waitedReport; // read by waitForInput, for the next pass; empty if none
    bool waitFailed = false;
};

} // namespace padloom
