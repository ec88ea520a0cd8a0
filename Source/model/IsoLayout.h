#pragma once

#include "model/NoteLayout.h"

namespace padloom
{

// The isomorphic note layout: every pad's note follows from the note of pad 0 and two intervals,
// to the upper-left and to the upper-right neighbour.
class IsoLayout : public NoteLayout
{
public:
    PadTable& noteTable() noexcept override     { return isoNote; }

    // Recomputes isoNote from isoBaseNote and the two intervals, then refreshes. Notes are not
    // clamped: with intervals of -12..12 they span -150..210.
    void fillIsoNoteMap();

    // Each sets its interval (-12..12), then recomputes the notes.
    void setUpLeft (int interval);
    void setUpRight (int interval);

    int upLeft = 5;     // semitones to the upper-left neighbour, -12..12
    int upRight = 7;    // semitones to the upper-right neighbour, -12..12
    PadTable isoNote;   // all 0 until fillIsoNoteMap; a loaded table stays as loaded until then
    int isoBaseNote = 30;
};

} // namespace padloom
