#pragma once

#include <memory>

#include <juce_core/juce_core.h>

#include "engine/ControllerConnection.h"
#include "engine/Engine.h"

namespace padloom
{

/*
    Padloom without a window, for a board that plays with no screen: the settings model, the
    engine and the MIDI ports, and none of the user interface. It does what the window does as it
    starts (the preset's layout and curve become active, the controller is connected) and says
    each step on standard output. A controller that appears later, or comes back after it was
    lost, is connected by itself, as in the window; the process plays on meanwhile. The end is the
    window's close: the engine is shut down, the LEDs go dark and every note stops.
*/
class HeadlessRunner
{
public:
    // The whole headless process, until SIGINT, SIGTERM or SIGHUP; returns its exit status.
    // presetPath may be empty (the built-in settings) or relative to the working directory.
    static int run (const juce::String& presetPath);

    // The controllers' comings and goings are heard from controllerEvents (a test's stub instead
    // of the kernel's).
    explicit HeadlessRunner (std::unique_ptr<ControllerEvents> controllerEvents = ControllerConnection::kernelEvents());
    ~HeadlessRunner();

    // Reads a preset into the model. False, with the reason on standard error, when nothing was
    // loaded.
    bool loadPreset (const juce::File& file);
    // Makes the layout and the curve of the model's editMode active and connects; from then on
    // the connection is kept by itself.
    ConnectOutcome start();

    Engine manta;

private:
    // Prints what happens to the connection itself, so nothing here needs its callbacks.
    ControllerConnection connection;

    JUCE_DECLARE_NON_COPYABLE (HeadlessRunner)
};

} // namespace padloom
