#pragma once

#include "connection/ControllerEvents.h"

namespace padloom
{

// Controllers coming and going as a test says, announced at once on the calling thread (the
// test's message thread), as the message loop announces the kernel's events.
class StubControllerEvents : public ControllerEvents
{
public:
    void setListener (Listener* listenerToUse) override { listener = listenerToUse; }
    bool controllerPresent() override { return attached > 0; }
    bool isWatching() const override { return watching; }

    void plugIn()
    {
        ++attached;
        if (listener != nullptr)
            listener->controllerArrived();
    }

    void unplug()
    {
        --attached;
        if (listener != nullptr)
            listener->controllerRemoved();
    }

    // The node of an attached controller changed, e.g. a rule granted access to it.
    void nodeChanged()
    {
        if (listener != nullptr)
            listener->controllerArrived();
    }

    int attached = 0;
    bool watching = true;
    Listener* listener = nullptr;
};

} // namespace padloom
