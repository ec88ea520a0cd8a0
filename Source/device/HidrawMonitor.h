#pragma once

#include <memory>
#include <set>
#include <string>
#include <vector>

struct udev;
struct udev_monitor;

namespace padloom
{

/*
    The kernel's announcements of hidraw nodes coming and going, through libudev, marked with
    whether each node belongs to a Manta. The owner waits for fd() to become readable (in its
    event loop, beside everything else it waits for) and then takes the events: nothing here
    polls or blocks.

    A node is a Manta's when its HID parent says so in sysfs (see MantaAccess.h). When a node is
    removed its parent is already gone, so a removal is marked as a Manta's when this monitor knew
    the node as one: from an earlier event, or because the node was there when it opened.

    Failures, as returned:
    - open returns null when libudev cannot make or start the monitor (out of memory, no netlink
      socket allowed); error then says why.
    - takeEvents returns an empty list when no event waits. When the socket overflowed and
      announcements were lost, it compares what it knew with sysfs and returns the difference as
      events, so a controller's arrival or removal is never missed for good.
    Nothing here throws, apart from std::bad_alloc.
*/
class HidrawMonitor
{
public:
    // Where the announcements come from. udevDaemon: after the udev daemon has applied its rules,
    // so a node's owner and mode are final when it is announced. kernel: straight from the kernel,
    // before any rule has run; the only source on a system without a udev daemon.
    enum class Source
    {
        udevDaemon,
        kernel
    };

    struct Event
    {
        // changed: the node is still there and something about it changed, e.g. its access
        // rights when a rule was applied again ("udevadm trigger").
        enum class Action
        {
            added,
            changed,
            removed
        };

        Action action = Action::added;
        std::string node;          // "/dev/hidrawN"
        bool isController = false; // the node belongs (for removed: belonged) to a Manta
    };

    // udevDaemon when a udev daemon runs (its control socket exists), else kernel.
    static Source sourceForThisMachine (const std::string& udevControlSocket = "/run/udev/control");

    // A monitor receiving from now on; null on failure, with the reason in error.
    static std::unique_ptr<HidrawMonitor> open (Source source, std::string& error);

    ~HidrawMonitor();

    // Readable while events wait; the monitor's own socket, valid until it is destroyed.
    int fd() const noexcept;

    // Every event waiting now, oldest first, for hidraw nodes only. Never blocks.
    std::vector<Event> takeEvents();

    HidrawMonitor (const HidrawMonitor&) = delete;
    HidrawMonitor& operator= (const HidrawMonitor&) = delete;

private:
    HidrawMonitor (udev* context, udev_monitor* monitor);

    void addDifferencesFromSysfs (std::vector<Event>& events);

    udev* const context;
    udev_monitor* const monitor;
    std::set<std::string> controllerNodes; // the Manta nodes as far as the events told
};

} // namespace padloom
