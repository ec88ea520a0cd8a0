#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "engine/ChannelAllocator.h"

namespace padloom
{

/*
    The member channels of an MPE lower zone: the manager is channel 1, the members are channels
    2 upward. A new note goes to the member with the fewest sounding notes; among those, to one
    whose last note was the same note number, else to the one released longest ago (a member that
    never sounded counts as released before any other, the lowest channel first). With more notes
    than members a new note shares the member with the fewest, so no note is ever stopped to make
    room.

    The count is the zone's number of members; a count outside 1..maxMembers counts as the nearest.
    Members above a lowered count keep their notes until those stop.
*/
class MpeChannels : public ChannelAllocator
{
public:
    static constexpr int managerChannel = 1;
    static constexpr int maxMembers = lastChannel - 1;

    MpeChannels();

    Choice next (int memberCount, int note) override;
    void take (int channel, int pad, int note) override;
    void release (int channel) override;
    void releaseAll() override;

    // Notes sounding on a channel now.
    int soundingOn (int channel) const noexcept     { return members[(std::size_t) channel].sounding; }

private:
    struct Member
    {
        int sounding = 0;
        int lastNote = -1;
        std::uint64_t releasedAt = 0;   // the clock when its last note stopped; 0 never sounded
    };

    std::array<Member, lastChannel + 1> members {};
    std::uint64_t clock = 0;
};

} // namespace padloom
