#pragma once

#include <array>

#include "parts/ChannelAllocator.h"

namespace padloom
{

/*
    The rotation: a note gets the first free channel after the one handed out last, counting round
    channels 1..channelCount. When every one of them is held, it gets the channel after the one
    handed out last, taken from the pad that holds it. A channel is free again when its note stops.

    Channels above a lowered count stay with their notes until those stop; the rotation goes on
    over the new count.
*/
class RotatingChannels : public ChannelAllocator
{
public:
    RotatingChannels();

    // Channels 1..channelCount, whatever the note.
    Choice next (int channelCount, int note) override;
    void take (int channel, int pad, int note) override;
    void release (int channel, int note) override;
    void releaseAll() override;

private:
    std::array<int, lastChannel + 1> owner; // the pad holding each channel 1..16, or noPad
    int lastHandedOut = 1;
};

} // namespace padloom
