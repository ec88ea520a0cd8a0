#include "app/HeadlessRunner.h"

#include <juce_events/juce_events.h>

#include "app/QuitOnSignal.h"
#include "base/Log.h"
#include "connection/ConnectionStatus.h"

namespace padloom
{

// The message loop is all of JUCE's start-up that runs here: ScopedJuceInitialiser_GUI makes the
// message manager and nothing else, so no display is needed. The signal handling is in place
// before the controller is, so that no signal can end the process with the LEDs lit.
int HeadlessRunner::run (const CommandLine& commandLine)
{
    const auto fileOf = [] (const std::string& path) {
        return path.empty() ? juce::File() : juce::File::getCurrentWorkingDirectory().getChildFile (juce::String (path));
    };

    const juce::ScopedJuceInitialiser_GUI messageLoop;
    auto& messages = *juce::MessageManager::getInstance();
    const QuitOnSignal quitOnSignal ([&messages] { messages.stopDispatchLoop(); });

    padloom::log ("Padloom ", JUCE_APPLICATION_VERSION_STRING, " headless; SIGINT or SIGTERM ends it");

    {
        Instrument instrument;
        HeadlessRunner runner (instrument);

        instrument.settings.controlChannel = commandLine.controlChannel;

        if (! commandLine.presetFile.empty() && ! runner.loadPreset (fileOf (commandLine.presetFile)))
            return 1;

        if (! commandLine.presetFolder.empty() && ! runner.usePresets (fileOf (commandLine.presetFolder), ! commandLine.presetFile.empty()))
            return 1;

        // After the preset, whose tuning it replaces, as it does every preset's after it.
        if (! commandLine.tuningFile.empty() && ! runner.loadTuning (fileOf (commandLine.tuningFile), fileOf (commandLine.keyboardMapFile)))
            return 1;

        // Playing into nothing would look like a dead controller; the preset was checked first,
        // so its reason comes before this one.
        if (const auto why = instrument.midiIO.unavailableReason(); why.isNotEmpty())
        {
            padloom::error ("Padloom: cannot create the MIDI ports: ", why);
            return 1;
        }

        if (commandLine.monitor)
            runner.printMonitor();

        runner.start();
        messages.runDispatchLoop();
        padloom::log ("stopping");
    }

    padloom::log ("stopped");
    return 0;
}

// Every switch a program change asks for is said, from the default folder too.
HeadlessRunner::HeadlessRunner (Instrument& instrumentToPlay) : instrument (instrumentToPlay)
{
    instrument.onSlotSwitched = [] (const SlotSwitch& result) { padloom::log (result.describe()); };
}

HeadlessRunner::~HeadlessRunner()
{
    instrument.onSlotSwitched = nullptr;
}

bool HeadlessRunner::loadPreset (const juce::File& file)
{
    const auto result = instrument.loadPreset (file);

    if (result.outcome != PresetLoadResult::Outcome::loaded)
    {
        padloom::error ("Padloom: ", result.describe());
        return false;
    }

    padloom::log ("loaded preset ", file.getFullPathName());

    if (const auto reset = result.describe(); reset.isNotEmpty())
        padloom::log (reset);

    return true;
}

bool HeadlessRunner::loadTuning (const juce::File& scale, const juce::File& keyboardMap)
{
    if (const auto error = instrument.loadTuning (scale, keyboardMap); error.isNotEmpty())
    {
        padloom::error ("Padloom: ", error, "; nothing was loaded");
        return false;
    }

    instrument.keepTuningAcrossPresets (true);
    const auto& tuning = instrument.settings.tuning;
    padloom::log ("tuning ", tuning.name(), ": ", tuning.stepsPerPeriod(), " steps to the period");
    return true;
}

bool HeadlessRunner::usePresets (const juce::File& folder, bool presetLoaded)
{
    instrument.usePresetFolder (folder);
    padloom::log ("presets by program change from ", folder.getFullPathName(), ": ", (int) instrument.presetSlots().all().size(), " slots");

    if (presetLoaded)
        return true;

    const auto first = instrument.switchToSlot (1);

    if (first.file != juce::File() && ! first.switched())
    {
        padloom::error ("Padloom: ", first.describe());
        return false;
    }

    padloom::log (first.describe());
    return true;
}

void HeadlessRunner::printMonitor()
{
    monitorPrinter = std::make_unique<MonitorPrinter> (instrument.monitor);
}

HeadlessRunner::MonitorPrinter::MonitorPrinter (MidiMonitor& monitorToPrint) : monitor (monitorToPrint)
{
    monitor.setWatching (true);
    startTimer (50);
}

HeadlessRunner::MonitorPrinter::~MonitorPrinter()
{
    monitor.setWatching (false);
}

void HeadlessRunner::MonitorPrinter::timerCallback()
{
    entries.clear();
    const auto dropped = monitor.take (entries);

    for (const auto& entry : entries)
        padloom::log (MidiMonitor::describe (entry));

    if (dropped > 0)
        padloom::log ("monitor: ", (juce::int64) dropped, " messages dropped");
}

ConnectOutcome HeadlessRunner::start()
{
    padloom::log ("editMode = ", (int) instrument.settings.editMode);
    auto outcome = instrument.start();
    ConnectionStatus::report (outcome);
    return outcome;
}

} // namespace padloom
