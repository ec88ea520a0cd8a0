#pragma once

#include <array>
#include <functional>

#include <juce_core/juce_core.h>

#include "ui/ArbEditor.h"
#include "ui/IsoEditor.h"
#include "ui/LineGraph.h"
#include "ui/MapperGraph.h"
#include "model/PresetFile.h"
#include "model/SharedValue.h"

// The settings model: every user setting, both note layouts with their LED tables, both expression
// curves, and the little state the user interface and the engine thread hand to each other.
// Members that both threads touch are SharedValue/SharedTable (relaxed atomics): each is written
// whole by one thread and read afresh at each use by the other, without a lock.
class MantaData
{
public:
    static constexpr int noRefresh = -1;
    static constexpr int refreshAllPads = 50;

    enum EditMode { lineGraphEditor = 1, dragMapperEditor, isoLayoutEditor, freeLayoutEditor };
    enum ExpressionMode { polyAftertouch = 1, oneController, controllerPerNote, expressionOff };

    // The values of the settings that take one of a set, in the order the main panel offers them.
    static constexpr int channelPressure = -1;
    static constexpr std::array<int, 8> sliderControllers { 1, 2, 3, 4, 7, 10, 11, 5 };
    static constexpr std::array<int, 8> padControllers { 1, 2, 3, 4, 7, 10, 11, channelPressure };
    static constexpr std::array<float, 7> thinSteps { 0.0f, 0.2f, 0.5f, 1.0f, 2.0f, 4.0f, 8.0f };

    MantaData();

    // Shifts every entry of the active note table (the spares too) and refreshes the active layout.
    // Runs on the message thread (transpose buttons) or the engine thread (device buttons).
    void transpose (int semitones);

    // The two halves of transpose, for a caller that must shift under its own lock but may not hold
    // that lock while refresh waits for the message thread.
    void shiftActiveNotes (int semitones);
    void refreshActiveLayout();

    // Makes the layout or the curve of an edit mode the active one, as showing its editor does: a
    // curve editor's mode changes only the active curve, a layout editor's only the active note
    // layout with its LEDs, whose full refresh it posts. False, changing nothing, for a mode
    // outside 1..4.
    bool activateEditMode (int mode);

    //==============================================================================================
    // Preset files (".manta"), on the message thread; the main panel asks the user which file.
    juce::ValueTree buildDataTree() const;
    bool writePresetFile (const juce::File& file) const;
    PresetLoadResult readPresetFile (const juce::File& file);
    // The older, smaller form; no control offers it.
    PresetLoadResult readOlderPresetFile (const juce::File& file);

    // Hands the engine an LED refresh (a pad 0..47 or refreshAllPads), combined with one it has not
    // taken yet, and wakes it, so that an idle engine writes it at once.
    void postLedRefresh (int request);
    // Two requests to rewrite pad LEDs make one that covers both: the same pad stays that pad,
    // anything else is all pads. Safe against a thread taking the slot meanwhile.
    static void combineLedRequests (SharedValue<int>& slot, int request);
    std::function<void()> ledRefreshPosted;   // set by the engine before its thread starts

    // What the engine reads for each event, through the active pointers.
    int activeNote (int pad) const noexcept                              { return (*activeNoteMap.load())[pad]; }
    float activeLevel (int padValue) const noexcept                      { return activeGraphMap.load()->levelAt (padValue); }
    int activeLedMode() const noexcept                                   { return *activeLedMantaMode.load(); }
    const LayoutEditor::PadTable& activeResolvedLeds() const noexcept    { return arbActive ? arbEditor.resolvedLedArray : isoEditor.resolvedLedArray; }

    int editMode = lineGraphEditor;             // the editor the main panel shows
    SharedValue<int> channel { 1 };             // base MIDI channel 1..16
    int expChan = 1;                            // stored for the panel; nothing sends on it
    SharedValue<int> polyMono { 1 };            // 1 poly, 2 mono legato, 3 mono retrigger
    SharedValue<float> thin { 1.0f };           // thinning threshold, in steps of 0..127
    SharedValue<int> pollInterval { 1 };        // milliseconds between device polls, 1..6
    SharedValue<bool> fastVel { true };
    SharedValue<int> slider0CC { 2 };
    SharedValue<int> slider1CC { 5 };
    SharedValue<int> numMultiChannels { 8 };    // 2..16
    SharedValue<int> expressionMode { polyAftertouch };
    SharedValue<int> ccToUse { channelPressure };
    SharedValue<bool> hirescc { false };
    SharedValue<int> ledRefreshRequest { noRefresh };   // -1 none, 0..47 one pad, 50 all pads
    SharedValue<SharedValue<int>*> activeLedMantaMode { nullptr };
    SharedValue<bool> arbActive { false };
    IsoEditor isoEditor;
    ArbEditor arbEditor;
    MapperGraph mapperGraph;
    LineGraph lineGraph;
    // Pads held in the mono modes, oldest first. Guarded by the engine lock: the engine thread
    // uses it in its handlers, and the message thread empties it only while holding that lock.
    juce::Array<int> heldPads;
    SharedValue<LayoutEditor::PadTable*> activeNoteMap { nullptr };
    SharedValue<const CurveTable*> activeGraphMap { nullptr };
    bool exprOut = false;   // expression on "MantaExpOut" instead of the main output

private:
    LayoutEditor& activeLayout() noexcept;

    // The saved form of a new model: where a preset's out-of-range values fall back to.
    juce::ValueTree initialPreset;

    JUCE_DECLARE_NON_COPYABLE (MantaData)
};
