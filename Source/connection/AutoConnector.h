#pragma once

#include <functional>

#include <juce_events/juce_events.h>

#include "run/ConnectOutcome.h"
#include "connection/ControllerEvents.h"

namespace padloom
{

/*
    Connects the engine by itself when a controller appears, so that a player who plugs the
    controller in (again) can play without touching the window.

    - Automatic connection is on from the start. A Disconnect click turns it off until the next
      Connect click; a lost controller leaves it on.
    - While it is on and the engine is not connected, a controller's arrival connects at once:
      plugged in, or its node changed (its access rights were granted).
    - An arrival while the engine is still connected is remembered, and connects when the engine
      reports the loss: an unplugged controller comes back before the engine has noticed it went.
      A loss without such an arrival (a controller that stopped answering but was not unplugged)
      waits for the next arrival, so a faulty controller is not reconnected over and over.
    - An attempt that finds a controller attached but cannot open it (udev has not yet set its
      access rights, or it never will) or that finds the previous engine thread still ending is
      repeated every retryIntervalMs, at most retryCount times; then the status line says why.
      The timer runs only while such a retry is pending; nothing polls while nothing changes.
    - One attempt at a time: connect is never entered again while it runs, even when the link
      runs the message loop inside it; an event that comes meanwhile is served by a retry.

    Everything here runs on the message thread.
*/
class AutoConnector : private ControllerEvents::Listener, private juce::Timer
{
public:
    // The engine as this class drives it.
    struct Link
    {
        virtual ~Link() = default;
        // Connects the engine to the first attached controller and posts the full LED refresh of
        // the current layout, as a Connect click does, without ever starting a second engine thread.
        virtual ConnectOutcome connect() = 0;
        // True while an engine thread runs that was not asked to end, as the Connect button shows
        // it; false from the moment the thread is told to end (a click or a lost controller), even
        // while it is still closing the device. A loss that arrives while this is true is taken
        // for an old one, from before the engine was connected again.
        virtual bool isConnected() = 0;
    };

    static constexpr int retryIntervalMs = 150;
    static constexpr int retryCount = 13; // about two seconds of retries

    // Both must outlive this object.
    AutoConnector (Link& link, ControllerEvents& events);
    ~AutoConnector() override;

    // Set before start(). onStatus: a line for the status label, for each automatic connection
    // and each loss or failure of one. onConnected: the engine was connected automatically (not
    // by the attempt that start() returns), called before the status of it, so that the owner
    // can show the connection on its button.
    std::function<void (const juce::String& status)> onStatus;
    std::function<void (int serial)> onConnected;

    // Listens to the events from now on and tries to connect once. The owner shows the outcome as
    // it shows a Connect click's; when a controller is attached but could not be opened yet,
    // the retries go on and report by themselves.
    ConnectOutcome start();

    // The owner calls these as the player clicks, whatever the click came to.
    void manualConnectClicked();
    void manualDisconnectClicked();

    // The engine lost its controller (it stopped answering or was unplugged). Ignored when the
    // engine is connected again by the time this arrives, or while automatic connection is off.
    void controllerLost();

    bool isEnabled() const noexcept { return enabled; }

private:
    void controllerArrived() override;
    void controllerRemoved() override;
    void timerCallback() override;

    // freshRetries: something happened that may make a failed attempt work shortly, so the
    // retries start over.
    void tryToConnect (bool freshRetries);
    ConnectOutcome attempt();
    void retryOrGiveUp (const ConnectOutcome& outcome, bool freshRetries);
    void report (const juce::String& status);

    Link& link;
    ControllerEvents& events;
    bool enabled = true;
    bool arrivedWhileConnected = false;
    bool attempting = false;
    int retriesLeft = 0;

    JUCE_DECLARE_NON_COPYABLE (AutoConnector)
};

} // namespace padloom
