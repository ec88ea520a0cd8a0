#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "ui/PadGrid.h"
#include "model/SerialJob.h"
#include "model/SharedValue.h"

class MantaData;

// What the isomorphic and the free layout editor share: a note per pad, the LED colour codes kept
// per pad, per pitch class and per MIDI note, and their resolution into one code per pad, which
// the engine sends to the controller (LED codes: 0 off, 1 yellow, 2 red); on screen, the pads with
// their notes in the colours of their codes, the LED click, and the LED setting-mode box, the
// device LED-mode box and "Clear".
class LayoutEditor : public juce::Component,
                     public juce::ComboBox::Listener,
                     public juce::Button::Listener
{
public:
    static constexpr int numPads = PadGrid::numPads;

    // 48 pads and two spare entries, which are kept, saved and copied but belong to no pad.
    using PadTable = SharedTable<int, 50>;

    enum SettingMode { byPitchClass = 1, byPad = 2, byMidiNote = 3 };

    // The notes a layout can hold: the isomorphic layout computes -150..210 from its base note 30
    // and intervals of -12..12, and a transposition of a note in this range stays in it.
    static constexpr int lowestNote = -150;
    static constexpr int highestNote = 210;

    // The layout's note per pad (isoNote or arbNote).
    virtual PadTable& noteTable() noexcept = 0;

    // Re-resolves resolvedLedArray from the table selected by settingMode, posts a full LED
    // refresh and repaints. Runs on the message thread, or on the engine thread when a device
    // button transposes; the two never resolve at once, and the resolution that ends last follows
    // every change made before either asked. Throws std::invalid_argument for a settingMode
    // outside 1..3 (on the thread that resolves).
    void refresh();
    void clearLEDs();

    // Index 0 is A. It takes the sign of note + 3, so a note below -3 that is not a whole number
    // of octaves below A has a negative index: no pitch class.
    static int pitchClassOf (int note) noexcept;
    static juce::String getNoteNameFromNumber (int note);
    // The octave number advances at A, not at C.
    static int getOctaveFromNumber (int note) noexcept;

    // Brings the boxes in line with the tables after a preset load, without change notifications.
    // Changes no table and does not refresh.
    virtual void loadBoxesFromModel();

    // A press on a pad advances, 0 -> 1 -> 2 -> 0, the LED code of what the setting mode tracks:
    // that pad, its note, or its pitch class. A press beside every pad changes nothing.
    void mouseDownLeds (const juce::MouseEvent& event);

    void paint (juce::Graphics& g) override;
    void comboBoxChanged (juce::ComboBox* box) override;
    void buttonClicked (juce::Button* button) override;

    PadTable resolvedLedArray;
    PadTable padLedArray;
    SharedTable<int, 14> pitchClassLedArray { 2, 0, 0, 2, 0, 0, 1, 1 };   // A and C red, Eb and E yellow
    SharedTable<int, 130> midiNoteLedArray;                               // 0..127 the notes, two spares
    MantaData* mantaData = nullptr;
    SharedValue<int> settingMode { byPitchClass };
    SharedValue<int> ledMantaMode { 0 };   // 0 red and yellow, 1 red only, 2 yellow on touch only

    // The controls are public so that the main panel's tests and ours can work them as a user does.
    juce::ComboBox settingModeBox;   // item id = settingMode
    juce::ComboBox ledModeBox;       // item id = ledMantaMode + 1
    juce::TextButton clearButton { "Clear" };

    PadGrid pads;           // as last laid out; clicks are tested against these hexagons
    int clickedPad = -1;    // the pad hit by the last press, -1 for none

protected:
    // The colours in which the two editors differ.
    struct Palette
    {
        juce::Colour yellowPad;
        juce::Colour redPad;
        juce::Colour noteText;
    };

    // The controls sit in a column right of the grid, one row of a ninth of the height each.
    struct ControlColumn
    {
        ControlColumn (int width, int height, int gridWidth);

        int rowY (int row) const noexcept   { return (int) ((float) (row * rowH) + gap); }

        int rowH;     // one row
        float gap;    // above each control, and at either side of the column
        int ctrlH;    // a control's height
        float cw;     // the column's width
        int x0;       // the column's left edge
        int xR;       // the left edge of its right half
    };

    LayoutEditor (Palette colours, const juce::String& midiNoteItemText);

    // Sizes and places the pads for the component's current size; the controls go in the column.
    ControlColumn layOutPads();

    // Tells the engine which pad LEDs to rewrite: one pad, or MantaData::refreshAllPads. A request
    // the engine has not yet taken is combined with this one, never replaced by it.
    void postLedRefresh (int request);

private:
    // Resolves, then tells the engine which pad LEDs to rewrite: one pad, or
    // MantaData::refreshAllPads. Requests that meet on the way are combined.
    void resolveAndPost (int request);
    void resolve();
    void setByPitchClass();
    void setByMidiNote();
    void advanceLedOfPad (int pad);
    juce::Colour padColour (int code) const;
    void repaintFromAnyThread();

    const Palette palette;
    SerialJob resolving;
    SharedValue<int> pendingLedRequest { -1 };   // combined requests not yet taken by a resolution

    JUCE_DECLARE_NON_COPYABLE (LayoutEditor)
};
