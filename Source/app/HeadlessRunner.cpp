#include "app/HeadlessRunner.h"

#include <utility>

#include <juce_events/juce_events.h>

#include "app/QuitOnSignal.h"
#include "base/Log.h"
#include "engine/ConnectionStatus.h"

namespace padloom
{

// The message loop is all of JUCE's start-up that runs here: ScopedJuceInitialiser_GUI makes the
// message manager and nothing else, so no display is needed. The signal handling is in place
// before the controller is, so that no signal can end the process with the LEDs lit.
int HeadlessRunner::run (const juce::String& presetPath)
{
    const juce::ScopedJuceInitialiser_GUI messageLoop;
    auto& messages = *juce::MessageManager::getInstance();
    const QuitOnSignal quitOnSignal ([&messages] { messages.stopDispatchLoop(); });

    padloom::log ("Padloom ", JUCE_APPLICATION_VERSION_STRING, " headless; SIGINT or SIGTERM ends it");
    HeadlessRunner runner;

    if (presetPath.isNotEmpty() && ! runner.loadPreset (juce::File::getCurrentWorkingDirectory().getChildFile (presetPath)))
        return 1;

    // Playing into nothing would look like a dead controller; the preset was checked first, so
    // its reason comes before this one.
    if (const auto why = runner.manta.midiIO.unavailableReason(); why.isNotEmpty())
    {
        padloom::error ("Padloom: cannot create the MIDI ports: ", why);
        return 1;
    }

    runner.start();
    messages.runDispatchLoop();
    padloom::log ("stopping");
    return 0;
}

HeadlessRunner::HeadlessRunner (std::unique_ptr<ControllerEvents> controllerEvents)
    : connection (manta, std::move (controllerEvents))
{
}

HeadlessRunner::~HeadlessRunner()
{
    manta.shutdown();
    padloom::log ("stopped");
}

bool HeadlessRunner::loadPreset (const juce::File& file)
{
    const auto result = manta.loadPreset (file);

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

ConnectOutcome HeadlessRunner::start()
{
    auto& model = manta.settings;
    model.activateEditMode (model.editMode);
    padloom::log ("editMode = ", (int) model.editMode);

    const auto outcome = connection.start();
    ConnectionStatus::report (outcome);
    return outcome;
}

} // namespace padloom
