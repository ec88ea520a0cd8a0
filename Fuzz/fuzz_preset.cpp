// Arbitrary bytes as a preset file, read in both forms, then what a load makes active (the layout
// or curve of its edit mode, as the window and the headless runner do) and a full LED refresh
// written to the controller: nothing may crash, and afterwards every member the screening covers
// must lie inside its range. Only the model and the engine run: no window, no message loop.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>

#include <unistd.h>

#include "FuzzSupport.h"
#include "run/Engine.h"
#include "support/HidDouble.h"

using namespace padloom;

namespace
{
using FuzzSupport::require;

template <typename Table>
void requireCodes (const Table& table, const char* what)
{
    for (int i = 0; i < Table::size; ++i)
        require (table[i] >= 0 && table[i] <= 2, what, table[i]);
}

template <typename Values, typename Value>
bool isOneOf (const Values& values, Value value)
{
    return std::find (values.begin(), values.end(), value) != values.end();
}

void requireInRange (const Settings& m)
{
    require (isOneOf (Settings::editModes, m.editMode), "editMode", (int) m.editMode);
    require (m.pollInterval >= 1 && m.pollInterval <= 6, "pollInterval", m.pollInterval);
    require (m.channel >= 1 && m.channel <= 16, "channel", m.channel);
    require (m.numMultiChannels >= 2 && m.numMultiChannels <= 16, "numMultiChannels", m.numMultiChannels);
    require (isOneOf (Settings::expressionModes, m.expressionMode.load()), "expressionMode", (int) m.expressionMode.load());
    require (isOneOf (Settings::sliderControllers, m.slider0CC.load()), "slider0CC", m.slider0CC);
    require (isOneOf (Settings::sliderControllers, m.slider1CC.load()), "slider1CC", m.slider1CC);
    require (isOneOf (Settings::padControllers, m.ccToUse.load()), "ccToUse", m.ccToUse);
    require (isOneOf (Settings::thinSteps, m.thin.load()), "thin", (int) (m.thin * 10));
    require (std::abs (m.isoLayout.upLeft) <= NoteLayout::maxInterval, "upLeft", m.isoLayout.upLeft);
    require (std::abs (m.isoLayout.upRight) <= NoteLayout::maxInterval, "upRight", m.isoLayout.upRight);
    require (m.scale >= 0 && m.scale < (int) Scales::all.size(), "scale", m.scale);
    require (m.scaleRoot >= 0 && m.scaleRoot <= 127, "scaleRoot", m.scaleRoot);
    require (m.tuning.stepsPerPeriod() >= 1, "tuning steps", m.tuning.stepsPerPeriod());
    requireCodes (m.scaleColours, "scaleColours");

    for (const NoteLayout* layout : { static_cast<const NoteLayout*> (&m.isoLayout), static_cast<const NoteLayout*> (&m.freeLayout) })
    {
        // A mode is read as its number, which must be one the type names.
        const int settingMode = (int) layout->settingMode.load();
        const int ledDisplayMode = (int) layout->ledDisplayMode.load();
        require (settingMode >= 1 && settingMode <= (int) LedSettingMode::fromMidiIn, "settingMode", settingMode);
        require (ledDisplayMode >= 0 && ledDisplayMode <= 2, "ledMantaMode", ledDisplayMode);
        requireCodes (layout->padLeds, "padLedArray");
        requireCodes (layout->pitchClassLeds, "pitchClassLedArray");
        requireCodes (layout->midiNoteLeds, "midiNoteLedArray");
        requireCodes (layout->resolvedLeds, "resolvedLedArray");
    }

    const auto& curve = m.lineCurve;
    const auto& nodes = curve.nodeArray();
    require (curve.numNodes() >= 2 && curve.numNodes() <= 10, "numNodes", curve.numNodes());

    for (int i = 0; i < curve.numNodes(); ++i)
    {
        const auto& node = nodes[(size_t) i];
        require (node.x >= 0.0f && node.x <= 210.0f, "node input", i);
        require (node.y >= 0.0f && node.y <= 1.0f, "node level", i);
        require (i == 0 || node.x >= nodes[(size_t) i - 1].x, "node order", i);
    }

    const auto& drawn = m.mapperCurve.table();

    for (int i = 0; i < CurveTable::size; ++i)
        require (drawn[i] >= 0.0f && drawn[i] <= 128.0f, "drag-mapper value", i);
}

// One engine for the whole run, as one process loads preset after preset; each input starts
// from the settings of a new model, restored from their saved form.
struct Bench
{
    Bench()
    {
        HidDouble::reset();
        controller = HidDouble::attach (L"1");
        engine.device().connect (0); // driven pass by pass, no thread
    }

    // A run ended by a finding keeps its folder, with the input that did it.
    ~Bench() { folder.deleteRecursively(); }

    // In memory where the machine has a tmpfs there: each input is written and read twice.
    const juce::File folder = (juce::File ("/dev/shm").isDirectory() ? juce::File ("/dev/shm") : juce::File::getSpecialLocation (juce::File::tempDirectory))
                                  .getChildFile ("padloom-fuzz-preset-" + juce::String ((int) ::getpid()));
    const bool folderMade = folder.createDirectory().wasOk();
    const juce::File input = folder.getChildFile ("input.manta");
    Settings settings;
    // What each load starts from, applied in its saved form: reading it from a file for every
    // input took longer than the input itself.
    const juce::ValueTree defaults = settings.buildDataTree();
    MidiIO midiIO;
    Engine engine { settings, midiIO };
    HidDouble::Controller controller = -1;
};

void loadAndRefresh (Bench& bench, PresetLoadResult (Settings::*read) (const juce::File&))
{
    auto& model = bench.settings;
    (model.*read) (bench.input);
    model.activateEditMode (model.editMode);
    requireInRange (model);

    model.ledRefreshRequest = Settings::refreshAllPads;
    bench.engine.serviceLedRequest();

    while (bench.engine.device().messageQueued())
        bench.engine.servicePass();

    HidDouble::takeWrittenReports (bench.controller);
}
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    FuzzSupport::dropStandardOutput();
    static Bench bench;

    // Written in place: the temporary file and rename of a safe save cost more than a load.
    {
        std::ofstream file (bench.input.getFullPathName().toStdString(), std::ios::binary | std::ios::trunc);
        file.write (reinterpret_cast<const char*> (data), (std::streamsize) size);
        require (file.good(), "could not write the input file");
    }

    // One start from the defaults per input, so that a finding replays alone; the older form is
    // then read over what the current form's load left, as a player may load one after the other.
    bench.settings.applyPreset (bench.defaults);
    loadAndRefresh (bench, &Settings::readPresetFile);
    loadAndRefresh (bench, &Settings::readOlderPresetFile);
    FuzzSupport::endInput();
    return 0;
}
