#pragma once

#include <array>

#include "parts/MidiSink.h"
#include "parts/PadMove.h"
#include "parts/PlayingSettings.h"

namespace padloom
{

/*
    The pads' pressure as MIDI expression, in the settings' expression mode:

    - poly aftertouch: to the note the pad sounds, on the channel it went out on (a transposition
      or a change of channel since then does not move it); a pad without a note sends nothing;
    - one controller, on the base channel: polyphonic, it follows the largest reading of all pads;
      in a mono mode, the reading of the pad whose note started last;
    - a controller per note: on the channel the pad's note owns; a pad without one sends nothing;
    - MPE: channel pressure (7-bit, whatever the pad controller) on the member channel of the pad's
      MPE note, on the main port; before the note on its channel is reset (MpeZone::resetMember),
      and before the note off its pressure goes to 0;
    - off: nothing.

    A level is the active curve's at the reading, 0..1, sent as 0..127. A controller goes out as
    the settings' pad controller says: channel pressure, a 7-bit controller, or a 14-bit pair (the
    coarse value on the controller, then the fine one on controller + 32), on the expression route
    (the port the settings send expression to). Poly aftertouch always goes to the main port.

    Thinning: a pad's level goes out only when it is at least the threshold away from the last
    value sent for that pad. The polyphonic one-controller mode keeps what it sends in pad 0's slot
    whichever pad moved, so pad 0 thins against it and the other pads against their own slots.

    Controllers at rest: a channel whose controller went out away from the curve's level at 0 is
    known as such, by channel. Once no pad is touched, every one of them goes back to rest, and the
    next touch is measured from rest. A channel that a note owned goes back to rest as the note
    stops, in the per-note mode or when its controller is away from rest.

    The largest reading is kept as the readings arrive, with the number of pads at it; the pads are
    scanned again only when the last of those falls below it.

    One thread at a time: the engine calls it under its lock.
*/
class PadExpression : public NoteChannelListener
{
public:
    PadExpression (const PlayingSettings& settings, MidiSink& midi);

    // What a pad's new reading changes, for the notes to decide on.
    PadMove moveOf (int pad, int value) const noexcept { return { pad, readings[(size_t) pad], value }; }
    // The level of the move's reading goes out to the note it says the pad sounds; the reading is
    // stored.
    void padMoved (const PadMove& move);

    int reading (int pad) const noexcept { return readings[(size_t) pad]; }
    int maximum() const noexcept { return largest.value; }

    void returnControllersToRest();
    // Lets every pad's next level go out, however close to the last one it is.
    void resendLevels();
    // Every controller back to rest and every reading forgotten, as when the controller goes away.
    void silence();

    void ownedChannelFreed (int pad, int channel) override;
    void channelTaken (int pad) override;
    void memberNoteStarting (int pad, int channel, int bend) override;
    void memberNoteStopping (int pad, int channel) override;

private:
    // The largest pad reading and how many pads read it.
    struct PadMaximum
    {
        int value = 0;
        int count = PlayingSettings::padSlots;
    };

    PadMaximum maximumWith (int pad, int value) const noexcept;
    void send (const PadMove& move, float level, int maximum);
    void sendController (int pad, int value, int channel);
    int sendLevel (int channel, float level);

    const PlayingSettings& settings;
    MidiSink& midi;

    std::array<int, PlayingSettings::padSlots> readings {};
    std::array<int, PlayingSettings::padSlots> lastSent {};
    std::array<bool, MidiSink::lastChannel + 1> controllerAwayFromRest {}; // by channel 1..16
    PadMaximum largest;                                                    // of readings, kept as each reading is stored
};

} // namespace padloom
