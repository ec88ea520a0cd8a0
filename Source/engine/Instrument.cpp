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

void Instrument::useStandardTuning()
{
    engine.changeTuning (Tuning());
}

} // namespace padloom
