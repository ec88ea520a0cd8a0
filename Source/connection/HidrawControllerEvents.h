#pragma once

#include <memory>

#include "device/HidrawMonitor.h"
#include "connection/ControllerEvents.h"

namespace padloom
{

/*
    The kernel's announcements of controllers, read on the message thread: the hidraw monitor's
    socket is one of the descriptors JUCE's message loop waits on, so the listener hears of a
    controller as soon as it comes or goes, and nothing runs while none does.

    Construct and destroy it on the message thread, after the MessageManager exists (JUCE's loop
    is made with it). When the monitor cannot be opened it says why on standard output and reports
    nothing (isWatching() is false); connecting by hand still works.
*/
class HidrawControllerEvents : public ControllerEvents
{
public:
    explicit HidrawControllerEvents (HidrawMonitor::Source source = HidrawMonitor::sourceForThisMachine());
    ~HidrawControllerEvents() override;

    void setListener (Listener* listenerToUse) override;
    bool controllerPresent() override;
    bool isWatching() const override { return monitor != nullptr; }

private:
    void eventsWaiting();

    std::unique_ptr<HidrawMonitor> monitor;
    Listener* listener = nullptr;
};

} // namespace padloom
