/*
 * Keeps a table of which pad holds each channel. next only reads that table and moves the rotation
 * on, so a choice counts as held once take records it.
 */
#include "parts/RotatingChannels.h"

#include <algorithm>

namespace padloom
{

RotatingChannels::RotatingChannels()
{
    releaseAll();
}

ChannelAllocator::Choice RotatingChannels::next (int channelCount, int)
{
    // A count outside 1..16 would divide by zero or run past the table.
    const int count = std::clamp (channelCount, 1, lastChannel);
    // With a count of 4, a last channel of 2 starts at 3, and 4 wraps to 1.
    const int first = lastHandedOut % count + 1;

    for (int step = 0; step < count; ++step)
    {
        const int candidate = (first - 1 + step) % count + 1;

        if (owner[(size_t) candidate] == noPad)
        {
            lastHandedOut = candidate;
            return { candidate, noPad };
        }
    }

    // Moving on here makes the next steal hit another channel.
    lastHandedOut = first;
    return { first, owner[(size_t) first] };
}

void RotatingChannels::take (int channel, int pad, int)
{
    owner[(size_t) channel] = pad;
}

void RotatingChannels::release (int channel, int)
{
    owner[(size_t) channel] = noPad;
}

void RotatingChannels::releaseAll()
{
    owner.fill (noPad);
}

} // namespace padloom
