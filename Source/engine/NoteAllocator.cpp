#include "engine/NoteAllocator.h"

#include <utility>

namespace padloom
{

namespace
{
    using PolyMono = Settings::PolyMono;
}

NoteAllocator::NoteAllocator (const Settings& settingsToUse, MidiIO& midiToUse, ChannelAllocator& channelsToUse, Listener& listenerToTell)
    : settings (settingsToUse), midi (midiToUse), channels (channelsToUse), listener (listenerToTell)
{
}

// A pad whose reading was cleared while its note sounds still stops it when it lifts.
void NoteAllocator::touchedOrLifted (int pad, int previous, int value)
{
    if (value != 0)
        press (pad, (int) (1.0f + 126.0f * settings.activeLevel (value)));
    else if (previous != 0 || isSounding (pad))
        release (pad, previous);
}

void NoteAllocator::press (int pad, int velocity)
{
    if (! acceptingNotes || isSounding (pad))
        return;

    const int note = settings.activeNote (pad);

    switch (settings.polyMono.load())
    {
        case PolyMono::polyphonic:
            start (note, pad, velocity);
            break;

        case PolyMono::monoLegato:
            start (note, pad, velocity);
            stopOtherNotes (pad);
            hold (pad);
            break;

        case PolyMono::monoRetrigger:
            stopOtherNotes (pad);
            start (note, pad, velocity);
            hold (pad);
            break;
    }

    lastPad = pad;
}

void NoteAllocator::release (int pad, int lastReading)
{
    switch (settings.polyMono.load())
    {
        case PolyMono::polyphonic:
            stop (pad);
            break;

        case PolyMono::monoLegato:
            held.removeFirstMatchingValue (pad);
            restartLastHeld (lastReading);
            stop (pad);
            break;

        case PolyMono::monoRetrigger:
            stop (pad);
            held.removeFirstMatchingValue (pad);
            restartLastHeld (lastReading);
            break;
    }
}

void NoteAllocator::stopAll()
{
    for (int pad = 0; pad < (int) notes.size(); ++pad)
        stop (pad);

    held.clear();
    channels.releaseAll();
}

void NoteAllocator::clearHeldPads()
{
    held.clear();
}

// In the per-note controller mode the note takes a channel of its own from the channel allocator,
// whatever the base channel is.
void NoteAllocator::start (int note, int pad, int velocity)
{
    auto& record = notes[(size_t) pad];

    if (settings.expressionMode.load() != Settings::ExpressionMode::controllerPerNote)
    {
        record = { note, settings.channel, false };
        midi.sendNoteOn (record.channel, note, velocity);
        return;
    }

    const auto [channel, padToStop] = channels.next (settings.numMultiChannels, note);

    // A pad whose channel is taken stays held without a note until it is pressed again.
    if (padToStop != ChannelAllocator::noPad)
    {
        stop (padToStop);
        listener.channelTaken (padToStop);
    }

    midi.sendNoteOn (channel, note, velocity);
    record = { note, channel, true };
    channels.take (channel, pad, note);
}

// The note stops as it was started, and gives back the channel it owned.
void NoteAllocator::stop (int pad)
{
    const auto record = std::exchange (notes[(size_t) pad], {});

    if (record.channel == 0)
        return;

    midi.sendNoteOff (record.channel, record.note, 0);

    if (! record.ownsChannel)
        return;

    channels.release (record.channel);
    listener.ownedChannelFreed (pad, record.channel);
}

void NoteAllocator::stopOtherNotes (int pad)
{
    for (int other = 0; other < (int) notes.size(); ++other)
        if (other != pad)
            stop (other);
}

void NoteAllocator::hold (int pad)
{
    held.removeAllInstancesOf (pad);
    held.add (pad);
}

void NoteAllocator::restartLastHeld (int velocity)
{
    if (held.isEmpty() || ! acceptingNotes)
        return;

    const int pad = held.getLast();

    if (isSounding (pad))
        return;

    start (settings.activeNote (pad), pad, velocity);
    lastPad = pad;
}

} // namespace padloom
