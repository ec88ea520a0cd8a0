#pragma once

#include "parts/ChannelAllocator.h"

namespace padloom
{

// A channel allocator's rule played step by step, as the note allocator plays it: a note asks for
// a channel, the note named to stop gives its channel back first, and the new note takes it.
struct ChannelStep
{
    enum Kind
    {
        start,
        stop,
        stopAll,
        setCount
    } kind;
    int value;                               // what starts (a pad, or a note), the channel whose note stops, the count
    int channel = 0;                         // start: the channel it gets
    int padToStop = ChannelAllocator::noPad; // start: the pad whose note it takes the channel from
};

inline ChannelStep starts (int value, int channel, int padToStop = ChannelAllocator::noPad)
{
    return { ChannelStep::start, value, channel, padToStop };
}
inline ChannelStep stops (int channel)
{
    return { ChannelStep::stop, channel };
}
inline ChannelStep everyNoteStops()
{
    return { ChannelStep::stopAll, 0 };
}
inline ChannelStep countBecomes (int count)
{
    return { ChannelStep::setCount, count };
}

} // namespace padloom
