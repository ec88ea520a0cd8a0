#pragma once

#include "engine/MidiIO.h"
#include "engine/MpeChannels.h"

namespace padloom
{

/*
    An MPE lower zone as a synthesiser is told of it (MPE v1.1): channel 1 is the manager, the
    member channels follow it. Every message here goes to the main port.

    The configuration is the MPE Configuration Message on the manager (RPN 6, its data the number
    of members; 0 ends the zone), then the pitch-bend range (RPN 0) of the manager, 2 semitones, and
    of every member, each RPN closed by the null RPN so that a later data entry changes nothing.
*/
namespace MpeZone
{
    constexpr int managerChannel = MpeChannels::managerChannel;
    constexpr int managerBendRange = 2;
    constexpr int bendCentre = 8192;
    constexpr int timbreController = 74;
    constexpr int timbreAtRest = 64;

    void configure (MidiIO& midi, int memberChannels, int memberBendRange);

    // A member channel as a new note must find it: pitch bend centred (or where the note's tuning
    // puts it), timbre at rest, no pressure.
    void resetMember (MidiIO& midi, int channel, int bend = bendCentre);
}

} // namespace padloom
