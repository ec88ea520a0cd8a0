#pragma once

#include <array>
#include <functional>

#include <juce_core/juce_core.h>

#include "model/FreeLayout.h"
#include "model/IsoLayout.h"
#include "model/LineCurve.h"
#include "model/MapperCurve.h"
#include "model/PlayModes.h"
#include "model/PresetFile.h"
#include "model/Scales.h"
#include "model/Tuning.h"
#include "base/SharedValue.h"

namespace padloom
{

// The settings model: every user setting, both note layouts with their LED tables, both expression
// curves, and the little state the user interface and the engine thread hand to each other.
// Members that both threads touch are SharedValue/SharedTable (relaxed atomics): each is written
// whole by one thread and read afresh at each use by the other, without a lock.
class Settings
{
public:
    static constexpr int noRefresh = -1;
    static constexpr int refreshAllPads = 50;

    // Settings that take one of a set of modes (how the pads play: PlayModes.h). The numbers are
    // those presets store editMode by, and the diagnostics print; only PresetFile turns a number
    // into a mode.
    enum class EditMode
    {
        lineGraphEditor = 1,
        dragMapperEditor,
        isoLayoutEditor,
        freeLayoutEditor
    };
    using ExpressionMode = padloom::ExpressionMode;
    using PolyMono = padloom::PolyMono;

    // The values of the settings that take one of a set, in the order the main panel offers them.
    static constexpr std::array<EditMode, 4> editModes { EditMode::lineGraphEditor, EditMode::dragMapperEditor, EditMode::isoLayoutEditor,
                                                         EditMode::freeLayoutEditor };
    static constexpr auto expressionModes = padloom::expressionModes;
    static constexpr auto polyMonoModes = padloom::polyMonoModes;
    static constexpr int channelPressure = channelPressureController;
    static constexpr std::array<int, 8> sliderControllers { 1, 2, 3, 4, 7, 10, 11, 5 };
    static constexpr std::array<int, 8> padControllers { 1, 2, 3, 4, 7, 10, 11, channelPressure };
    static constexpr std::array<float, 7> thinSteps { 0.0f, 0.2f, 0.5f, 1.0f, 2.0f, 4.0f, 8.0f };

    Settings();

    // Shifts every entry of the active note table (the spares too) by steps of the tuning and
    // refreshes the active layout; a note that leaves 0..127 wraps by whole periods. Runs on the
    // message thread (transpose buttons) or the engine thread (device buttons), and never waits
    // for the other thread.
    void transpose (int steps);
    // Up or down one period of the tuning (an octave in 12 steps).
    void transposePeriods (int periods) { transpose (periods * tuning.stepsPerPeriod()); }

    // The tuning the notes play in; the scale colours follow it. On the message thread, under the
    // engine lock while the engine plays (Engine::changeTuning).
    void setTuning (const Tuning& newTuning);
    // The same, swapping: the previous tuning is left in newTuning, so that whoever holds the
    // engine lock frees it after letting go.
    void swapTuning (Tuning& newTuning);
    // The scale that lights the pads by scale (an index of Scales::all) and its root (a pitch class
    // above C, or with a Scala tuning a degree of it); out-of-range values are taken modulo.
    void setScale (int scaleIndex, int root);

    // The note layout the engine plays and lights: the one whose editor the main panel showed
    // last, the isomorphic one until then. Making a layout active also refreshes it.
    void activateLayout (NoteLayout& layout);
    NoteLayout& activeLayout() const noexcept { return *activeNoteLayout.load(); }
    bool freeLayoutActive() const noexcept { return activeNoteLayout.load() == &freeLayout; }

    // Makes the layout or the curve of an edit mode the active one, as showing its editor does: a
    // curve editor's mode changes only the active curve, a layout editor's only the active note
    // layout with its LEDs, whose full refresh it posts.
    void activateEditMode (EditMode mode);

    //==============================================================================================
    // Preset files (".manta"), on the message thread; the main panel asks the user which file.
    juce::ValueTree buildDataTree() const;
    bool writePresetFile (const juce::File& file) const;
    // Reads the file and applies it whole; Instrument::loadPreset does the same while the engine plays.
    PresetLoadResult readPresetFile (const juce::File& file);
    // Applies a preset that PresetFile::readRoot read: every value screened, then the line graph's
    // table, both layouts' LEDs and the edit mode's layout or curve made from the loaded values, so
    // nothing from before the load is played or lit. Returns how many values were reset.
    int applyPreset (const juce::XmlElement& root);
    // The same for a preset in its saved form, as buildDataTree makes it.
    int applyPreset (const juce::ValueTree& preset);
    // The same for a preset prepared beforehand (PresetFile::prepare), as a load does while the
    // engine plays: nothing is parsed here, and the previous tuning is left in prepared.
    int applyPreset (PresetFile::Prepared& prepared);
    // The older, smaller form; no control offers it.
    PresetLoadResult readOlderPresetFile (const juce::File& file);

    // Hands the engine an LED refresh (a pad 0..47 or refreshAllPads), combined with one it has not
    // taken yet, and wakes it, so that an idle engine writes it at once.
    void postLedRefresh (int request);
    // Two requests to rewrite pad LEDs make one that covers both: the same pad stays that pad,
    // anything else is all pads. Safe against a thread taking the slot meanwhile.
    static void combineLedRequests (SharedValue<int>& slot, int request);
    std::function<void()> ledRefreshPosted; // set by the engine before its thread starts

    // What the engine reads for each event, through the active layout and curve.
    int activeNote (int pad) const noexcept { return activeLayout().noteTable()[pad]; }
    float activeLevel (int padValue) const noexcept { return activeCurve.load()->levelAt (padValue); }
    LedDisplayMode activeLedMode() const noexcept { return activeLayout().ledDisplayMode; }
    const NoteLayout::PadTable& activeResolvedLeds() const noexcept { return activeLayout().resolvedLeds; }

    EditMode editMode = EditMode::lineGraphEditor; // the editor the main panel shows
    SharedValue<int> channel { 1 };                // base MIDI channel 1..16
    int expressionChannel = 1;                     // stored for the panel; nothing sends on it
    SharedValue<PolyMono> polyMono { PolyMono::polyphonic };
    SharedValue<float> thin { 1.0f };    // thinning threshold, in steps of 0..127
    SharedValue<int> pollInterval { 1 }; // milliseconds between device polls, 1..6
    SharedValue<bool> fastVelocity { true };
    SharedValue<int> slider0CC { 2 };
    SharedValue<int> slider1CC { 5 };
    SharedValue<int> numMultiChannels { 8 };   // 2..16
    SharedValue<int> mpeMemberChannels { 15 }; // 1..15: the MPE zone's channels after manager channel 1
    SharedValue<int> mpeBendRange { 48 };      // 0..96 semitones: the member channels' pitch-bend range
    SharedValue<ExpressionMode> expressionMode { ExpressionMode::polyAftertouch };
    SharedValue<int> ccToUse { channelPressure };
    SharedValue<bool> highResolutionController { false };
    SharedValue<int> ledRefreshRequest { noRefresh }; // -1 none, 0..47 one pad, 50 all pads
    IsoLayout isoLayout;
    FreeLayout freeLayout;
    MapperCurve mapperCurve;
    LineCurve lineCurve;
    SharedValue<const CurveTable*> activeCurve { nullptr };
    bool expressionOnExpPort = false; // expression on "MantaExpOut" instead of the main output
    // Written on the message thread with the engine lock held, read by the engine under it.
    Tuning tuning;
    int scale = 0; // by scale: an index of Scales::all, unless a Scala tuning's degrees are the scale
    int scaleRoot = 0;
    // By scale, per MIDI note: the root red, the rest of the scale yellow, everything else dark.
    NoteLayout::NoteColours scaleColours;
    // From MIDI in, per MIDI note: what the control input's note messages lit. Written by
    // whoever handles the input, on the message thread.
    NoteLayout::NoteColours midiInColours;
    // The channel on which the MIDI input's program changes and LED notes count; not saved in
    // presets, which it switches between.
    SharedValue<int> controlChannel { 16 };

private:
    // Tells both layouts' editors that a load replaced their tables.
    void announceLayouts();
    // Colours the notes by the scale and the tuning, for both layouts to resolve.
    void colourScale();
    void refreshLayouts();

    SharedValue<NoteLayout*> activeNoteLayout { &isoLayout };

    // The saved form of a new model: where a preset's out-of-range values fall back to.
    juce::ValueTree initialPreset;

    JUCE_DECLARE_NON_COPYABLE (Settings)
};

} // namespace padloom
