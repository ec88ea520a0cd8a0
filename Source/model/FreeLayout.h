#pragma once

#include "model/NoteLayout.h"

namespace padloom
{

// The free note layout: a note stored per pad, which the user steps by semitones and octaves.
class FreeLayout : public NoteLayout
{
public:
    PadTable& noteTable() noexcept override { return freeNote; }

    // value + step when that stays within 0..127; otherwise the step is refused and value returned.
    static int transposeOneValue (int value, int step) noexcept;

    // Moves one pad's note by transposeOneValue's rule, then refreshes (a refused step too), so
    // the pad's LED follows its new pitch class or MIDI note.
    void stepNote (int pad, int step);

    // Takes all 50 entries, spares included, then refreshes.
    void copyNotesFrom (const PadTable& notes);

    PadTable freeNote { 42, 44, 46, 48, 50, 52, 54, 56, 43, 45, 47, 49, 51, 53, 55, 57, 49, 51, 53, 55, 57, 59, 61, 63,
                        50, 52, 54, 56, 58, 60, 62, 64, 56, 58, 60, 62, 64, 66, 68, 70, 57, 59, 61, 63, 65, 67, 69, 71 };
};

} // namespace padloom
