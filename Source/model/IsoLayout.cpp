#include "model/IsoLayout.h"

namespace padloom
{

// Odd rows sit half a pad to the right, so going up alternates between the upper-right and the
// upper-left neighbour of the same column: row r is ceil(r/2) steps up-right and floor(r/2) steps
// up-left from row 0, and one pad to the right is up-right minus up-left.
void IsoLayout::fillIsoNoteMap()
{
    isoNote.fill (0);

    for (int pad = 0; pad < numPads; ++pad)
    {
        const int row = pad / 8;
        const int column = pad % 8;
        isoNote.set (pad, isoBaseNote + (row + 1) / 2 * upRight + row / 2 * upLeft + column * (upRight - upLeft));
    }

    refresh();
}

void IsoLayout::setUpLeft (int interval)
{
    upLeft = interval;
    fillIsoNoteMap();
}

void IsoLayout::setUpRight (int interval)
{
    upRight = interval;
    fillIsoNoteMap();
}

void IsoLayout::setIntervals (int upLeftInterval, int upRightInterval)
{
    upLeft = upLeftInterval;
    upRight = upRightInterval;
    fillIsoNoteMap();
}

} // namespace padloom
