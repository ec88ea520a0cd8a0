/*
 * Builds messages in the form MidiCapture records, so the two compare directly, and sorts recorded
 * ones by kind. The status byte is the kind plus the channel less one: a note on for channel 16
 * starts with 0x9f, while channel 17 would spill over into 0xa0.
 */
#pragma once

#include "support/MidiCapture.h"

namespace padloom
{

// The bytes of the messages the engine sends, as MidiCapture records them; channels are 1..16.
namespace MidiBytes
{
    using Bytes = MidiCapture::Bytes;

    inline Bytes noteOn (int channel, int note, int velocity)
    {
        return { 0x90 + channel - 1, note, velocity };
    }
    inline Bytes noteOff (int channel, int note)
    {
        return { 0x80 + channel - 1, note, 0 };
    }
    inline Bytes polyAftertouch (int channel, int note, int value)
    {
        return { 0xa0 + channel - 1, note, value };
    }
    inline Bytes controller (int channel, int number, int value)
    {
        return { 0xb0 + channel - 1, number, value };
    }
    inline Bytes channelPressure (int channel, int value)
    {
        return { 0xd0 + channel - 1, value };
    }

    // Masks off the channel, so 0x93 gives 0x90. The message must not be empty.
    inline int kindOf (const Bytes& message)
    {
        return message[0] & 0xf0;
    }
    inline bool isNote (const Bytes& message)
    {
        return kindOf (message) == 0x80 || kindOf (message) == 0x90;
    }
}

} // namespace padloom
