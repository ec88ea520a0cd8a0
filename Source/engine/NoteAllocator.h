#pragma once

#include <array>
#include <bitset>

#include <juce_core/juce_core.h>

#include "engine/ChannelAllocator.h"
#include "engine/MidiIO.h"
#include "model/Settings.h"

namespace padloom
{

// The note a pad started and where it went; channel 0: the pad has no sounding note.
struct SoundingNote
{
    // Where the channel came from: the base channel, the per-note controller mode's rotation (the
    // note owns the channel), or the MPE zone (a member channel, which notes may share).
    enum class Source
    {
        base,
        owned,
        mpeMember
    };

    int note = 0;
    int channel = 0;
    Source source = Source::base;

    bool ownsChannel() const noexcept { return source != Source::base; }
};

/*
    Which notes sound for which pads, in the settings' poly/mono mode:

    - polyphonic: each pad sounds a note of its own;
    - mono legato: one note sounds, the pad's pressed last; its note sounds before the previous
      one stops;
    - mono retrigger: the same, but the previous note stops before the new one sounds.

    The mono modes keep the pads held, oldest first. When a held pad is released, the pad held last
    before it sounds again unless it already does, with the released pad's last reading as its
    velocity: before the released pad's note stops in legato, after it in retrigger. A mono note
    also stops the notes that began polyphonically before the mode changed.

    Every note that starts is recorded with the note and channel it went out on, and its note off
    comes from that record, whatever changed meanwhile (tables, channel, modes). In the per-note
    controller mode a note owns a channel from its channel allocator, in the MPE mode a member
    channel from the zone's; every other note goes out on the base channel and owns none. A pad
    that sounds does not start again, so it never sounds, or is held, twice. While new notes are
    refused (the exit pass) notes stop, but none starts.

    In a tuning from Scala files a note the keyboard mapping leaves unmapped does not sound. In
    the MPE mode a note goes out as the tuning's nearest 12-tone note, bent to its pitch.

    Every channel a note goes out on is marked as played, for good: a panic re-centres those
    channels, which a note of the MPE mode may have left bent.

    One thread at a time: the engine calls it under its lock.
*/
class NoteAllocator
{
public:
    // Told, as it happens, what a note's end means for the controller of its channel.
    struct Listener
    {
        virtual ~Listener() = default;
        // A note that owned its channel has stopped and given the channel back.
        virtual void ownedChannelFreed (int pad, int channel) = 0;
        // The note of pad has stopped so that a new note could take its channel.
        virtual void channelTaken (int pad) = 0;
        // An MPE note is about to start on a member channel, or to stop: the channel's per-note
        // state goes out before the note on or the note off; bend is where the tuning puts the note.
        virtual void memberNoteStarting (int pad, int channel, int bend) = 0;
        virtual void memberNoteStopping (int pad, int channel) = 0;
    };

    NoteAllocator (const Settings& settings, MidiIO& midi, ChannelAllocator& perNoteChannels, ChannelAllocator& mpeChannels, Listener& listener);

    // The fast velocity mode: a pad's first reading starts its note, with the velocity of its
    // level, and its return to 0 stops it; a pad that stays down changes no note. previous: the
    // pad's reading before this one.
    void reading (int pad, int previous, int value)
    {
        if (previous == 0 || value == 0)
            touchedOrLifted (pad, previous, value);
    }
    // A touch of velocity 1..127 starts the pad's note.
    void press (int pad, int velocity);
    // The touch has ended; lastReading: the pad's last reading, for a mono restart.
    void release (int pad, int lastReading);

    // Every recorded note stops, the held pads are forgotten and every channel is free.
    void stopAll();
    // Call it when the poly/mono mode changes.
    void clearHeldPads();
    void acceptNewNotes (bool accept) noexcept { acceptingNotes = accept; }

    const SoundingNote& noteOf (int pad) const noexcept { return notes[(size_t) pad]; }
    bool isSounding (int pad) const noexcept { return noteOf (pad).channel != 0; }
    // The pad whose note started last, 0 before any.
    int lastStartedPad() const noexcept { return lastPad; }
    const juce::Array<int>& heldPads() const noexcept { return held; }
    // Bit n: a note has gone out on channel n (1..16) since the allocator was made.
    const std::bitset<MidiIO::lastChannel + 1>& channelsPlayed() const noexcept { return played; }

private:
    void touchedOrLifted (int pad, int previous, int value);
    void start (int note, int pad, int velocity);
    void stop (int pad);
    void stopOtherNotes (int pad);
    void hold (int pad);
    void restartLastHeld (int velocity);

    SoundingNote::Source sourceInMode() const noexcept;
    ChannelAllocator& allocatorOf (SoundingNote::Source source) noexcept;

    const Settings& settings;
    MidiIO& midi;
    ChannelAllocator& perNoteChannels;
    ChannelAllocator& mpeChannels;
    Listener& listener;

    std::array<SoundingNote, NoteLayout::PadTable::size> notes {};
    juce::Array<int> held;
    std::bitset<MidiIO::lastChannel + 1> played;
    int lastPad = 0;
    bool acceptingNotes = true;
};

} // namespace padloom
