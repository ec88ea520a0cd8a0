#include "connection/ControllerConnection.h"

#include <utility>

#include "base/Log.h"
#include "connection/ConnectionStatus.h"
#include "connection/HidrawControllerEvents.h"

namespace padloom
{

std::unique_ptr<ControllerEvents> ControllerConnection::kernelEvents()
{
    return std::make_unique<HidrawControllerEvents>();
}

ControllerConnection::ControllerConnection (Engine& engineToUse, std::unique_ptr<ControllerEvents> eventsToUse)
    : engine (engineToUse), events (std::move (eventsToUse)), autoConnector (*this, *events)
{
    engine.addLossListener (this);
}

ControllerConnection::~ControllerConnection()
{
    engine.removeLossListener (this);
}

// The callbacks are looked up at each call, so that an owner may set or clear them at any time.
ConnectOutcome ControllerConnection::start()
{
    JUCE_ASSERT_MESSAGE_THREAD;

    autoConnector.onConnected = [this] (int serial) {
        if (onConnected)
            onConnected (serial);
    };
    autoConnector.onStatus = [this] (const juce::String& status) {
        if (onStatus)
            onStatus (status);
    };
    return autoConnector.start();
}

ConnectOutcome ControllerConnection::connectClicked()
{
    JUCE_ASSERT_MESSAGE_THREAD;

    autoConnector.manualConnectClicked();
    return engine.connect();
}

void ControllerConnection::disconnectClicked()
{
    JUCE_ASSERT_MESSAGE_THREAD;

    autoConnector.manualDisconnectClicked();
    engine.disconnect();
}

bool ControllerConnection::isConnected()
{
    return engine.isRunning();
}

bool ControllerConnection::isAutomatic() const
{
    return autoConnector.isEnabled() && events->isWatching();
}

ConnectOutcome ControllerConnection::connect()
{
    return engine.connect();
}

// The engine tells only of a run that ended by itself and was not replaced by a new connection,
// so the button goes off first; a controller already back may connect again at once.
void ControllerConnection::controllerLost()
{
    JUCE_ASSERT_MESSAGE_THREAD;

    if (onLost)
        onLost();

    if (isAutomatic())
    {
        autoConnector.controllerLost();
        return;
    }

    padloom::log (ConnectionStatus::lost);

    if (onStatus)
        onStatus (ConnectionStatus::lost);
}

} // namespace padloom
