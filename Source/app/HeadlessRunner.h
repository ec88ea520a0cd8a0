#pragma once

#include <juce_core/juce_core.h>

#include "engine/Instrument.h"

namespace padloom
{

/*
    Padloom without a window, for a board that plays with no screen: the instrument and none of
    the user interface. It starts the instrument as the window does and says each step on standard
    output. A controller that appears later, or comes back after it was lost, is connected by
    itself, as in the window; the process plays on meanwhile. The end is the window's close: the
    instrument is ended, so the LEDs go dark and every note stops.
*/
class HeadlessRunner
{
public:
    // The whole headless process, until SIGINT, SIGTERM or SIGHUP; returns its exit status.
    // presetPath may be empty (the built-in settings) or relative to the working directory.
    static int run (const juce::String& presetPath);

    // The instrument must outlive the runner.
    explicit HeadlessRunner (Instrument& instrumentToPlay);

    // Reads a preset into the instrument. False, with the reason on standard error, when nothing
    // was loaded.
    bool loadPreset (const juce::File& file);
    // Starts the instrument and says how the first connection went.
    ConnectOutcome start();

private:
    Instrument& instrument;

    JUCE_DECLARE_NON_COPYABLE (HeadlessRunner)
};

} // namespace padloom
