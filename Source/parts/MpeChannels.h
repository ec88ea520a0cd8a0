#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "parts/ChannelAllocator.h"

namespace padloom
{

/*
    The member channels of an MPE lower zone: the manager is channel 1, the members are channels
    2 upward. A member never sounds one key twice at once: a synthesiser ends both notes at the
    first note off, and the second note's reset of the channel (bend, timbre, pressure) detunes and
    silences the first. A new note goes to

    1. a member that does not sound its key now, whatever the other members' loads;
    2. among those, the member with the fewest sounding notes;
    3. then one whose last note was the same key;
    4. then the one released longest ago (a member that never sounded counts as released before
       any other), the lowest channel first.

    So with more notes than members a new note shares the member with the fewest that lacks its
    key, and no note is stopped to make room, unless every member sounds the key. Then the member
    with the fewest notes, on a tie the one whose note of that key started first, is given to the
    new note, and that old note is named to stop first: the key sounds once on the channel and each
    note on has a note off of its own, as when a synthesiser out of voices lets its oldest go. The
    pad of the stopped note stays silent until it is touched again.

    A key is the note number the note on carries (see ChannelAllocator): in a tuning, the nearest
    12-tone key, not the layout's note; like every data byte it keeps its low 7 bits.

    The count is the zone's number of members; a count outside 1..maxMembers counts as the nearest.
    Members above a lowered count keep their notes until those stop.

    One thread at a time: the note allocator calls it under the engine lock.
*/
class MpeChannels : public ChannelAllocator
{
public:
    static constexpr int managerChannel = 1;
    static constexpr int maxMembers = lastChannel - 1;

    MpeChannels();

    Choice next (int memberCount, int note) override;
    void take (int channel, int pad, int note) override;
    // A note that does not sound on channel changes nothing.
    void release (int channel, int note) override;
    void releaseAll() override;

    // Notes sounding on a channel now.
    int soundingOn (int channel) const noexcept { return members[(std::size_t) channel].sounding; }

private:
    static constexpr int keys = 128;

    struct KeyNote
    {
        int pad = noPad;             // the pad whose note sounds the key on the member, or noPad
        std::uint64_t startedAt = 0; // the clock when it started
    };

    struct Member
    {
        int sounding = 0;
        int lastKey = -1;
        std::uint64_t releasedAt = 0; // the clock when its last note stopped; 0 never sounded
        std::array<KeyNote, keys> notes {};
    };

    static int keyOf (int note) noexcept { return note & (keys - 1); }

    std::array<Member, lastChannel + 1> members {};
    std::uint64_t clock = 0;
};

} // namespace padloom
