#include "engine/MpeZone.h"

namespace padloom
{

namespace
{
    constexpr int rpnMsb = 101, rpnLsb = 100, dataEntry = 6, rpnNull = 127;

    void setRpn (MidiIO& midi, int channel, int rpn, int value)
    {
        midi.sendMainController (channel, rpnMsb, 0);
        midi.sendMainController (channel, rpnLsb, rpn);
        midi.sendMainController (channel, dataEntry, value);
        midi.sendMainController (channel, rpnMsb, rpnNull);
        midi.sendMainController (channel, rpnLsb, rpnNull);
    }

    constexpr int pitchBendSensitivity = 0;
    constexpr int mpeConfiguration = 6;
}

void MpeZone::configure (MidiIO& midi, int memberChannels, int memberBendRange)
{
    setRpn (midi, managerChannel, mpeConfiguration, memberChannels);
    setRpn (midi, managerChannel, pitchBendSensitivity, standardBendRange);

    for (int member = 1; member <= memberChannels; ++member)
        setRpn (midi, managerChannel + member, pitchBendSensitivity, memberBendRange);
}

// Every channel that can be a member, not only the last configuration's: a count lowered while
// the zone played leaves the channels above it as their last notes bent them.
void MpeZone::end (MidiIO& midi)
{
    setRpn (midi, managerChannel, mpeConfiguration, 0);

    for (int channel = managerChannel; channel <= managerChannel + MpeChannels::maxMembers; ++channel)
    {
        midi.sendPitchBend (channel, bendCentre);
        setRpn (midi, channel, pitchBendSensitivity, standardBendRange);
    }
}

void MpeZone::resetMember (MidiIO& midi, int channel, int bend)
{
    midi.sendPitchBend (channel, bend);
    midi.sendMainController (channel, timbreController, timbreAtRest);
    midi.sendMainChannelPressure (channel, 0);
}

} // namespace padloom
