#pragma once

#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <vector>

// hidapi's opaque handle; its functions are only called from MantaUSB.cpp.
struct hid_device_;
typedef struct hid_device_ hid_device;

/*
    The USB transport to a Manta controller.

    Every MantaUSB of the process is registered in mantaList, and the output transfers of all
    devices wait in one queue, txQueue. HandleEvents is a single service pass over all of them:
    it takes every input report waiting on each connected device, in order, handing each to
    FrameReceived, and then writes at most one queued transfer. A controller that reports faster
    than passes come thus never builds a backlog.

    A device reads its reports in the pass itself, or, once StartReading was called, on a thread
    of its own that wakes as a report arrives and tells the caller, who can then sleep until there
    is something to do instead of polling.

    Transfers of one device are written in queue order. A device that is not connected keeps its
    waiting transfers: a pass writes the oldest transfer of a connected device and leaves those of
    disconnected devices where they are, so a closed handle never reaches hid_write and the
    transfers go out once the device is connected again. A device's transfers are freed with it.

    Nothing here takes a lock: passes, commands and Connect/Disconnect must not overlap.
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
    // string is exactly that number in decimal. Throws MantaNotFoundException. Does nothing when
    // already connected.
    void Connect (int serialNumber);
    void Disconnect();
    bool IsConnected();
    // 0 until the first connection; kept after Disconnect.
    int GetSerialNumber();

    // One service pass over every registered device. Throws MantaCommunicationException naming
    // the device whose read or write failed; that device stays connected.
    static void HandleEvents();

    // Reads on a thread of the device's own until Disconnect or StopReading; inputArrived runs on
    // that thread after each report and after a failed read. Does nothing when not connected or
    // already reading. Call it between passes, like Connect.
    void StartReading (std::function<void()> inputArrived);
    // Ends the reading thread, which takes at most one read slice (50 ms).
    void StopReading();

    // Queues the 16 bytes at frame. An unforced frame overwrites this device's oldest waiting
    // transfer, if there is one; a forced frame always becomes a transfer of its own.
    // Throws MantaNotConnectedException.
    void WriteFrame (uint8_t* frame, bool forceQueued);
    bool MessageQueued();
    // The oldest waiting transfer of this device, or nullptr.
    MantaTxQueueEntry* GetQueuedTxMessage();

    // Receives each input report of at least 57 bytes (shorter ones are dropped) as signed bytes
    // in a 64-byte buffer that belongs to the pass; it may be changed in place.
    virtual void FrameReceived (int8_t* frame) = 0;
    // printf-style diagnostics of the transport; silent unless overridden.
    virtual void DebugPrint (const char* /*format*/, ...) {}

protected:
    int serialNumber;
    hid_device* hidDevice;

    static std::list<MantaUSB*> mantaList;
    static std::list<MantaTxQueueEntry*> txQueue;

private:
    class InputReader;

    void ReceiveWaitingReports();

    std::unique_ptr<InputReader> reader;
    std::vector<std::vector<int8_t>> takenReports;   // the reader's, handed over at each pass
    size_t nextTakenReport = 0;
    bool readerFailed = false;
};
