#pragma once

#include <set>
#include <string>
#include <utility>
#include <vector>

#include "support/HidDouble.h"
#include "support/MidiCapture.h"

namespace padloom
{

namespace Reliability
{
    // The notes sounding after a run of messages, as (channel 1..16, note). A note on with
    // velocity 0 ends a note as a note off does; an off for a silent note changes nothing, so
    // only a note left sounding counts.
    inline std::set<std::pair<int, int>> notesLeftOn (const std::vector<MidiCapture::Bytes>& messages)
    {
        std::set<std::pair<int, int>> sounding;

        for (const auto& m : messages)
        {
            if (m.size() != 3)
                continue;

            const int kind = m[0] & 0xF0;
            const std::pair<int, int> key { (m[0] & 0x0F) + 1, m[1] };

            if (kind == 0x90 && m[2] > 0)
                sounding.insert (key);
            else if (kind == 0x80 || kind == 0x90)
                sounding.erase (key);
        }

        return sounding;
    }
}

} // namespace padloom
