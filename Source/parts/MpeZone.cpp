#include "parts/MpeZone.h"

namespace padloom
{

namespace
{
    constexpr int pitchBendSensitivity = 0;
    constexpr int mpeConfiguration = 6;
}

void MpeZone::configure (MidiSink& midi, int memberChannels, int memberBendRange)
{
    midi.sendMainRpn (managerChannel, mpeConfiguration, memberChannels);
    midi.sendMainRpn (managerChannel, pitchBendSensitivity, standardBendRange);

    for (int member = 1; member <= memberChannels; ++member)
        midi.sendMainRpn (managerChannel + member, pitchBendSensitivity, memberBendRange);
}

// Every channel that can be a member, not only the last configuration's: a count lowered while
// the zone played leaves the channels above it as their last notes bent them.
void MpeZone::end (MidiSink& midi)
{
    midi.sendMainRpn (managerChannel, mpeConfiguration, 0);

    for (int channel = managerChannel; channel <= managerChannel + MpeChannels::maxMembers; ++channel)
    {
        midi.sendPitchBend (channel, bendCentre);
        midi.sendMainRpn (channel, pitchBendSensitivity, standardBendRange);
    }
}

void MpeZone::resetMember (MidiSink& midi, int channel, int bend)
{
    midi.sendPitchBend (channel, bend);
    midi.sendMainController (channel, timbreController, timbreAtRest);
    midi.sendMainChannelPressure (channel, 0);
}

} // namespace padloom
