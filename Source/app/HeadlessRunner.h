#pragma once

#include <juce_core/juce_core.h>

#include "engine/MyManta.h"

/*
    Padloom without a window, for a board that plays with no screen: the settings model, the
    engine and the MIDI ports, and none of the user interface. It does what the window does as it
    starts (the preset's layout and curve become active, the controller is connected) and says
    each step on standard output; a lost controller is reported and the process plays on. The end
    is the window's close: the engine is shut down, the LEDs go dark and every note stops.
*/
class HeadlessRunner : private MyManta::LossListener
{
public:
    // The whole headless process, until SIGINT or SIGTERM; returns its exit status. presetPath
    // may be empty (the built-in settings) or relative to the working directory.
    static int run (const juce::String& presetPath);

    HeadlessRunner();
    ~HeadlessRunner() override;

    // Reads a preset into the model. False, with the reason on standard error, when nothing was
    // loaded.
    bool loadPreset (const juce::File& file);
    // Makes the layout and the curve of the model's editMode active and connects.
    ConnectOutcome start();

    MyManta manta;

private:
    void controllerLost() override;

    JUCE_DECLARE_NON_COPYABLE (HeadlessRunner)
};
