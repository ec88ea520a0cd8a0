#pragma once

namespace padloom
{

/*
    Where a note that owns its channel goes out: which MIDI channel a new note gets, and when a
    channel is free again. Each rule is a class of its own. The note allocator asks for a channel
    as such a note starts, hands it to the note with take, and gives it back with release as the
    note stops, whatever the settings are by then.

    A rule that finds no channel free names the pad whose note holds the one it gives; the note
    allocator stops that note, which releases the channel, before it takes it.

    A note here is the note number its note on carries on the channel: in a tuning played as MPE,
    the nearest 12-tone key, which two notes of the layout may share.

    Threads: an allocator keeps its state without a lock of its own; the note allocator calls it on
    the engine thread, or on the message thread's resets, always under the engine lock.
*/
class ChannelAllocator
{
public:
    static constexpr int noPad = -1;
    static constexpr int lastChannel = 16;

    struct Choice
    {
        int channel;   // 1..lastChannel
        int padToStop; // the pad whose note holds the channel, or noPad
    };

    virtual ~ChannelAllocator() = default;

    // The channel for the next note, which plays note, among channelCount channels of the rule;
    // a count outside the rule's range counts as the nearest end of it.
    virtual Choice next (int channelCount, int note) = 0;
    // The note of pad sounds on channel from now on.
    virtual void take (int channel, int pad, int note) = 0;
    // The note that went out on channel as note has stopped.
    virtual void release (int channel, int note) = 0;
    // Every note has stopped.
    virtual void releaseAll() = 0;
};

} // namespace padloom
