#pragma once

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

// One pad's new reading on its way through a pass: the notes decide on it and write in what the
// pad sounds; the expression sends the reading's level there.
struct PadMove
{
    int pad = 0;
    int previous = 0; // the pad's reading before this one
    int value = 0;
    SoundingNote note {}; // what the pad sounds once the notes have seen the reading
    int leadPad = 0;      // the pad whose note started last (0 before any), which a mono mode follows
};

// Told by the notes, as it happens, what a note's start or end means for the expression of its
// channel.
struct NoteChannelListener
{
    virtual ~NoteChannelListener() = default;
    // A note that owned its channel has stopped and given the channel back.
    virtual void ownedChannelFreed (int pad, int channel) = 0;
    // The note of pad has stopped so that a new note could take its channel.
    virtual void channelTaken (int pad) = 0;
    // An MPE note is about to start on a member channel, or to stop: the channel's per-note
    // state goes out before the note on or the note off; bend is where the tuning puts the note.
    virtual void memberNoteStarting (int pad, int channel, int bend) = 0;
    virtual void memberNoteStopping (int pad, int channel) = 0;
};

} // namespace padloom
