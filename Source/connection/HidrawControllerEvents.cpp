/*
 * Hooks the hidraw monitor's descriptor into JUCE's message loop, drains the waiting events when
 * it becomes readable, and passes those of controllers to the listener.
 */
#include "HidrawControllerEvents.h"

#include <juce_events/juce_events.h>

#include "base/Log.h"
#include "device/MantaAccess.h"

namespace padloom
{

HidrawControllerEvents::HidrawControllerEvents (HidrawMonitor::Source source)
{
    std::string error;
    monitor = HidrawMonitor::open (source, error);

    if (monitor == nullptr)
    {
        padloom::log ("not watching for controllers (", error, "): one plugged in later is not connected by itself");
        return;
    }

    juce::LinuxEventLoop::registerFdCallback (monitor->fd(), [this] (int) { eventsWaiting(); });
}

HidrawControllerEvents::~HidrawControllerEvents()
{
    // The callback captures this and the descriptor belongs to the monitor, so it is unregistered
    // before either goes.
    if (monitor != nullptr)
        juce::LinuxEventLoop::unregisterFdCallback (monitor->fd());
}

void HidrawControllerEvents::setListener (Listener* listenerToUse)
{
    listener = listenerToUse;
}

bool HidrawControllerEvents::controllerPresent()
{
    return ! attachedMantaNodes().empty();
}

// Nodes of other HID devices come and go too (keyboards, mice); only the controllers' count.
void HidrawControllerEvents::eventsWaiting()
{
    for (const auto& event : monitor->takeEvents())
    {
        // Tested for each event, since a listener may clear itself during a call.
        if (! event.isController || listener == nullptr)
            continue;

        // Added and changed both count as arrivals: new access rights may make a node openable.
        if (event.action == HidrawMonitor::Event::Action::removed)
            listener->controllerRemoved();
        else
            listener->controllerArrived();
    }
}

} // namespace padloom
