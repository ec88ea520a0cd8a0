#pragma once

#include "model/NoteLayout.h"
#include "model/PlayModes.h"
#include "model/Tuning.h"

namespace padloom
{

/*
    What the notes and the expression read of the settings. Each value is read afresh at each use,
    as it is at that moment: the message thread may change any of them between two reads. The run
    reads the settings model through it (LiveSettings); a test gives plain values.

    On whichever thread plays the notes and the expression.
*/
class PlayingSettings
{
public:
    // Pads 0..47, and the two spare entries every pad table has.
    static constexpr int padSlots = NoteLayout::PadTable::size;

    virtual ~PlayingSettings() = default;

    // The note of a pad in the active layout.
    virtual int noteOf (int pad) const noexcept = 0;
    // The active curve's level for a pad reading, 0..1.
    virtual float levelAt (int reading) const noexcept = 0;
    virtual const Tuning& tuning() const noexcept = 0;
    // The member channels' pitch-bend range in the MPE mode, 0..96 semitones.
    virtual int mpeBendRange() const noexcept = 0;

    virtual PolyMono polyMono() const noexcept = 0;
    virtual ExpressionMode expressionMode() const noexcept = 0;
    // The base channel, 1..16.
    virtual int baseChannel() const noexcept = 0;
    // How many channels the per-note controller mode rotates over, 2..16.
    virtual int perNoteChannels() const noexcept = 0;
    // The MPE zone's member channels, 1..15.
    virtual int mpeMemberChannels() const noexcept = 0;

    // How far, in steps of 0..127, a pad's level must move before it goes out again.
    virtual float thinning() const noexcept = 0;
    // A controller number, or channelPressureController.
    virtual int padController() const noexcept = 0;
    // A controller goes out as a 14-bit pair.
    virtual bool highResolution() const noexcept = 0;
};

} // namespace padloom
