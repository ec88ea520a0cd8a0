#include "parts/MpeChannels.h"

#include <algorithm>
#include <tuple>

namespace padloom
{

MpeChannels::MpeChannels()
{
    releaseAll();
}

// The comparison reads as the rule: a member without the key first; among those fewer sounding
// notes, then the same last key, then the older release; among members that all sound the key,
// fewer notes, then the older note of the key. The scan from the lowest channel keeps the lowest
// on a full tie.
ChannelAllocator::Choice MpeChannels::next (int memberCount, int note)
{
    const int lastMember = managerChannel + std::clamp (memberCount, 1, maxMembers);
    const int key = keyOf (note);
    const auto rank = [this, key] (int channel) {
        const auto& m = members[(size_t) channel];
        const auto& sounding = m.notes[(size_t) key];

        if (sounding.pad != noPad)
            return std::make_tuple (1, m.sounding, sounding.startedAt, std::uint64_t { 0 });

        return std::make_tuple (0, m.sounding, std::uint64_t { m.lastKey == key ? 0u : 1u }, m.releasedAt);
    };

    int best = managerChannel + 1;

    for (int channel = best + 1; channel <= lastMember; ++channel)
        if (rank (channel) < rank (best))
            best = channel;

    return { best, members[(size_t) best].notes[(size_t) key].pad };
}

void MpeChannels::take (int channel, int pad, int note)
{
    auto& m = members[(size_t) channel];
    const int key = keyOf (note);
    auto& sounding = m.notes[(size_t) key];

    if (sounding.pad == noPad)
        ++m.sounding;

    sounding = { pad, ++clock };
    m.lastKey = key;
}

void MpeChannels::release (int channel, int note)
{
    auto& m = members[(size_t) channel];
    auto& sounding = m.notes[(size_t) keyOf (note)];

    if (sounding.pad == noPad)
        return;

    sounding = {};

    if (--m.sounding == 0)
        m.releasedAt = ++clock;
}

void MpeChannels::releaseAll()
{
    for (int channel = managerChannel + 1; channel <= lastChannel; ++channel)
    {
        auto& m = members[(size_t) channel];
        m.notes.fill ({});

        if (m.sounding > 0)
        {
            m.sounding = 0;
            m.releasedAt = ++clock;
        }
    }
}

} // namespace padloom
