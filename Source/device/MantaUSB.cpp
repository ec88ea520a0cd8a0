#include "MantaUSB.h"

#include "MantaAccess.h"
#include "MantaExceptions.h"

#include <hidapi/hidapi.h>

#include <algorithm>
#include <cstring>
#include <cstdlib>
#include <limits>
#include <memory>
#include <utility>

namespace padloom
{

namespace
{
    constexpr size_t inputReportSize = 64;
    // Decoding reads bytes 0-56; the rest of a shorter report would be undefined.
    constexpr int decodedReportSize = 57;
    constexpr size_t outputFrameSize = 16;
    // What the kernel keeps for a reader that falls behind (hidraw's buffer): a pass never reads
    // more, so it always ends, even from a controller that reports faster than it decodes.
    constexpr int maxReportsPerPass = 64;
    // wcstol saturates at the limits of long, which is int on a 32-bit board but wider on a 64-bit
    // machine, where casting to int would wrap: a number beyond int reads as int's nearest limit on
    // every machine, as it always has on the boards.
    int serialFromText (const std::string& text)
    {
        const long long number = std::strtoll (text.c_str(), nullptr, 10);
        return (int) std::clamp<long long> (number, std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
    }
}

std::list<MantaUSB*> MantaUSB::mantaList;
std::list<MantaUSB::MantaTxQueueEntry*> MantaUSB::txQueue;
std::string MantaUSB::sysClassHidraw = "/sys/class/hidraw";
std::string MantaUSB::devDir = "/dev";

void MantaUSB::findControllersIn (const std::string& sysClassHidrawFolder, const std::string& nodeFolder)
{
    sysClassHidraw = sysClassHidrawFolder;
    devDir = nodeFolder;
}

MantaUSB::MantaUSB() : serialNumber (0), hidDevice (nullptr)
{
    mantaList.push_back (this);
}

MantaUSB::~MantaUSB()
{
    if (isConnected())
    {
        hid_close (hidDevice);
        hidDevice = nullptr;
    }

    // A transfer must not outlive its device: a later pass would dereference it.
    txQueue.remove_if ([this] (MantaTxQueueEntry* entry) {
        if (entry->device != this)
            return false;

        delete entry;
        return true;
    });

    mantaList.remove (this);

    if (mantaList.empty())
        hid_exit();
}

void MantaUSB::connect (int connectionSerial)
{
    if (isConnected())
        return;

    debugPrint ("%s-%d: Attempting to Connect to Manta %d...", __FILE__, __LINE__, connectionSerial);

    // The first controller that matches is the one opened, or none: a refused open does not move
    // on to another controller that the caller did not ask for.
    const auto mantas = attachedMantas (sysClassHidraw, devDir);
    const auto match = std::find_if (mantas.begin(), mantas.end(), [connectionSerial] (const AttachedManta& manta) {
        return connectionSerial == 0 || manta.serial == std::to_string (connectionSerial);
    });

    if (match == mantas.end())
        throw MantaNotFoundException();

    hidDevice = hid_open_path (match->node.c_str());

    if (hidDevice == nullptr)
        throw MantaNotFoundException();

    serialNumber = serialFromText (match->serial);
    hid_set_nonblocking (hidDevice, 1);
}

void MantaUSB::disconnect()
{
    if (! isConnected())
        return;

    debugPrint ("%s-%d: Manta %d Disconnecting...", __FILE__, __LINE__, serialNumber);
    forgetWaitedInput();
    hid_close (hidDevice);
    hidDevice = nullptr;
}

bool MantaUSB::isConnected()
{
    return hidDevice != nullptr;
}

int MantaUSB::getSerialNumber()
{
    return serialNumber;
}

void MantaUSB::handleEvents()
{
    for (MantaUSB* device : mantaList)
        if (device->isConnected())
            device->receiveWaitingReports();

    const auto next = std::find_if (txQueue.begin(), txQueue.end(), [] (MantaTxQueueEntry* entry) { return entry->device->isConnected(); });
    if (next == txQueue.end())
        return;

    const std::unique_ptr<MantaTxQueueEntry> entry (*next);
    txQueue.erase (next);

    MantaUSB* device = entry->device;
    const uint8_t* frame = entry->report + 1;
    const int bytesWritten = hid_write (device->hidDevice, entry->report, sizeof (entry->report));

    device->debugPrint ("%s-%d: Frame Written to Manta %d", __FILE__, __LINE__, device->serialNumber);
    device->debugPrint ("\t\t%x %x %x %x %x %x %x %x", frame[0], frame[1], frame[2], frame[3], frame[4], frame[5], frame[6], frame[7]);
    device->debugPrint ("\t\t%x %x %x %x %x %x %x %x", frame[8], frame[9], frame[10], frame[11], frame[12], frame[13], frame[14], frame[15]);

    // A failed transfer is not retried: the device object still holds the whole state, which
    // its next command sends again.
    if (bytesWritten < 0)
    {
        device->debugPrint ("%s-%d: Write error on Manta %d", __FILE__, __LINE__, device->serialNumber);
        throw MantaCommunicationException (device);
    }
}

void MantaUSB::receiveWaitingReports()
{
    // A report shorter than the decoder reads is dropped.
    const auto receive = [this] (int8_t* report, int length) {
        if (length >= decodedReportSize)
            frameReceived (report);
    };

    const auto failed = [this] {
        debugPrint ("%s-%d: Read error on Manta %d", __FILE__, __LINE__, serialNumber);
        return MantaCommunicationException (this);
    };

    // The report waitForInput read comes first, and its failure ends the pass before any other read.
    int readsLeft = maxReportsPerPass;

    if (! waitedReport.empty())
    {
        const int length = (int) waitedReport.size();
        waitedReport.resize (inputReportSize); // zeros past the end, as a direct read leaves them
        auto report = std::exchange (waitedReport, {});
        --readsLeft;
        receive (report.data(), length);
    }

    if (std::exchange (waitFailed, false))
        throw failed();

    for (; readsLeft > 0; --readsLeft)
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

// A wake that came while hidapi waited makes its read return -1 like a failure; a second read that
// does not wait tells the two apart, as a lost controller fails every read from then on.
void MantaUSB::waitForInput (int timeoutMs)
{
    if (! isConnected() || ! waitedReport.empty() || waitFailed || ! interrupter.beginWait())
        return;

    std::vector<int8_t> report (inputReportSize);
    const auto read = [&] (int milliseconds) {
        return hid_read_timeout (hidDevice, reinterpret_cast<unsigned char*> (report.data()), report.size(), milliseconds);
    };

    int bytesRead = read (timeoutMs);

    if (interrupter.endWait() && bytesRead < 0)
        bytesRead = read (0);

    if (bytesRead < 0)
    {
        waitFailed = true;
    }
    else if (bytesRead > 0)
    {
        report.resize ((size_t) bytesRead);
        waitedReport = std::move (report);
    }
}

void MantaUSB::interruptWait()
{
    interrupter.interrupt();
}

void MantaUSB::forgetWaitedInput()
{
    waitedReport.clear();
    waitFailed = false;
}

void MantaUSB::writeFrame (uint8_t* frame, bool forceQueued)
{
    if (! isConnected())
        throw MantaNotConnectedException (this);

    if (MantaTxQueueEntry* waiting = getQueuedTxMessage(); waiting != nullptr && ! forceQueued)
    {
        std::memcpy (waiting->report + 1, frame, outputFrameSize);
        debugPrint ("%s-%d: (writeFrame) Queued Transfer overwritten on Manta %d", __FILE__, __LINE__, serialNumber);
        return;
    }

    auto entry = std::make_unique<MantaTxQueueEntry>();
    entry->device = this;
    entry->report[0] = 0;
    std::memcpy (entry->report + 1, frame, outputFrameSize);
    // Room first: should the queue fail to grow, the entry is still owned here and freed.
    txQueue.push_back (nullptr);
    txQueue.back() = entry.release();

    debugPrint ("%s-%d: (writeFrame) Transfer Queued on Manta %d", __FILE__, __LINE__, serialNumber);
}

bool MantaUSB::messageQueued()
{
    return getQueuedTxMessage() != nullptr;
}

MantaUSB::MantaTxQueueEntry* MantaUSB::getQueuedTxMessage()
{
    const auto found = std::find_if (txQueue.begin(), txQueue.end(), [this] (MantaTxQueueEntry* entry) { return entry->device == this; });
    return found != txQueue.end() ? *found : nullptr;
}

} // namespace padloom
