#pragma once

#include <optional>

#include "parts/MidiSink.h"
#include "model/Tuning.h"

namespace padloom
{

/*
    How a tuning reaches a synthesiser, in the two ways synthesisers take one:

    - MIDI Tuning Standard, real-time single note tuning change (F0 7F 7F 08 02 ...): the frequency
      of every mapped note as the 12-tone note at or below it and the fraction of a semitone above,
      in units of 100/16384 cent, written to tuning program 0. It retunes the synthesiser's keys;
      the notes then go out as the layout has them. Some synthesisers (FluidSynth, and Qsynth
      with it) play a tuning program only on the channels that selected it (RPN 4, tuning bank
      select, and RPN 3, tuning program change), so each channel the notes go out on is told to
      select it first; a synthesiser that retunes every channel plays the same with or without.
    - per-note pitch bend (MPE): each note goes out as the nearest 12-tone note with a bend, sent
      before its note on, that makes up the difference within the member channels' bend range.
*/
namespace TuningOut
{
    // At most this many notes to a message, so that no message outgrows what a small synthesiser
    // buffers (4 bytes a note).
    constexpr int notesPerMessage = 64;

    // The tuning program the single note tuning changes write, and its bank (the messages carry
    // no bank: a synthesiser's first).
    constexpr int tuningBank = 0;
    constexpr int tuningProgram = 0;

    // Has the synthesiser play tuning program tuningProgram of tuningBank on channel (1..16): the
    // bank (RPN 4), then the program (RPN 3), each closed by the null RPN, on the main port.
    void selectTuningProgram (MidiSink& midi, int channel);

    // Every mapped note's frequency, on the main port, in messages of up to notesPerMessage
    // notes; a frequency beyond MIDI's range is held at its nearest end.
    void sendSingleNoteTuning (MidiSink& midi, const Tuning& tuning);

    struct BentNote
    {
        int note; // what the note on names
        int bend; // 0..16383, 8192 the centre
    };

    // The note on and the bend for a note of the tuning; nothing for an unmapped note. In the
    // built-in tuning, the note itself with the bend centred. A difference beyond the bend range
    // bends as far as the range goes.
    std::optional<BentNote> bendFor (const Tuning& tuning, int note, int bendRangeSemitones);
}

} // namespace padloom
