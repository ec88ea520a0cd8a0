/*
 * Ties the settings, the engine and the controller connection together, and brings presets and
 * tunings to them from files. A preset, opened directly or chosen by slot, takes one path: read,
 * prepare, then apply through the engine. Tunings are built in full first and handed to the engine
 * only if that succeeds. Starting, loading and tuning changes belong to the message thread.
 */
#include "instrument/Instrument.h"

#include <utility>

namespace padloom
{

Instrument::Instrument (std::unique_ptr<ControllerEvents> controllerEvents) : connection (engine, std::move (controllerEvents))
{
    controlInput.onSlotChosen = [this] (int slot) {
        const auto result = switchToSlot (slot);

        // Told of empty slots and failed loads too, so the receiver must look at the result.
        if (onSlotSwitched != nullptr)
            onSlotSwitched (result);
    };
}

Instrument::~Instrument()
{
    // Runs before any member is destroyed, so the engine shuts down while the connection and
    // settings still exist.
    engine.shutdown();
}

ConnectOutcome Instrument::start()
{
    JUCE_ASSERT_MESSAGE_THREAD;

    settings.activateEditMode (settings.editMode);
    return connection.start();
}

PresetLoadResult Instrument::loadPreset (const juce::File& file)
{
    JUCE_ASSERT_MESSAGE_THREAD;

    return load (file, false);
}

// Reading may wait for the disk, and a preset's Scala text may take a tenth of a second to parse:
// both are done before the engine lock is taken, under which the prepared values are only stored
// and the tuning swapped in. The tuning it replaces is freed with prepared, after the lock.
PresetLoadResult Instrument::load (const juce::File& file, bool stopNotesFirst)
{
    PresetLoadResult result;
    const auto root = PresetFile::readRoot (file, result);

    // readRoot has filled in result; the settings and the sounding notes stay untouched.
    if (root == nullptr)
        return result;

    auto prepared = PresetFile::prepare (juce::ValueTree::fromXml (*root), tuningKept);
    const auto apply = [&] { result.valuesReset = settings.applyPreset (prepared); };

    // A slot switch comes this way; a preset opened by file takes the other branch.
    if (stopNotesFirst)
        engine.switchSettings (apply);
    else
        engine.changeExpressionOutput (apply);

    return result;
}

juce::File Instrument::defaultPresetFolder()
{
    return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory).getChildFile ("padloom/presets");
}

SlotSwitch Instrument::switchToSlot (int slot)
{
    JUCE_ASSERT_MESSAGE_THREAD;

    SlotSwitch result { slot, presetSlots().fileOf (slot), {} };
    // Stands for an empty slot, where no load follows to replace it.
    result.load.outcome = PresetLoadResult::Outcome::cancelled;

    if (result.file == juce::File())
        return result;

    result.load = load (result.file, true);

    // A failed load keeps the number of the last slot that did switch.
    if (result.switched())
        lastSlot = slot;

    return result;
}

juce::String SlotSwitch::describe() const
{
    if (file == juce::File())
        return "No preset in slot " + juce::String (slot) + "; nothing changed";

    if (! switched())
        return load.describe();

    // Slot 3 holding Bass.xml gives "Preset slot 3: Bass.xml", with the load's own text after "; "
    // if it has any.
    const auto reset = load.describe();
    return "Preset slot " + juce::String (slot) + ": " + file.getFileName() + (reset.isEmpty() ? juce::String() : "; " + reset);
}

juce::String Instrument::loadTuning (const juce::File& scale, const juce::File& keyboardMap)
{
    JUCE_ASSERT_MESSAGE_THREAD;

    juce::String error;

    if (const auto tuning = Tuning::fromFiles (scale, keyboardMap, error))
        engine.changeTuning (*tuning);

    return error;
}

juce::String Instrument::loadKeyboardMap (const juce::File& keyboardMap)
{
    JUCE_ASSERT_MESSAGE_THREAD;

    if (settings.tuning.isStandard())
        return "a keyboard mapping places a Scala scale: load the scale first";

    // A copy, so a mapping that fails to read or parse leaves the current tuning whole; its scale
    // is kept and only the mapping replaced.
    auto files = settings.tuning.files();
    files.mapName = keyboardMap.getFileName();
    juce::String error;

    if (! Tuning::readFile (keyboardMap, files.mapText, error))
        return error;

    if (const auto tuning = Tuning::fromFiles (files, error))
        engine.changeTuning (*tuning);

    return error;
}

void Instrument::useStandardTuning()
{
    JUCE_ASSERT_MESSAGE_THREAD;

    engine.changeTuning (Tuning());
}

} // namespace padloom
