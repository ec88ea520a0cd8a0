#include "HidrawMonitor.h"

#include "MantaAccess.h"
#include "base/ErrorText.h"

#include <libudev.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <optional>

namespace padloom
{

namespace
{
    const char* const sysClassHidraw = "/sys/class/hidraw";
    const char* const devDir = "/dev";

    std::optional<HidrawMonitor::Event::Action> actionOf (udev_device* device)
    {
        using Action = HidrawMonitor::Event::Action;
        const char* action = udev_device_get_action (device);

        if (action == nullptr)
            return std::nullopt;

        if (std::strcmp (action, "add") == 0)
            return Action::added;
        if (std::strcmp (action, "change") == 0)
            return Action::changed;
        if (std::strcmp (action, "remove") == 0)
            return Action::removed;

        return std::nullopt; // bind, unbind, move, online, offline: the node stays as it was
    }

    // libudev does not always set errno; what it cannot make is most often for want of memory.
    std::string failure (const char* what, int errorNumber)
    {
        return std::string (what) + ": " + errorText (errorNumber != 0 ? errorNumber : ENOMEM);
    }
}

// With a udev daemon, its announcements are the ones to hear: they come after its rules have set
// the node's owner and mode, so the first open works, while the kernel's own come earlier and
// would only add opens that fail (listening to both would announce each controller twice).
// Without a daemon, udev's announcements never come (libudev does not even start such a monitor),
// and the node that devtmpfs made is already final when the kernel announces it.
HidrawMonitor::Source HidrawMonitor::sourceForThisMachine (const std::string& udevControlSocket)
{
    return ::access (udevControlSocket.c_str(), F_OK) == 0 ? Source::udevDaemon : Source::kernel;
}

std::unique_ptr<HidrawMonitor> HidrawMonitor::open (Source source, std::string& error)
{
    errno = 0;
    udev* context = udev_new();

    if (context == nullptr)
    {
        error = failure ("cannot start libudev", errno);
        return nullptr;
    }

    errno = 0;
    udev_monitor* monitor = udev_monitor_new_from_netlink (context, source == Source::udevDaemon ? "udev" : "kernel");

    if (monitor == nullptr)
    {
        error = failure ("cannot open a netlink socket for device events", errno);
        udev_unref (context);
        return nullptr;
    }

    int result = udev_monitor_filter_add_match_subsystem_devtype (monitor, "hidraw", nullptr);

    if (result >= 0)
        result = udev_monitor_enable_receiving (monitor);

    if (result < 0)
    {
        error = failure ("cannot receive device events", -result);
        udev_monitor_unref (monitor);
        udev_unref (context);
        return nullptr;
    }

    return std::unique_ptr<HidrawMonitor> (new HidrawMonitor (context, monitor));
}

// Receiving has started, so a controller attached from here on is announced; the ones already
// there are learnt from sysfs, so that their removal is recognised.
HidrawMonitor::HidrawMonitor (udev* contextToUse, udev_monitor* monitorToUse) : context (contextToUse), monitor (monitorToUse)
{
    const auto nodes = attachedMantaNodes (sysClassHidraw, devDir);
    controllerNodes.insert (nodes.begin(), nodes.end());
}

HidrawMonitor::~HidrawMonitor()
{
    udev_monitor_unref (monitor);
    udev_unref (context);
}

int HidrawMonitor::fd() const noexcept
{
    return udev_monitor_get_fd (monitor);
}

// The socket does not block: libudev returns null with EAGAIN once it is empty, and with
// ENOBUFS when the kernel dropped announcements because the socket was full.
std::vector<HidrawMonitor::Event> HidrawMonitor::takeEvents()
{
    std::vector<Event> events;
    bool announcementsLost = false;

    for (;;)
    {
        errno = 0;
        udev_device* device = udev_monitor_receive_device (monitor);

        if (device == nullptr)
        {
            if (errno != ENOBUFS)
                break;

            announcementsLost = true;
            continue;
        }

        if (const auto action = actionOf (device))
        {
            Event event { *action, std::string (devDir) + "/" + udev_device_get_sysname (device), false };

            if (event.action == Event::Action::removed)
            {
                event.isController = controllerNodes.erase (event.node) > 0;
            }
            else
            {
                event.isController = isMantaHidraw (udev_device_get_syspath (device));

                if (event.isController)
                    controllerNodes.insert (event.node);
                else
                    controllerNodes.erase (event.node); // the number went to another device
            }

            events.push_back (std::move (event));
        }

        udev_device_unref (device);
    }

    if (announcementsLost)
        addDifferencesFromSysfs (events);

    return events;
}

// A controller that went and came back while announcements were lost may have the same node as
// before, so every controller still there is announced as changed.
void HidrawMonitor::addDifferencesFromSysfs (std::vector<Event>& events)
{
    const auto found = attachedMantaNodes (sysClassHidraw, devDir);
    const std::set<std::string> present (found.begin(), found.end());

    for (const auto& node : controllerNodes)
        if (present.count (node) == 0)
            events.push_back ({ Event::Action::removed, node, true });

    for (const auto& node : present)
        events.push_back ({ controllerNodes.count (node) > 0 ? Event::Action::changed : Event::Action::added, node, true });

    controllerNodes = present;
}

} // namespace padloom
