#pragma once

#include "model/NoteLayout.h"

namespace padloom
{

// Gives every LED table of a layout a pattern of its own (valid codes 0..2 throughout), so that a
// copy from one layout to another shows in each entry.
inline void paintLedTables (NoteLayout& layout, int seed)
{
    for (int i = 0; i < layout.pitchClassLedArray.size; ++i)
        layout.pitchClassLedArray.set (i, (i + seed) % 3);

    for (int i = 0; i < layout.padLedArray.size; ++i)
        layout.padLedArray.set (i, (i + seed + 1) % 3);

    for (int i = 0; i < layout.midiNoteLedArray.size; ++i)
        layout.midiNoteLedArray.set (i, (i + seed + 2) % 3);
}

} // namespace padloom
