#pragma once

#include "ui/LayoutEditor.h"

// The isomorphic note layout: every pad's note follows from the note of pad 0 and two intervals,
// to the upper-left and to the upper-right neighbour, which the user picks in two boxes.
class IsoEditor : public LayoutEditor
{
public:
    IsoEditor();

    PadTable& noteTable() noexcept override     { return isoNote; }

    // Recomputes isoNote from isoBaseNote and the two intervals, then refreshes. Notes are not
    // clamped: with intervals of -12..12 they span -150..210.
    void fillIsoNoteMap();

    // Also selects the two intervals; the note table stays as loaded until an interval box changes.
    void loadBoxesFromModel() override;

    // Every press, whatever the button or keys, is an LED click.
    void mouseDown (const juce::MouseEvent& event) override;
    void resized() override;
    void comboBoxChanged (juce::ComboBox* box) override;

    int upLeft = 5;     // semitones to the upper-left neighbour, -12..12
    int upRight = 7;    // semitones to the upper-right neighbour, -12..12
    PadTable isoNote;   // all 0 until the model calls fillIsoNoteMap
    int isoBaseNote = 30;

    // Item id = 13 - interval, so the list runs from 12 at the top down to -12.
    juce::ComboBox upLeftBox;
    juce::ComboBox upRightBox;
    juce::Label upLeftLabel { "Up Left", "Up Left" };
    juce::Label upRightLabel { "Up Right", "Up Right" };

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (IsoEditor)
};
