#pragma once

#include <cstdint>
#include <list>

// hidapi's opaque handle; its functions are only called from MantaUSB.cpp.
struct hid_device_;
typedef struct hid_device_ hid_device;

/*
    The USB transport to a Manta controller.

    Every MantaUSB of the process is registered in mantaList, and the output transfers of all
    devices wait in one queue, txQueue. HandleEvents is a single service pass over all of them:
    it reads at most one input report per connected device, handing each to FrameReceived, and
    then writes at most one queued transfer.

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
};
