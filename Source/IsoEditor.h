#pragma once

#include "LayoutEditor.h"

// The isomorphic note layout: every pad's note follows from the note of pad 0 and two intervals,
// to the upper-left and to the upper-right neighbour.
class IsoEditor : public LayoutEditor
{
public:
    IsoEditor();

    PadTable& noteTable() noexcept override     { return isoNote; }

    // Recomputes isoNote from isoBaseNote and the two intervals, then refreshes. Notes are not
    // clamped: with intervals of -12..12 they span -150..210.
    void fillIsoNoteMap();

    int upLeft = 5;     // semitones to the upper-left neighbour, -12..12
    int upRight = 7;    // semitones to the upper-right neighbour, -12..12
    PadTable isoNote;   // all 0 until the model calls fillIsoNoteMap
    int isoBaseNote = 30;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (IsoEditor)
};
