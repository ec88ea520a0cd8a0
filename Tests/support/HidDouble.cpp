/*
 * Plays hidapi and the kernel's hidraw listing for the tests, backed by memory and a temporary
 * folder. Tests script virtual controllers through the HidDouble functions, the code under test
 * reaches the same controllers through the hid_ functions, and both meet in one State behind one
 * mutex. A controller's number links it all: its index in the vector, the N of its hidrawN folder
 * and node, and what a handle stores. A change is announced through a condition variable to
 * waiting tests and through an eventfd to each timed read asleep in poll().
 */
#include "support/HidDouble.h"

#include <hidapi/hidapi.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <deque>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <utility>

#include "device/MantaUSB.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

// hidapi leaves its handle opaque; the double gives it the contents it needs.
struct hid_device_
{
    // An index rather than a pointer, because attach can make the vector of controllers grow and
    // move its elements.
    HidDouble::Controller controller;
    bool open;
    bool nonblocking;
    std::atomic<int> callsInside { 0 };
};

namespace
{
struct VirtualController
{
    std::wstring serialNumber;
    unsigned short vendorId;
    unsigned short productId;
    // Detaching clears this instead of erasing the element, so the other controllers keep their
    // numbers.
    bool attached = true;
    bool refusesOpen = false;
    bool failsRead = false;
    bool failsWrite = false;
    std::deque<HidDouble::Report> input;
    std::vector<HidDouble::Report> written;
    hid_device* newestHandle = nullptr;
};

namespace fs = std::filesystem;

// The kernel's listing of the controllers, as connect reads it: sysfs's hidraw class folder, in
// which the folder of each attached controller holds its HID device's uevent record, and the
// folder of the nodes. Made once a process, in a folder of its own.
struct Tree
{
    Tree()
    {
        std::string pattern = (fs::temp_directory_path() / "padloom-hid-double-XXXXXX").string();
        if (::mkdtemp (pattern.data()) == nullptr)
        {
            std::perror ("hidapi stand-in: mkdtemp");
            std::abort();
        }
        root = pattern;
        fs::create_directories (sysClassHidraw());
        // The dev folder is only a name here: no node is made in it, and hid_open_path compares
        // path strings.
        padloom::MantaUSB::findControllersIn (sysClassHidraw().string(), root / "dev");
    }

    ~Tree()
    {
        std::error_code ignored;
        fs::remove_all (root, ignored);
    }

    fs::path sysClassHidraw() const { return root / "class" / "hidraw"; }
    fs::path entryOf (HidDouble::Controller controller) const { return sysClassHidraw() / ("hidraw" + std::to_string (controller)); }
    std::string nodeOf (HidDouble::Controller controller) const { return (root / "dev" / ("hidraw" + std::to_string (controller))).string(); }

    void clear() const
    {
        for (const auto& entry : fs::directory_iterator (sysClassHidraw()))
            fs::remove_all (entry.path());
    }

    fs::path root;
};

// The record as the kernel writes it for a USB HID device; serial numbers here are ASCII.
void writeRecord (const Tree& tree, HidDouble::Controller controller, const std::wstring& serialNumber, unsigned short vendorId, unsigned short productId)
{
    // The default ids of 0x2424 give HID_ID=0003:00002424:00002424, 29 characters, well inside the
    // buffer.
    char id[64];
    std::snprintf (id, sizeof (id), "HID_ID=0003:%08X:%08X", vendorId, productId);
    fs::create_directories (tree.entryOf (controller) / "device");
    std::ofstream uevent (tree.entryOf (controller) / "device" / "uevent");
    uevent << "DRIVER=hid-generic\n"
           << id << "\nHID_NAME=Snyderphonics Manta\n"
           << "HID_UNIQ=" << std::string (serialNumber.begin(), serialNumber.end()) << "\n";
}

struct State
{
    Tree tree;
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<VirtualController> controllers;
    // Never freed before reset(), so that a stale handle can still be recognised.
    std::vector<std::unique_ptr<hid_device>> handles;
    int opens = 0;
    int closes = 0;
    int mostOpen = 0;
    int exits = 0;
    int closedHandleUses = 0;
    // The descriptors that timed reads sleep on, one per read in progress.
    std::vector<int> sleepingReads;
};

// Wakes whoever waits for a change: a test waiting for the engine, and every timed read.
void announceChange (State& s)
{
    // The caller holds the mutex, which keeps sleepingReads from changing during the loop.
    s.changed.notify_all();

    for (int fd : s.sleepingReads)
    {
        // An eventfd takes eight-byte writes and stays readable until drained, so a wake-up that
        // lands just before poll() starts is not lost.
        const uint64_t one = 1;
        [[maybe_unused]] const auto written = ::write (fd, &one, sizeof (one));
    }
}

// hidapi keeps per-handle state (its error text) that two threads inside it at once corrupt,
// which the real library shows as a double free at the worst moment; here it ends the test at
// once, naming the fault.
class OneThreadInside
{
public:
    // Built before the mutex is taken in each hidapi function that gets a handle: behind the mutex
    // a second thread would only wait its turn, and the overlap would go unseen.
    explicit OneThreadInside (hid_device* handle, const char* function) : device (handle)
    {
        if (device != nullptr && device->callsInside.fetch_add (1) != 0)
        {
            std::fprintf (stderr, "hidapi stand-in: %s entered while another thread is inside hidapi for the same handle\n", function);
            std::abort();
        }
    }

    ~OneThreadInside()
    {
        if (device != nullptr)
            device->callsInside.fetch_sub (1);
    }

private:
    hid_device* device;
};

// Built at the first call, which is also when the Tree constructor points MantaUSB at the
// temporary folder.
State& state()
{
    static State instance;
    return instance;
}

// The mutex is not recursive, so an action must not call a function that locks it again. The plain
// auto return type hands results back by value, copied while the lock is held.
template <typename Action>
auto locked (Action&& action)
{
    State& s = state();
    const std::lock_guard<std::mutex> lock (s.mutex);
    return action (s);
}

// A change wakes whoever waits for one: a timed read, or a test waiting for the engine.
template <typename Action>
auto onController (HidDouble::Controller controller, Action&& action)
{
    return locked ([&] (State& s) {
        struct Notify
        {
            State& s;
            ~Notify() { announceChange (s); }
        } notify { s };
        return action (s.controllers.at ((size_t) controller));
    });
}

template <typename Condition>
bool waitUntil (HidDouble::Controller controller, std::chrono::milliseconds timeout, Condition&& condition)
{
    State& s = state();
    // wait_for gives up the mutex while asleep and returns the condition's last value, so one met
    // right at the time limit still counts.
    std::unique_lock<std::mutex> lock (s.mutex);
    // Looked up afresh at each wake-up: another thread may attach and so move the controllers.
    return s.changed.wait_for (lock, timeout, [&] { return condition (s.controllers.at ((size_t) controller)); });
}

// The controller behind an open handle, or nullptr (counted) for a closed or unknown one.
int openHandles (State& s)
{
    return (int) std::count_if (s.handles.begin(), s.handles.end(), [] (const auto& handle) { return handle->open; });
}

// The caller holds the mutex and uses the pointer only under it, since attach may move the
// controllers. Closed handles stay in the list, so they are found and then told apart by their
// open flag.
VirtualController* controllerOf (State& s, hid_device* device)
{
    const bool known = std::any_of (s.handles.begin(), s.handles.end(), [device] (const auto& handle) { return handle.get() == device; });

    if (! known || ! device->open)
    {
        ++s.closedHandleUses;
        return nullptr;
    }

    return &s.controllers[(size_t) device->controller];
}

// Takes a one-shot failure: true when it was armed.
bool consume (bool& failure)
{
    return std::exchange (failure, false);
}
}

namespace HidDouble
{
// Bytes 0 and 8 to 10 are ignored: a report with only byte 9 set is dark, one with byte 12 set is
// not.
bool allLedsDark (const Report& outputReport)
{
    for (size_t i = 1; i < outputReport.size(); ++i)
        if ((i <= 7 || i >= 11) && outputReport[i] != 0)
            return false;

    return true;
}

// Announces nothing and frees the handles, so no read or wait may be in progress. Numbering starts
// again at 0.
void reset()
{
    locked ([] (State& s) {
        s.tree.clear();
        s.controllers.clear();
        s.handles.clear();
        s.opens = 0;
        s.closes = 0;
        s.mostOpen = 0;
        s.exits = 0;
        s.closedHandleUses = 0;
    });
}

Controller attach (const std::wstring& serialNumber, unsigned short vendorId, unsigned short productId)
{
    return locked ([&] (State& s) {
        VirtualController controller;
        controller.serialNumber = serialNumber;
        controller.vendorId = vendorId;
        controller.productId = productId;
        s.controllers.push_back (std::move (controller));
        const auto index = (Controller) s.controllers.size() - 1;
        // Written once the controller is in the vector, so a folder that appears in the listing
        // already has a controller behind its number; the first one gets 0 and hidraw0.
        writeRecord (s.tree, index, serialNumber, vendorId, productId);
        return index;
    });
}

// The listing goes first; then clearing the flag wakes a timed read, which returns -1. Input still
// queued can no longer be read. The lock is taken twice in turn because it cannot be nested.
void detach (Controller controller)
{
    locked ([controller] (State& s) { fs::remove_all (s.tree.entryOf (controller)); });
    onController (controller, [] (VirtualController& c) { c.attached = false; });
}

void loseRecord (Controller controller)
{
    locked ([controller] (State& s) { fs::remove (s.tree.entryOf (controller) / "device" / "uevent"); });
}

std::string nodeOf (Controller controller)
{
    return locked ([controller] (State& s) { return s.tree.nodeOf (controller); });
}

void refuseOpen (Controller controller, bool refused)
{
    onController (controller, [refused] (VirtualController& c) { c.refusesOpen = refused; });
}

void queueInput (Controller controller, const Report& report)
{
    onController (controller, [&report] (VirtualController& c) { c.input.push_back (report); });
}

void queueInput (Controller controller, const MantaReport& report)
{
    queueInput (controller, Report (report.bytes().begin(), report.bytes().end()));
}

size_t pendingInputCount (Controller controller)
{
    return onController (controller, [] (VirtualController& c) { return c.input.size(); });
}

// Goes before queued input: the failed read takes no report, and the read after it gets the first
// one.
void failNextRead (Controller controller)
{
    onController (controller, [] (VirtualController& c) { c.failsRead = true; });
}

void failNextWrite (Controller controller)
{
    onController (controller, [] (VirtualController& c) { c.failsWrite = true; });
}

std::vector<Report> writtenReports (Controller controller)
{
    return onController (controller, [] (VirtualController& c) { return c.written; });
}

std::vector<Report> takeWrittenReports (Controller controller)
{
    // Copying and emptying happen under one lock, so a report written meanwhile turns up in the
    // next take, neither lost nor seen twice.
    return onController (controller, [] (VirtualController& c) { return std::exchange (c.written, {}); });
}

int openCount()
{
    return locked ([] (State& s) { return s.opens; });
}

int openHandleCount()
{
    return locked (openHandles);
}

int mostHandlesOpen()
{
    return locked ([] (State& s) { return s.mostOpen; });
}

int closeCount()
{
    return locked ([] (State& s) { return s.closes; });
}

int exitCount()
{
    return locked ([] (State& s) { return s.exits; });
}

int closedHandleUseCount()
{
    return locked ([] (State& s) { return s.closedHandleUses; });
}

bool isNonblocking (Controller controller)
{
    return onController (controller, [] (VirtualController& c) { return c.newestHandle != nullptr && c.newestHandle->nonblocking; });
}

bool waitForWrittenReports (Controller controller, size_t count, std::chrono::milliseconds timeout)
{
    return waitUntil (controller, timeout, [count] (const VirtualController& c) { return c.written.size() >= count; });
}

bool waitForInputConsumed (Controller controller, std::chrono::milliseconds timeout)
{
    // Holds as soon as the last report has left the queue, perhaps before its reader has acted on
    // it; also at once when nothing was queued.
    return waitUntil (controller, timeout, [] (const VirtualController& c) { return c.input.empty(); });
}
}

hid_device* hid_open_path (const char* path)
{
    State& s = state();
    const std::lock_guard<std::mutex> lock (s.mutex);

    HidDouble::Controller controller = 0;
    while (controller < (HidDouble::Controller) s.controllers.size() && s.tree.nodeOf (controller) != path)
        ++controller;

    if (controller == (HidDouble::Controller) s.controllers.size())
        return nullptr;

    VirtualController& match = s.controllers[(size_t) controller];

    // A detached controller keeps its place in the vector and still matches its path, so it has to
    // be turned away here.
    if (! match.attached || match.refusesOpen)
        return nullptr;

    auto handle = std::make_unique<hid_device>();
    handle->controller = controller;
    handle->open = true;
    handle->nonblocking = false;
    match.newestHandle = handle.get();
    s.handles.push_back (std::move (handle));
    ++s.opens;
    s.mostOpen = std::max (s.mostOpen, openHandles (s));
    return match.newestHandle;
}

int hid_set_nonblocking (hid_device* dev, int nonblock)
{
    const OneThreadInside inside (dev, __func__);
    State& s = state();
    const std::lock_guard<std::mutex> lock (s.mutex);

    if (controllerOf (s, dev) == nullptr)
        return -1;

    dev->nonblocking = nonblock != 0;
    return 0;
}

namespace
{
int readLocked (State& s, hid_device* dev, unsigned char* data, size_t length)
{
    VirtualController* controller = controllerOf (s, dev);

    // The order matters: on a closed handle or a detached controller the test stops before
    // consume, and an armed failure stays armed.
    if (controller == nullptr || ! controller->attached || consume (controller->failsRead))
        return -1;

    if (controller->input.empty())
        return 0;

    const HidDouble::Report report = std::move (controller->input.front());
    controller->input.pop_front();
    announceChange (s);

    // A 17-byte report read into 5 bytes returns 5; the other 12 are lost, as the report has left
    // the queue.
    const size_t bytesRead = std::min (length, report.size());
    std::copy_n (report.begin(), bytesRead, data);
    return (int) bytesRead;
}
}

int hid_read (hid_device* dev, unsigned char* data, size_t length)
{
    const OneThreadInside inside (dev, __func__);
    State& s = state();
    const std::lock_guard<std::mutex> lock (s.mutex);
    return readLocked (s, dev, data, length);
}

// Waits, as hidapi does, until a report or a failure can be read, or the time is up: in poll(), so
// that a signal ends the wait early with -1, as it ends hidapi's.
int hid_read_timeout (hid_device* dev, unsigned char* data, size_t length, int milliseconds)
{
    const OneThreadInside inside (dev, __func__);
    State& s = state();
    std::unique_lock<std::mutex> lock (s.mutex);

    // True when readLocked has a report or a failure to deliver. A closed handle is included, so
    // that the read fails and is counted instead of sleeping.
    const auto readable = [&] {
        if (! dev->open)
            return true;

        const auto& c = s.controllers[(size_t) dev->controller];
        return ! c.attached || c.failsRead || ! c.input.empty();
    };

    if (milliseconds == 0 || readable())
        return readLocked (s, dev, data, length);

    const int sleeper = ::eventfd (0, EFD_CLOEXEC | EFD_NONBLOCK);
    // Listed under the same lock as the check above, so no change can fall between the two
    // unnoticed.
    s.sleepingReads.push_back (sleeper);
    // Fixed once, so wake-ups that bring nothing to read do not lengthen the wait.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds (milliseconds);
    bool interrupted = false;

    while (! readable())
    {
        int timeout = -1;

        if (milliseconds > 0)
        {
            // Rounded up: 0.4 ms left becomes 1, where rounding down to 0 would end the wait
            // early.
            const auto left = std::chrono::ceil<std::chrono::milliseconds> (deadline - std::chrono::steady_clock::now()).count();

            if (left <= 0)
                break;

            timeout = (int) left;
        }

        lock.unlock();
        pollfd woken { sleeper, POLLIN, 0 };
        interrupted = ::poll (&woken, 1, timeout) < 0 && errno == EINTR;
        uint64_t count = 0;
        // Resets the counter to 0; otherwise each later poll() would return at once and the loop
        // would spin.
        [[maybe_unused]] const auto drained = ::read (sleeper, &count, sizeof (count));
        lock.lock();

        if (interrupted)
            break;
    }

    // Taken off the list under the lock and before the close, so announceChange cannot write to a
    // descriptor number that has been given away.
    s.sleepingReads.erase (std::find (s.sleepingReads.begin(), s.sleepingReads.end(), sleeper));
    ::close (sleeper);

    // A signal leaves queued input and an armed failure for the next read; a plain time-out gives
    // 0.
    return interrupted ? -1 : readLocked (s, dev, data, length);
}

int hid_write (hid_device* dev, const unsigned char* data, size_t length)
{
    const OneThreadInside inside (dev, __func__);
    State& s = state();
    const std::lock_guard<std::mutex> lock (s.mutex);
    VirtualController* controller = controllerOf (s, dev);

    if (controller == nullptr || ! controller->attached || consume (controller->failsWrite))
        return -1;

    controller->written.emplace_back (data, data + length);
    announceChange (s);
    return (int) length;
}

void hid_close (hid_device* dev)
{
    if (dev == nullptr)
        return;

    const OneThreadInside inside (dev, __func__);
    State& s = state();
    const std::lock_guard<std::mutex> lock (s.mutex);
    // Counted before the handle is checked, so closing one twice raises both closeCount and
    // closedHandleUseCount.
    ++s.closes;

    if (controllerOf (s, dev) != nullptr)
        dev->open = false;
}

int hid_exit()
{
    State& s = state();
    const std::lock_guard<std::mutex> lock (s.mutex);
    // Only counted: open handles and controllers stay as they are.
    ++s.exits;
    return 0;
}
