#include "run/Performance.h"

#include <algorithm>
#include <stdexcept>

#include "base/Log.h"
#include "parts/MpeZone.h"
#include "parts/TuningOut.h"

namespace padloom
{

namespace
{
    constexpr int sliderUntouched = 4096;
    constexpr int portamentoController = 5;
}

Performance::Performance (Settings& settingsToPlay, MidiIO& portsToPlayOn) : settings (settingsToPlay), midiIO (portsToPlayOn) {}

//==================================================================================================
void Performance::padMoved (int pad, int value)
{
    const auto move = expression.moveOf (pad, value);
    expression.padMoved (settings.fastVelocity ? notes.reading (move) : notes.sounding (move));
}

void Performance::padVelocity (int pad, int velocity)
{
    if (settings.fastVelocity)
        return;

    if (velocity > 0)
    {
        notes.press (pad, velocity);
        return;
    }

    notes.release (pad, expression.reading (pad));
    padloom::trace ("NOTEOFF from Vel padnum = ", pad, " ");
}

void Performance::sliderMoved (int slider, int value)
{
    int divisor = 32;
    const int channel = inMpe() ? MpeZone::managerChannel : settings.channel.load();

    if (settings.slider1CC == portamentoController)
    {
        padloom::trace ("porta change", 64, " ", value, " ");
        divisor = 64;
    }

    if (value >= sliderUntouched)
        return;

    switch (slider)
    {
        case 0: midiIO.sendContController (channel, settings.slider0CC, value / divisor); break;
        case 1: midiIO.sendContController (channel, settings.slider1CC, value / divisor); break;
        default: throw std::invalid_argument ("Invalid slider");
    }
}

// The transposition never waits for the message thread, whose editor hears of it through the
// layout's change message.
void Performance::buttonPressed (int button, int velocity)
{
    if (velocity <= 0)
        return;

    switch (button)
    {
        case 0: settings.transposePeriods (-1); break;
        case 1: settings.transposePeriods (1); break;
        case 2: settings.transpose (-1); break;
        case 3: settings.transpose (1); break;
        default: throw std::invalid_argument ("Invalid button");
    }
}

//==================================================================================================
void Performance::start()
{
    notes.acceptNewNotes (true);

    if (inMpe())
        sendMpeZone (true);

    sendTuning (true);
}

void Performance::silence()
{
    notes.stopAll();
    expression.silence();
}

// Only the channels the notes go out on, not all 16: a synthesiser that other programs play too
// (a General MIDI one's drums on channel 10, say) keeps their channels in its own tuning. The
// program stays selected when the tuning goes back to 12-tone equal, which it then holds.
void Performance::selectTuningProgram()
{
    if (synthesiserTuning.isStandard())
        return;

    const auto newChannels = channelsOfNewNotes() & ~tuningProgramChannels;

    for (int channel = 1; channel <= MidiSink::lastChannel; ++channel)
        if (newChannels[(size_t) channel])
            TuningOut::selectTuningProgram (midiIO, channel);

    tuningProgramChannels |= newChannels;
}

//==================================================================================================
// Some synthesizers ignore All Notes Off, so each recorded note gets its own note off first.
// Outside the MPE mode a synthesiser that did not hear the end of a zone (it was not connected
// then) still has channels bent by the zone's notes; in it, the reset of every member centres
// their bends (the manager is never bent).
void Performance::panic()
{
    silence();
    midiIO.panicButton();

    if (! inMpe())
    {
        const auto& played = notes.channelsPlayed();

        for (int channel = 1; channel <= MidiSink::lastChannel; ++channel)
            if (played[(size_t) channel])
                midiIO.sendPitchBend (channel, MpeZone::bendCentre);

        return;
    }

    for (int member = 1; member <= MpeChannels::maxMembers; ++member)
        MpeZone::resetMember (midiIO, MpeZone::managerChannel + member);

    sendMpeZone (true);
}

void Performance::changeExpressionOutput (const std::function<void()>& change)
{
    const bool wasMpe = inMpe();
    expression.returnControllersToRest();
    change();

    const bool isMpe = inMpe();
    midiIO.useExpOut = settings.expressionOnExpPort && ! isMpe;

    if (wasMpe || isMpe)
        sendMpeZone (isMpe);

    sendTuning (false);
    expression.resendLevels();
}

void Performance::switchSettings (const std::function<void()>& change)
{
    notes.stopAll();
    changeExpressionOutput (change);
}

void Performance::configureMpeZone()
{
    if (inMpe())
        sendMpeZone (true);
}

void Performance::greetSubscriber()
{
    if (inMpe())
        sendMpeZone (true);

    sendTuning (true);
}

void Performance::changeTuning (Tuning& tuning)
{
    settings.swapTuning (tuning);
    sendTuning (false);
}

void Performance::transpose (int steps, int periods)
{
    settings.transpose (steps + periods * settings.tuning.stepsPerPeriod());
}

//==================================================================================================
void Performance::sendMpeZone (bool zone)
{
    if (zone)
        MpeZone::configure (midiIO, settings.mpeMemberChannels, settings.mpeBendRange);
    else
        MpeZone::end (midiIO);
}

void Performance::sendTuning (bool toEveryone)
{
    static const Tuning twelveToneEqual;
    const auto& wanted = inMpe() ? twelveToneEqual : settings.tuning;
    const bool tell = toEveryone ? ! wanted.isStandard() : ! wanted.sameFrequencies (synthesiserTuning);
    synthesiserTuning = wanted;

    if (! tell)
        return;

    // Every channel again: a new subscriber has been told none, and a synthesiser may have
    // forgotten them since (a reset of its own).
    tuningProgramChannels.reset();
    selectTuningProgram();
    TuningOut::sendSingleNoteTuning (midiIO, synthesiserTuning);
}

// As NoteAllocator places a note: the per-note controller mode rotates over channels
// 1..numMultiChannels, the poly and mono modes play the base channel.
Performance::Channels Performance::channelsOfNewNotes() const noexcept
{
    Channels channels;
    const auto mode = settings.expressionMode.load();

    if (mode == ExpressionMode::controllerPerNote)
    {
        const int count = std::clamp (settings.numMultiChannels.load(), 1, MidiSink::lastChannel);

        for (int channel = 1; channel <= count; ++channel)
            channels.set ((size_t) channel);
    }
    else if (mode != ExpressionMode::mpe)
    {
        channels.set ((size_t) std::clamp (settings.channel.load(), 1, MidiSink::lastChannel));
    }

    return channels;
}

} // namespace padloom
