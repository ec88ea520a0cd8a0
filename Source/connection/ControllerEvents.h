#pragma once

namespace padloom
{

/*
    Where the news of controllers coming and going comes from: the kernel's device events in the
    application (HidrawControllerEvents), a stub in the tests. The listener is called on the
    message thread, once per event, as the events happen; nothing is called while no controller
    comes or goes.
*/
class ControllerEvents
{
public:
    struct Listener
    {
        virtual ~Listener() = default;
        // A controller was plugged in, or its node changed while it stayed (its access rights were
        // set or changed): it may be possible to open it now.
        virtual void controllerArrived() = 0;
        // A controller was unplugged.
        virtual void controllerRemoved() = 0;
    };

    virtual ~ControllerEvents() = default;

    // One listener at a time; null stops the calls. Message thread.
    virtual void setListener (Listener* listener) = 0;

    // Whether a controller is attached now, whether or not this process may open it.
    virtual bool controllerPresent() = 0;

    // False when the news cannot come at all (the source could not be opened): a controller that
    // comes back is then not heard of.
    virtual bool isWatching() const = 0;
};

} // namespace padloom
