#include "parts/TuningOut.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace padloom
{

namespace
{
    constexpr int bendCentre = 8192;
    constexpr int fractionSteps = 16384;
    constexpr int tuningProgramChange = 3, tuningBankSelect = 4; // registered parameters

    // A pitch is a semitone and its fraction counted as one number: below note 0 it is 00 00 00,
    // and at the top it stops one step short of 7F 7F 7F, which means "no change". Clamped after
    // rounding, as a pitch a hair below note 128 rounds up to that step.
    constexpr long highestPitch = 128L * fractionSteps - 2;

    void appendPitch (std::vector<juce::uint8>& bytes, double twelveToneNumber)
    {
        const long pitch = std::clamp (std::lround (std::clamp (twelveToneNumber, 0.0, 128.0) * fractionSteps), 0L, highestPitch);
        const long fraction = pitch % fractionSteps;

        bytes.push_back ((juce::uint8) (pitch / fractionSteps));
        bytes.push_back ((juce::uint8) (fraction >> 7));
        bytes.push_back ((juce::uint8) (fraction & 0x7f));
    }

    void sendMessage (MidiSink& midi, const std::vector<int>& notes, const Tuning& tuning)
    {
        // Universal real-time, every device, MIDI tuning, single note change, the program.
        std::vector<juce::uint8> bytes { 0x7f, 0x7f, 0x08, 0x02, (juce::uint8) TuningOut::tuningProgram, (juce::uint8) notes.size() };

        for (const int note : notes)
        {
            bytes.push_back ((juce::uint8) note);
            appendPitch (bytes, tuning.twelveToneNumber (note));
        }

        midi.sendMainSysEx (bytes.data(), (int) bytes.size());
    }
}

// The bank first: a synthesiser takes the program from the bank it holds when the program comes.
void TuningOut::selectTuningProgram (MidiSink& midi, int channel)
{
    midi.sendMainRpn (channel, tuningBankSelect, tuningBank);
    midi.sendMainRpn (channel, tuningProgramChange, tuningProgram);
}

void TuningOut::sendSingleNoteTuning (MidiSink& midi, const Tuning& tuning)
{
    std::vector<int> notes;

    for (int note = 0; note < Tuning::notes; ++note)
    {
        if (! tuning.isMapped (note))
            continue;

        notes.push_back (note);

        if ((int) notes.size() == notesPerMessage)
        {
            sendMessage (midi, notes, tuning);
            notes.clear();
        }
    }

    if (! notes.empty())
        sendMessage (midi, notes, tuning);
}

std::optional<TuningOut::BentNote> TuningOut::bendFor (const Tuning& tuning, int note, int bendRangeSemitones)
{
    if (tuning.isStandard())
        return BentNote { note, bendCentre };

    if (! tuning.isMapped (note))
        return {};

    const double number = tuning.twelveToneNumber (note);
    const int nearest = std::clamp ((int) std::lround (number), 0, 127);

    if (bendRangeSemitones <= 0)
        return BentNote { nearest, bendCentre };

    const long bend = bendCentre + std::lround ((number - nearest) / bendRangeSemitones * bendCentre);
    return BentNote { nearest, (int) std::clamp (bend, 0L, 16383L) };
}

} // namespace padloom
