/*
 * Edits the per-pad note table, writing the new notes before each refresh.
 */
#include "model/FreeLayout.h"

namespace padloom
{

int FreeLayout::transposeOneValue (int value, int step) noexcept
{
    const int moved = value + step;
    // An octave up from 120 would be 132, so 120 stays; it isn't clamped to 127.
    return moved >= 0 && moved <= 127 ? moved : value;
}

void FreeLayout::stepNote (int pad, int step)
{
    freeNote.set (pad, transposeOneValue (freeNote[pad], step));
    refresh();
}

void FreeLayout::copyNotesFrom (const PadTable& notes)
{
    freeNote.copyFrom (notes);
    refresh();
}

} // namespace padloom
