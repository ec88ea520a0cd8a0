/*
 * Joins the settings, the engine and the controller connection, and routes preset and tuning
 * changes through the engine. What a file holds reaches the engine only once it has been read and
 * parsed. A failed load therefore leaves the current state in use and is reported through the
 * return value.
 */
#include "engine/Instrument.h"

#include <utility>

namespace padloom
{

Instrument::Instrument (std::unique_ptr<ControllerEvents> controllerEvents)
    : connection (engine, std::move (controllerEvents))
{
}

Instrument::~Instrument()
{
    // Runs before any member is destroyed, so the connection still exists while the engine shuts
    // down.
    engine.shutdown();
}

ConnectOutcome Instrument::start()
{
    settings.activateEditMode (settings.editMode);
    return connection.start();
}

// Outside the engine lock: reading may wait for the disk.
PresetLoadResult Instrument::loadPreset (const juce::File& file)
{
    PresetLoadResult result;

    if (const auto root = PresetFile::readRoot (file, result))
    {
        engine.changeExpressionOutput ([&] { result.valuesReset = settings.applyPreset (*root); });
    }

    return result;
}

juce::String Instrument::loadTuning (const juce::File& scale, const juce::File& keyboardMap)
{
    juce::String error;

    if (const auto tuning = Tuning::fromFiles (scale, keyboardMap, error))
        engine.changeTuning (*tuning);

    return error;
}

juce::String Instrument::loadKeyboardMap (const juce::File& keyboardMap)
{
    if (settings.tuning.isStandard())
        return "a keyboard mapping places a Scala scale: load the scale first";

    // Works on a copy that keeps the scale, so an unreadable or invalid map leaves the tuning in
    // use alone.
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
    engine.changeTuning (Tuning());
}

} // namespace padloom
