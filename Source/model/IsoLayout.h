#pragma once

#include "model/NoteLayout.h"

namespace padloom
{

// The isomorphic note layout: every pad's note follows from the note of pad 0 and two intervals,
// to the upper-left and to the upper-right neighbour.
class IsoLayout : public NoteLayout
{
public:
    PadTable& noteTable() noexcept override { return isoNote; }

    // Recomputes isoNote from isoBaseNote and the two intervals, then refreshes. Notes are not
    // clamped: they span NoteLayout::lowestNote..highestNote.
    void fillIsoNoteMap();

    // Each sets its intervals (-maxInterval..maxInterval), then recomputes the notes.
    void setUpLeft (int interval);
    void setUpRight (int interval);
    void setIntervals (int upLeftInterval, int upRightInterval);

    int upLeft = 5;   // steps of the tuning to the upper-left neighbour
    int upRight = 7;  // steps of the tuning to the upper-right neighbour
    PadTable isoNote; // all 0 until fillIsoNoteMap; a loaded table stays as loaded until then
    int isoBaseNote = 30;
};

} // namespace padloom
