#pragma once

#include <array>
#include <bitset>
#include <vector>

#include "parts/ChannelAllocator.h"
#include "parts/MidiSink.h"
#include "parts/PadMove.h"
#include "parts/PlayingSettings.h"

namespace padloom
{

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
    NoteAllocator (const PlayingSettings& settings, MidiSink& midi, ChannelAllocator& perNoteChannels, ChannelAllocator& mpeChannels,
                   NoteChannelListener& listener);

    // The fast velocity mode: a pad's first reading starts its note, with the velocity of its
    // level, and its return to 0 stops it; a pad that stays down changes no note. Returns the
    // move with what the pad sounds then.
    PadMove reading (const PadMove& move)
    {
        if (move.previous == 0 || move.value == 0)
            touchedOrLifted (move.pad, move.previous, move.value);

        return sounding (move);
    }
    // The move with what its pad sounds and the pad whose note started last written in.
    PadMove sounding (PadMove move) const noexcept
    {
        move.note = noteOf (move.pad);
        move.leadPad = lastPad;
        return move;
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
    const std::vector<int>& heldPads() const noexcept { return held; }
    // Bit n: a note has gone out on channel n (1..16) since the allocator was made.
    const std::bitset<MidiSink::lastChannel + 1>& channelsPlayed() const noexcept { return played; }

private:
    void touchedOrLifted (int pad, int previous, int value);
    void start (int note, int pad, int velocity);
    void stop (int pad);
    void stopOtherNotes (int pad);
    void hold (int pad);
    void restartLastHeld (int velocity);

    SoundingNote::Source sourceInMode() const noexcept;
    ChannelAllocator& allocatorOf (SoundingNote::Source source) noexcept;

    const PlayingSettings& settings;
    MidiSink& midi;
    ChannelAllocator& perNoteChannels;
    ChannelAllocator& mpeChannels;
    NoteChannelListener& listener;

    std::array<SoundingNote, PlayingSettings::padSlots> notes {};
    std::vector<int> held; // reserved for every pad: holding one never allocates
    std::bitset<MidiSink::lastChannel + 1> played;
    int lastPad = 0;
    bool acceptingNotes = true;
};

} // namespace padloom
