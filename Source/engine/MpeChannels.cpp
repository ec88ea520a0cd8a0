#include "engine/MpeChannels.h"

#include <algorithm>
#include <tuple>

namespace padloom
{

MpeChannels::MpeChannels()
{
    releaseAll();
}

// The comparison reads as the rule: fewer sounding notes first, then the same last note, then the
// older release; the scan from the lowest channel keeps the lowest on a full tie.
ChannelAllocator::Choice MpeChannels::next (int memberCount, int note)
{
    const int lastMember = managerChannel + std::clamp (memberCount, 1, maxMembers);
    const auto rank = [this, note] (int channel)
    {
        const auto& m = members[(size_t) channel];
        return std::make_tuple (m.sounding, m.lastNote == note ? 0 : 1, m.releasedAt);
    };

    int best = managerChannel + 1;

    for (int channel = best + 1; channel <= lastMember; ++channel)
        if (rank (channel) < rank (best))
            best = channel;

    return { best, noPad };
}

void MpeChannels::take (int channel, int, int note)
{
    auto& m = members[(size_t) channel];
    ++m.sounding;
    m.lastNote = note;
}

void MpeChannels::release (int channel)
{
    auto& m = members[(size_t) channel];

    if (m.sounding > 0 && --m.sounding == 0)
        m.releasedAt = ++clock;
}

void MpeChannels::releaseAll()
{
    for (int channel = managerChannel + 1; channel <= lastChannel; ++channel)
    {
        auto& m = members[(size_t) channel];

        if (m.sounding > 0)
        {
            m.sounding = 0;
            m.releasedAt = ++clock;
        }
    }
}

} // namespace padloom
