#pragma once

#include <functional>
#include <memory>

#include <juce_core/juce_core.h>

#include "connection/AutoConnector.h"
#include "connection/ControllerEvents.h"
#include "run/Engine.h"

namespace padloom
{

/*
    The engine's connection to the controller as the player has it, in the window and headless
    alike: made as the program starts, by the player's clicks, and by itself whenever a controller
    appears while none is connected (AutoConnector decides when). Its owner only shows what it is
    told.

    - The start and a Connect click return their outcome, which the owner shows in the words of a
      click (ConnectionStatus).
    - What happens without a click comes through the callbacks: a controller connected
      automatically, a controller lost, and the status line of each (already printed on standard
      output).
    - A loss while automatic connection is on says that Padloom waits for the controller to come
      back. While it is off (after a Disconnect click, or when no news of controllers can come) it
      is the plain ConnectionStatus::lost, as nothing will connect it again but a click.

    Everything here runs on the message thread.
*/
class ControllerConnection : private AutoConnector::Link, private Engine::LossListener
{
public:
    // The kernel's announcements of controllers, which the window and the headless runner hear.
    // Needs the MessageManager.
    static std::unique_ptr<ControllerEvents> kernelEvents();

    // The engine must outlive this object. The events must not be null.
    ControllerConnection (Engine& engine, std::unique_ptr<ControllerEvents> events);
    ~ControllerConnection() override;

    // Set before start(); an owner that goes before the connection clears them.
    std::function<void (int serial)> onConnected; // connected without a click
    std::function<void()> onLost;                 // the run has ended by itself
    std::function<void (const juce::String& status)> onStatus;

    // The first attempt, as the program starts; the events are heard from now on.
    ConnectOutcome start();
    // A click on Connect: connects, and turns automatic connection on again.
    ConnectOutcome connectClicked();
    // A click on Disconnect: the run ends, and automatic connection stays off until the next
    // Connect click.
    void disconnectClicked();

    // What the connect button shows: a run goes on and was not asked to end.
    bool isConnected() override;
    bool isAutomatic() const;

private:
    ConnectOutcome connect() override;
    void controllerLost() override;

    Engine& engine;
    std::unique_ptr<ControllerEvents> events;
    AutoConnector autoConnector;

    JUCE_DECLARE_NON_COPYABLE (ControllerConnection)
};

} // namespace padloom
