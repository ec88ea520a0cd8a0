#pragma once

#include "parts/MidiSink.h"
#include "parts/MpeChannels.h"

namespace padloom
{

/*
    An MPE lower zone as a synthesiser is told of it (MPE v1.1): channel 1 is the manager, the
    member channels follow it. Every message here goes to the main port, from whichever thread holds
    the engine lock.

    The configuration is the MPE Configuration Message on the manager (RPN 6, its data the number
    of members), then the pitch-bend range (RPN 0) of the manager, 2 semitones, and of every
    member, each RPN closed by the null RPN so that a later data entry changes nothing.

    The end of the zone is the configuration message with no members. A synthesiser keeps each
    channel's bend and bend range as the zone left them, and a note played there afterwards, in
    another mode, would sound out of tune; so the manager and every channel that can be a member
    are then given back as a synthesiser expects a channel outside MPE: pitch bend centred, a
    range of 2 semitones.
*/
namespace MpeZone
{
    constexpr int managerChannel = MpeChannels::managerChannel;
    // The bend range of the manager, and of every channel outside a zone.
    constexpr int standardBendRange = 2;
    constexpr int bendCentre = 8192;
    constexpr int timbreController = 74;
    constexpr int timbreAtRest = 64;

    // memberChannels: 1..MpeChannels::maxMembers.
    void configure (MidiSink& midi, int memberChannels, int memberBendRange);
    void end (MidiSink& midi);

    // A member channel as a new note must find it: pitch bend centred (or where the note's tuning
    // puts it), timbre at rest, no pressure.
    void resetMember (MidiSink& midi, int channel, int bend = bendCentre);
}

} // namespace padloom
