#pragma once

#include "model/NoteLayout.h"

namespace padloom
{

// Gives every LED table of a layout a pattern of its own (valid codes 0..2 throughout), so that a
// copy from one layout to another shows in each entry.
inline void paintLedTables (NoteLayout& layout, int seed)
{
    for (int i = 0; i < layout.pitchClassLeds.size; ++i)
        layout.pitchClassLeds.set (i, (i + seed) % 3);

    for (int i = 0; i < layout.padLeds.size; ++i)
        layout.padLeds.set (i, (i + seed + 1) % 3);

    for (int i = 0; i < layout.midiNoteLeds.size; ++i)
        layout.midiNoteLeds.set (i, (i + seed + 2) % 3);
}

} // namespace padloom
