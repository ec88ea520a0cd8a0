#include "MantaUSB.h"

#include "MantaExceptions.h"

#include <hidapi/hidapi.h>
#include <pthread.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <cwchar>
#include <iterator>
#include <limits>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>

namespace
{
    // The Manta uses the same number as its vendor and its product identifier.
    constexpr unsigned short mantaUsbId = 0x2424;
    constexpr size_t serialStringLength = 32;
    constexpr size_t inputReportSize = 64;
    // Decoding reads bytes 0-56; the rest of a shorter report would be undefined.
    constexpr int decodedReportSize = 57;
    constexpr size_t outputFrameSize = 16;
    // What the kernel keeps for a reader that falls behind (hidraw's buffer): a pass never reads
    // more, so it always ends, even from a controller that reports faster than it decodes.
    constexpr int maxReportsPerPass = 64;
    // How long the reading thread waits in one read before it looks whether it should stop.
    constexpr int readSliceMs = 50;

    // wcstol saturates at the limits of long, which is int on a 32-bit board but wider on a 64-bit
    // machine, where casting to int would wrap: a number beyond int reads as int's nearest limit on
    // every machine, as it always has on the boards.
    int serialFromText (const wchar_t* text)
    {
        const long long number = std::wcstoll (text, nullptr, 10);
        return (int) std::clamp<long long> (number, std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
    }
}

// Blocks in hidapi's timed read on its own thread, so that a report is taken the moment it
// arrives, and keeps what it read for the next pass.
class MantaUSB::InputReader
{
public:
    InputReader (hid_device* device, std::function<void()> inputArrived)
        : thread ([this, device, arrived = std::move (inputArrived)] { run (device, arrived); })
    {
    }

    ~InputReader()
    {
        stopping = true;
        thread.join();
    }

    // Appends the reports read since the last call, oldest first, to reports; true when a read
    // failed since the last call.
    bool take (std::vector<std::vector<int8_t>>& reports)
    {
        const std::lock_guard<std::mutex> lock (mutex);
        std::move (waiting.begin(), waiting.end(), std::back_inserter (reports));
        waiting.clear();
        return std::exchange (failed, false);
    }

private:
    // A thread of its own name, not the one it would inherit from the engine thread that starts it,
    // so that the engine's threads can be told apart (top -H, a debugger, the tests).
    void run (hid_device* device, const std::function<void()>& inputArrived)
    {
        pthread_setname_np (pthread_self(), "MantaReader");

        while (! stopping)
        {
            std::vector<int8_t> report (inputReportSize);
            const int bytesRead = hid_read_timeout (device, reinterpret_cast<unsigned char*> (report.data()), report.size(), readSliceMs);

            if (bytesRead == 0)
                continue;

            {
                const std::lock_guard<std::mutex> lock (mutex);

                if (bytesRead < 0)
                {
                    failed = true;
                }
                else
                {
                    report.resize ((size_t) bytesRead);
                    waiting.push_back (std::move (report));
                }
            }

            inputArrived();

            if (bytesRead < 0)
                return;
        }
    }

    std::atomic<bool> stopping { false };
    std::mutex mutex;
    std::vector<std::vector<int8_t>> waiting;
    bool failed = false;
    std::thread thread;   // last: it starts with every other member in place
};

std::list<MantaUSB*> MantaUSB::mantaList;
std::list<MantaUSB::MantaTxQueueEntry*> MantaUSB::txQueue;

MantaUSB::MantaUSB()
    : serialNumber (0), hidDevice (nullptr)
{
    mantaList.push_back (this);
}

MantaUSB::~MantaUSB()
{
    StopReading();

    if (IsConnected())
    {
        hid_close (hidDevice);
        hidDevice = nullptr;
    }

    // A transfer must not outlive its device: a later pass would dereference it.
    txQueue.remove_if ([this] (MantaTxQueueEntry* entry)
    {
        if (entry->device != this)
            return false;

        delete entry;
        return true;
    });

    mantaList.remove (this);

    if (mantaList.empty())
        hid_exit();
}

void MantaUSB::Connect (int connectionSerial)
{
    if (IsConnected())
        return;

    DebugPrint ("%s-%d: Attempting to Connect to Manta %d...", __FILE__, __LINE__, connectionSerial);

    wchar_t requestedSerial[serialStringLength] = {};
    if (connectionSerial != 0)
        std::swprintf (requestedSerial, serialStringLength, L"%d", connectionSerial);

    hidDevice = hid_open (mantaUsbId, mantaUsbId, connectionSerial != 0 ? requestedSerial : nullptr);

    if (hidDevice == nullptr)
        throw MantaNotFoundException();

    // A failed read may leave anything in the buffer, so its contents count only on success,
    // and the last element stays a terminator whatever the driver wrote.
    wchar_t deviceSerial[serialStringLength] = {};
    const bool serialRead = hid_get_serial_number_string (hidDevice, deviceSerial, serialStringLength) >= 0;
    deviceSerial[serialStringLength - 1] = L'\0';
    serialNumber = serialRead ? serialFromText (deviceSerial) : 0;

    hid_set_nonblocking (hidDevice, 1);
}

void MantaUSB::Disconnect()
{
    if (! IsConnected())
        return;

    DebugPrint ("%s-%d: Manta %d Disconnecting...", __FILE__, __LINE__, serialNumber);
    StopReading();
    hid_close (hidDevice);
    hidDevice = nullptr;
}

bool MantaUSB::IsConnected()
{
    return hidDevice != nullptr;
}

int MantaUSB::GetSerialNumber()
{
    return serialNumber;
}

void MantaUSB::HandleEvents()
{
    for (MantaUSB* device : mantaList)
        if (device->IsConnected())
            device->ReceiveWaitingReports();

    const auto next = std::find_if (txQueue.begin(), txQueue.end(),
                                    [] (MantaTxQueueEntry* entry) { return entry->device->IsConnected(); });
    if (next == txQueue.end())
        return;

    const std::unique_ptr<MantaTxQueueEntry> entry (*next);
    txQueue.erase (next);

    MantaUSB* device = entry->device;
    const uint8_t* frame = entry->report + 1;
    const int bytesWritten = hid_write (device->hidDevice, entry->report, sizeof (entry->report));

    device->DebugPrint ("%s-%d: Frame Written to Manta %d", __FILE__, __LINE__, device->serialNumber);
    device->DebugPrint ("\t\t%x %x %x %x %x %x %x %x",
                        frame[0], frame[1], frame[2], frame[3], frame[4], frame[5], frame[6], frame[7]);
    device->DebugPrint ("\t\t%x %x %x %x %x %x %x %x",
                        frame[8], frame[9], frame[10], frame[11], frame[12], frame[13], frame[14], frame[15]);

    // A failed transfer is not retried: the device object still holds the whole state, which
    // its next command sends again.
    if (bytesWritten < 0)
    {
        device->DebugPrint ("%s-%d: Write error on Manta %d", __FILE__, __LINE__, device->serialNumber);
        throw MantaCommunicationException (device);
    }
}

void MantaUSB::ReceiveWaitingReports()
{
    // A report shorter than the decoder reads is dropped.
    const auto receive = [this] (int8_t* report, int length)
    {
        if (length >= decodedReportSize)
            FrameReceived (report);
    };

    const auto failed = [this]
    {
        DebugPrint ("%s-%d: Read error on Manta %d", __FILE__, __LINE__, serialNumber);
        return MantaCommunicationException (this);
    };

    if (reader != nullptr)
    {
        // Reports left behind by a handler that threw go first, and a failed read is reported
        // after every report read before it.
        readerFailed = reader->take (takenReports) || readerFailed;

        while (nextTakenReport < takenReports.size())
        {
            auto& report = takenReports[nextTakenReport++];
            const int length = (int) report.size();
            report.resize (inputReportSize);   // zeros past the end, as a direct read leaves them
            receive (report.data(), length);
        }

        takenReports.clear();
        nextTakenReport = 0;

        if (std::exchange (readerFailed, false))
            throw failed();

        return;
    }

    for (int count = 0; count < maxReportsPerPass; ++count)
    {
        int8_t inputReport[inputReportSize] = {};
        const int bytesRead = hid_read (hidDevice, reinterpret_cast<unsigned char*> (inputReport), sizeof (inputReport));

        if (bytesRead < 0)
            throw failed();

        if (bytesRead == 0)
            return;

        receive (inputReport, bytesRead);
    }
}

void MantaUSB::StartReading (std::function<void()> inputArrived)
{
    if (IsConnected() && reader == nullptr)
        reader = std::make_unique<InputReader> (hidDevice, std::move (inputArrived));
}

void MantaUSB::StopReading()
{
    reader.reset();
    takenReports.clear();
    nextTakenReport = 0;
    readerFailed = false;
}

void MantaUSB::WriteFrame (uint8_t* frame, bool forceQueued)
{
    if (! IsConnected())
        throw MantaNotConnectedException (this);

    if (MantaTxQueueEntry* waiting = GetQueuedTxMessage(); waiting != nullptr && ! forceQueued)
    {
        std::memcpy (waiting->report + 1, frame, outputFrameSize);
        DebugPrint ("%s-%d: (WriteFrame) Queued Transfer overwritten on Manta %d", __FILE__, __LINE__, serialNumber);
        return;
    }

    auto entry = std::make_unique<MantaTxQueueEntry>();
    entry->device = this;
    entry->report[0] = 0;
    std::memcpy (entry->report + 1, frame, outputFrameSize);
    txQueue.push_back (entry.get());
    entry.release();

    DebugPrint ("%s-%d: (WriteFrame) Transfer Queued on Manta %d", __FILE__, __LINE__, serialNumber);
}

bool MantaUSB::MessageQueued()
{
    return GetQueuedTxMessage() != nullptr;
}

MantaUSB::MantaTxQueueEntry* MantaUSB::GetQueuedTxMessage()
{
    const auto found = std::find_if (txQueue.begin(), txQueue.end(),
                                     [this] (MantaTxQueueEntry* entry) { return entry->device == this; });
    return found != txQueue.end() ? *found : nullptr;
}
