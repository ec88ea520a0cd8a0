#pragma once

#include "base/SharedValue.h"

namespace padloom
{

// An expression curve: one entry per scaled pad value 0..210, in the units its editor draws and
// presets store. The engine reads every curve the same way, as a level 0..1, through levelAt().
class CurveTable : public SharedTable<float, 211>
{
public:
    static constexpr int lastPadValue = size - 1;

    // fullScale: the entry value that means level 1, drawn at the top of a graph. lastLiveEntryToKeep:
    // the highest entry that the curve keeps; larger pad values read that entry.
    CurveTable (float fullScale, int lastLiveEntryToKeep) noexcept
        : unitsAtFullScale (fullScale), levelPerUnit (1.0f / fullScale), lastLiveEntry (lastLiveEntryToKeep)
    {
    }

    float fullScale() const noexcept { return unitsAtFullScale; }

    // A pad value outside the table reads its nearest live entry (pad values reach 255), and a
    // level is held within 0..1 so that no stored value can make the 7-bit output wrap.
    float levelAt (int padValue) const noexcept
    {
        const int index = padValue < 0 ? 0 : (padValue > lastLiveEntry ? lastLiveEntry : padValue);
        const float level = (*this)[index] * levelPerUnit;

        if (level > 1.0f)
            return 1.0f;

        return level >= 0.0f ? level : 0.0f; // NaN reads as 0
    }

private:
    const float unitsAtFullScale;
    const float levelPerUnit;
    const int lastLiveEntry;
};

} // namespace padloom
