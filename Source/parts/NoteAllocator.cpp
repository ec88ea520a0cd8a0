/*
 * Turns pad readings, presses and releases into note ons and note offs. The mode decides only the
 * order in which press and release call start, stop and the held list; those two alone send notes
 * and write the record of each pad, where channel 0 means silent. For a note with a channel of its
 * own, start asks an allocator and stop gives the channel back, and the listener hears of both.
 */
#include "parts/NoteAllocator.h"

#include <algorithm>
#include <utility>

#include "parts/TuningOut.h"

namespace padloom
{

namespace
{
    using Source = SoundingNote::Source;

    // Removing one entry is enough, since hold keeps each pad in the list once. A pad that is not
    // there, as after clearHeldPads, changes nothing.
    void removeFirst (std::vector<int>& pads, int pad)
    {
        if (const auto found = std::find (pads.begin(), pads.end(), pad); found != pads.end())
            pads.erase (found);
    }
}

NoteAllocator::NoteAllocator (const PlayingSettings& settingsToUse, MidiSink& midiToUse, ChannelAllocator& perNoteChannelsToUse,
                              ChannelAllocator& mpeChannelsToUse, NoteChannelListener& listenerToTell)
    : settings (settingsToUse), midi (midiToUse), perNoteChannels (perNoteChannelsToUse), mpeChannels (mpeChannelsToUse), listener (listenerToTell)
{
    held.reserve (notes.size());
}

// A pad whose reading was cleared while its note sounds still stops it when it lifts.
void NoteAllocator::touchedOrLifted (int pad, int previous, int value)
{
    // Levels from 0 to 1 give velocities 1 to 127, the fraction dropped: 0.5 gives 64. The 1
    // matters, because a note on with velocity 0 counts as a note off.
    if (value != 0)
        press (pad, (int) (1.0f + 126.0f * settings.levelAt (value)));
    else if (previous != 0 || isSounding (pad))
        release (pad, previous);
}

void NoteAllocator::press (int pad, int velocity)
{
    if (! acceptingNotes || isSounding (pad))
        return;

    const int note = settings.noteOf (pad);

    switch (settings.polyMono())
    {
        case PolyMono::polyphonic: start (note, pad, velocity); break;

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
    switch (settings.polyMono())
    {
        case PolyMono::polyphonic: stop (pad); break;

        case PolyMono::monoLegato:
            // The pad leaves the list first, or restartLastHeld would find it there, still
            // sounding, and start nothing. With 3, 5 and 9 held, lifting 9 starts 5 and then stops
            // 9; lifting 3 instead starts nothing, as 9 already sounds.
            removeFirst (held, pad);
            restartLastHeld (lastReading);
            stop (pad);
            break;

        case PolyMono::monoRetrigger:
            stop (pad);
            removeFirst (held, pad);
            restartLastHeld (lastReading);
            break;
    }
}

void NoteAllocator::stopAll()
{
    for (int pad = 0; pad < (int) notes.size(); ++pad)
        stop (pad);

    held.clear();
    // Both allocators are cleared, since notes begun before a mode change may own channels in
    // either.
    perNoteChannels.releaseAll();
    mpeChannels.releaseAll();
}

void NoteAllocator::clearHeldPads()
{
    held.clear();
}

// In the per-note controller and MPE modes the note takes a channel from the mode's allocator,
// whatever the base channel is.
void NoteAllocator::start (int layoutNote, int pad, int velocity)
{
    auto& record = notes[(size_t) pad];
    const auto source = sourceInMode();
    const auto bent = TuningOut::bendFor (settings.tuning(), layoutNote, settings.mpeBendRange());

    // Leaving before an allocator is asked means that a note without a pitch takes no channel and
    // stops no other note.
    if (! bent)
        return;

    // Outside the MPE mode the synthesiser holds the tuning; the layout's note goes out.
    const int note = source == Source::mpeMember ? bent->note : layoutNote;

    if (source == Source::base)
    {
        record = { note, settings.baseChannel(), source };
        played.set ((size_t) record.channel);
        midi.sendNoteOn (record.channel, note, velocity);
        return;
    }

    auto& allocator = allocatorOf (source);
    const int count = source == Source::mpeMember ? settings.mpeMemberChannels() : settings.perNoteChannels();
    // next only chooses the channel; take, at the end, marks it as used. The stop in between must
    // come before take: it releases the same key on the same channel and would wipe out the new
    // note's entry.
    const auto [channel, padToStop] = allocator.next (count, note);

    // A pad whose channel is taken stays held without a note until it is pressed again.
    if (padToStop != ChannelAllocator::noPad)
    {
        stop (padToStop);
        listener.channelTaken (padToStop);
    }

    // The listener gets the bend before the note on, so the channel can be prepared before the
    // note sounds.
    if (source == Source::mpeMember)
        listener.memberNoteStarting (pad, channel, bent->bend);

    played.set ((size_t) channel);
    midi.sendNoteOn (channel, note, velocity);
    record = { note, channel, source };
    allocator.take (channel, pad, note);
}

// The note stops as it was started, and gives back the channel it owned.
void NoteAllocator::stop (int pad)
{
    // Emptying the record first makes a second stop of the pad do nothing, and the listener calls
    // below already find it silent.
    const auto record = std::exchange (notes[(size_t) pad], {});

    if (record.channel == 0)
        return;

    if (record.source == Source::mpeMember)
        listener.memberNoteStopping (pad, record.channel);

    midi.sendNoteOff (record.channel, record.note, 0);

    if (! record.ownsChannel())
        return;

    // The record's source picks the allocator, not the present mode, so an MPE note stopped after
    // a mode change still frees its member channel.
    allocatorOf (record.source).release (record.channel, record.note);
    listener.ownedChannelFreed (pad, record.channel);
}

SoundingNote::Source NoteAllocator::sourceInMode() const noexcept
{
    switch (settings.expressionMode())
    {
        case ExpressionMode::controllerPerNote: return Source::owned;
        case ExpressionMode::mpe: return Source::mpeMember;
        case ExpressionMode::polyAftertouch:
        case ExpressionMode::oneController:
        case ExpressionMode::expressionOff: break;
    }

    return Source::base;
}

// Meant for notes that own a channel: a base source would get perNoteChannels, so start returns
// before asking for one.
ChannelAllocator& NoteAllocator::allocatorOf (Source source) noexcept
{
    return source == Source::mpeMember ? mpeChannels : perNoteChannels;
}

void NoteAllocator::stopOtherNotes (int pad)
{
    // The scan covers the records rather than the held list, because polyphonic notes are not in
    // that list.
    for (int other = 0; other < (int) notes.size(); ++other)
        if (other != pad)
            stop (other);
}

void NoteAllocator::hold (int pad)
{
    // A pad already in the list moves to its end: 3, 5 becomes 5, 3 when 3 is held again. Without
    // duplicates the list stays within its reserved size.
    held.erase (std::remove (held.begin(), held.end(), pad), held.end());
    held.push_back (pad);
}

void NoteAllocator::restartLastHeld (int velocity)
{
    if (held.empty() || ! acceptingNotes)
        return;

    const int pad = held.back();

    // start does not check this itself: it would overwrite the record of the sounding note, which
    // would then get no note off.
    if (isSounding (pad))
        return;

    start (settings.noteOf (pad), pad, velocity);
    lastPad = pad;
}

} // namespace padloom
