#include "AutoConnector.h"

#include <utility>

#include "base/Log.h"

namespace padloom
{

namespace
{
    using Result = ConnectOutcome::Result;

    juce::String connectedStatus (int serial)
    {
        return "Connected automatically to serial " + juce::String (serial);
    }

    juce::String lostStatus()
    {
        return "The Manta was unexpectedly disconnected; waiting for it to come back";
    }

    juce::String failedStatus (const ConnectOutcome& lastOutcome)
    {
        if (! lastOutcome.cause.empty())
            return "Could not connect automatically: " + juce::String (lastOutcome.cause);

        return lastOutcome.result == Result::stillDisconnecting ? "Could not connect automatically: the previous connection is still closing"
                                                                : "Could not connect automatically: a Manta is attached but cannot be opened";
    }
}

AutoConnector::AutoConnector (Link& linkToUse, ControllerEvents& eventsToUse) : link (linkToUse), events (eventsToUse) {}

AutoConnector::~AutoConnector()
{
    events.setListener (nullptr);
}

ConnectOutcome AutoConnector::start()
{
    JUCE_ASSERT_MESSAGE_THREAD;

    events.setListener (this);
    auto outcome = attempt();

    if (outcome.result != Result::connected)
        retryOrGiveUp (outcome, true);

    return outcome;
}

void AutoConnector::manualConnectClicked()
{
    JUCE_ASSERT_MESSAGE_THREAD;

    enabled = true;
}

void AutoConnector::manualDisconnectClicked()
{
    JUCE_ASSERT_MESSAGE_THREAD;

    enabled = false;
    arrivedWhileConnected = false;
    stopTimer();
}

// The loss is posted by the engine thread; by the time it arrives, a retry may already have
// connected the controller that came back.
void AutoConnector::controllerLost()
{
    JUCE_ASSERT_MESSAGE_THREAD;

    if (! enabled || link.isConnected())
        return;

    report (lostStatus());

    if (std::exchange (arrivedWhileConnected, false))
        tryToConnect (true);
}

void AutoConnector::controllerArrived()
{
    JUCE_ASSERT_MESSAGE_THREAD;

    if (! enabled)
        return;

    if (link.isConnected())
        arrivedWhileConnected = true;
    else
        tryToConnect (true);
}

// Retrying, or waiting for the engine's loss to connect, makes sense only while a controller is
// there.
void AutoConnector::controllerRemoved()
{
    JUCE_ASSERT_MESSAGE_THREAD;

    if (events.controllerPresent())
        return;

    arrivedWhileConnected = false;
    stopTimer();
}

// A Connect click may have connected the engine since the last attempt.
void AutoConnector::timerCallback()
{
    JUCE_ASSERT_MESSAGE_THREAD;

    if (link.isConnected())
        stopTimer();
    else
        tryToConnect (false);
}

void AutoConnector::tryToConnect (bool freshRetries)
{
    const auto outcome = attempt();

    if (outcome.result != Result::connected)
    {
        retryOrGiveUp (outcome, freshRetries);
        return;
    }

    stopTimer();
    arrivedWhileConnected = false;

    if (onConnected)
        onConnected (outcome.serial);

    report (connectedStatus (outcome.serial));
}

// Only the message loop could bring an event here while the link connects; that event is
// answered as if the engine were still disconnecting, by a retry shortly after.
ConnectOutcome AutoConnector::attempt()
{
    if (attempting)
        return { Result::stillDisconnecting, 0, {} };

    const juce::ScopedValueSetter<bool> during (attempting, true);
    return link.connect();
}

// An open refused while the controller is attached may work once udev has set the node's rights
// or another program has let go of it; a previous engine thread ends within a poll interval.
void AutoConnector::retryOrGiveUp (const ConnectOutcome& outcome, bool freshRetries)
{
    const bool mayWorkShortly = outcome.result == Result::stillDisconnecting || (outcome.result == Result::notFound && events.controllerPresent());

    if (! mayWorkShortly)
    {
        stopTimer();
        return;
    }

    if (freshRetries)
    {
        retriesLeft = retryCount;
        startTimer (retryIntervalMs);
        return;
    }

    if (--retriesLeft > 0)
        return;

    stopTimer();
    report (failedStatus (outcome));
}

void AutoConnector::report (const juce::String& status)
{
    padloom::log (status);

    if (onStatus)
        onStatus (status);
}

} // namespace padloom
