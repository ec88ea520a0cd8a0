#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "SharedValue.h"

class MantaData;

// What the isomorphic and the free layout editor share: a note per pad, the LED colour codes kept
// per pad, per pitch class and per MIDI note, and their resolution into one code per pad, which
// the engine sends to the controller. LED codes: 0 off, 1 yellow, 2 red.
class LayoutEditor : public juce::Component
{
public:
    static constexpr int numPads = 48;

    // 48 pads and two spare entries, which are kept, saved and copied but belong to no pad.
    using PadTable = SharedTable<int, 50>;

    enum SettingMode { byPitchClass = 1, byPad = 2, byMidiNote = 3 };

    // The layout's note per pad (isoNote or arbNote).
    virtual PadTable& noteTable() noexcept = 0;

    // Re-resolves resolvedLedArray from the table selected by settingMode, posts a full LED
    // refresh and repaints. Runs on the message thread, or on the engine thread when a device
    // button transposes. Throws std::invalid_argument for a settingMode outside 1..3.
    void refresh();
    void setByPitchClass();
    void setByMidiNote();
    void clearLEDs();

    // Index 0 is A. It takes the sign of note + 3, so a note below -3 that is not a whole number
    // of octaves below A has a negative index: no pitch class.
    static int pitchClassOf (int note) noexcept;
    static juce::String getNoteNameFromNumber (int note);
    // The octave number advances at A, not at C.
    static int getOctaveFromNumber (int note) noexcept;

    PadTable resolvedLedArray;
    PadTable padLedArray;
    SharedTable<int, 14> pitchClassLedArray { 2, 0, 0, 2, 0, 0, 1, 1 };   // A and C red, Eb and E yellow
    SharedTable<int, 130> midiNoteLedArray;                               // 0..127 the notes, two spares
    MantaData* mantaData = nullptr;
    SharedValue<int> settingMode { byPitchClass };
    SharedValue<int> ledMantaMode { 0 };   // 0 red and yellow, 1 red only, 2 yellow on touch only

protected:
    LayoutEditor() = default;

private:
    void repaintFromAnyThread();

    JUCE_DECLARE_NON_COPYABLE (LayoutEditor)
};
