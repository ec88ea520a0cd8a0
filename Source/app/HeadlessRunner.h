#pragma once

#include <memory>
#include <vector>

#include <juce_core/juce_core.h>
#include <juce_events/juce_events.h>

#include "app/CommandLine.h"
#include "instrument/Instrument.h"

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
    // The whole headless process, until SIGINT, SIGTERM or SIGHUP; returns its exit status. The
    // command line's files may be relative to the working directory; a file that cannot be loaded
    // ends it at once.
    static int run (const CommandLine& commandLine);

    // The instrument must outlive the runner.
    explicit HeadlessRunner (Instrument& instrumentToPlay);
    ~HeadlessRunner();

    // Reads a preset into the instrument. False, with the reason on standard error, when nothing
    // was loaded.
    bool loadPreset (const juce::File& file);
    // Plays in the tuning of a Scala scale and, if not juce::File(), its keyboard mapping, in place
    // of the preset's and of every preset's a program change loads later. False, with the file, the
    // line and what is wrong on standard error, when nothing was loaded.
    bool loadTuning (const juce::File& scale, const juce::File& keyboardMap);
    // Starts the instrument and says how the first connection went.
    ConnectOutcome start();

    // Takes program changes from this folder's presets and says each switch; switches to slot 1
    // unless a preset was loaded. False when that first switch found a file it could not load.
    bool usePresets (const juce::File& folder, bool presetLoaded);
    // Prints every MIDI message that goes out or comes in, a line each, from the message loop.
    void printMonitor();

private:
    struct MonitorPrinter : private juce::Timer
    {
        explicit MonitorPrinter (MidiMonitor& monitorToPrint);
        ~MonitorPrinter() override;
        void timerCallback() override;

        MidiMonitor& monitor;
        std::vector<MidiMonitor::Entry> entries;
    };

    Instrument& instrument;
    std::unique_ptr<MonitorPrinter> monitorPrinter;

    JUCE_DECLARE_NON_COPYABLE (HeadlessRunner)
};

} // namespace padloom
