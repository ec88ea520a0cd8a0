#include "parts/PadExpression.h"

#include <cmath>

#include "parts/MpeZone.h"

namespace padloom
{

PadExpression::PadExpression (const PlayingSettings& settingsToUse, MidiSink& midiToUse) : settings (settingsToUse), midi (midiToUse) {}

// The reading is stored last: the largest reading and the level both count it in place.
void PadExpression::padMoved (const PadMove& move)
{
    const float level = settings.levelAt (move.value) * 127.0f;
    const auto maximum = maximumWith (move.pad, move.value);

    if (std::abs (level - (float) lastSent[(size_t) move.pad]) >= settings.thinning())
        send (move, level, maximum.value);

    readings[(size_t) move.pad] = move.value;
    largest = maximum;

    // Thinning may have held back the last lift, and a change of channel or mode may have left
    // a controller where it was: with no pad touched, every controller goes back to rest.
    if (maximum.value == 0)
        returnControllersToRest();
}

void PadExpression::returnControllersToRest()
{
    const float rest = settings.levelAt (0);
    bool sent = false;

    for (int channel = 1; channel <= MidiSink::lastChannel; ++channel)
    {
        if (controllerAwayFromRest[(size_t) channel])
        {
            sendLevel (channel, rest);
            sent = true;
        }
    }

    // The next touch is measured from rest, or thinning could hold back its first level.
    if (sent)
        lastSent.fill ((int) (rest * 127.0f));
}

void PadExpression::resendLevels()
{
    lastSent.fill (0);
}

void PadExpression::silence()
{
    returnControllersToRest();
    readings.fill (0);
    lastSent.fill (0);
    largest = {};
}

// The channel goes back with its controller at rest, so the next note on it does not begin from
// this one's pressure.
void PadExpression::ownedChannelFreed (int pad, int channel)
{
    if (settings.expressionMode() == ExpressionMode::controllerPerNote || controllerAwayFromRest[(size_t) channel])
        lastSent[(size_t) pad] = sendLevel (channel, settings.levelAt (0));
}

void PadExpression::channelTaken (int pad)
{
    lastSent[(size_t) pad] = 0;
}

void PadExpression::memberNoteStarting (int pad, int channel, int bend)
{
    MpeZone::resetMember (midi, channel, bend);
    lastSent[(size_t) pad] = 0;
}

void PadExpression::memberNoteStopping (int pad, int channel)
{
    midi.sendMainChannelPressure (channel, 0);
    lastSent[(size_t) pad] = 0;
}

// Rescans the pads only when the last of the pads at the maximum falls below it.
PadExpression::PadMaximum PadExpression::maximumWith (int pad, int value) const noexcept
{
    const int previous = readings[(size_t) pad];
    const auto [maximum, count] = largest;

    if (value > maximum)
        return { value, 1 };

    if (value == maximum)
        return { maximum, previous == maximum ? count : count + 1 };

    if (previous != maximum)
        return largest;

    if (count > 1)
        return { maximum, count - 1 };

    PadMaximum rescanned { value, 1 };

    for (int other = 0; other < (int) readings.size(); ++other)
    {
        if (other == pad)
            continue;

        const int reading = readings[(size_t) other];

        if (reading > rescanned.value)
            rescanned = { reading, 1 };
        else if (reading == rescanned.value)
            ++rescanned.count;
    }

    return rescanned;
}

// maximum: the largest pad reading with this one in place.
void PadExpression::send (const PadMove& move, float level, int maximum)
{
    const auto& [pad, previous, value, record, leadPad] = move;

    switch (settings.expressionMode())
    {
        case ExpressionMode::polyAftertouch:
            if (record.channel != 0)
            {
                const int sent = (int) level;
                midi.sendPolyAfter (record.channel, record.note, sent);
                lastSent[(size_t) pad] = sent;
            }
            break;

        case ExpressionMode::oneController:
            if (settings.polyMono() != PolyMono::polyphonic)
            {
                sendController (leadPad, leadPad == pad ? value : readings[(size_t) leadPad], settings.baseChannel());
                break;
            }

            // Pad 0's slot, as connected setups have always seen it thin.
            lastSent[0] = sendLevel (settings.baseChannel(), settings.levelAt (maximum));
            break;

        case ExpressionMode::controllerPerNote:
            if (record.ownsChannel())
                sendController (pad, value, record.channel);
            break;

        case ExpressionMode::mpe:
            if (record.source == SoundingNote::Source::mpeMember)
            {
                const int sent = (int) level;
                midi.sendMainChannelPressure (record.channel, sent);
                lastSent[(size_t) pad] = sent;
            }
            break;

        case ExpressionMode::expressionOff: break;
    }
}

void PadExpression::sendController (int pad, int value, int channel)
{
    lastSent[(size_t) pad] = sendLevel (channel, settings.levelAt (value));
}

// Returns the 7-bit value sent.
int PadExpression::sendLevel (int channel, float level)
{
    const int controller = settings.padController();
    const float scaled = level * 127.0f;
    const int coarse = (int) scaled;

    if (controller == channelPressureController)
        midi.sendChannelPressure (channel, coarse);
    else if (settings.highResolution())
        midi.sendContControllerHiRes (channel, controller, coarse, (int) ((scaled - (float) coarse) * 127.0f));
    else
        midi.sendContController (channel, controller, coarse);

    controllerAwayFromRest[(size_t) channel] = std::islessgreater (level, settings.levelAt (0));
    return coarse;
}

} // namespace padloom
