// Arbitrary bytes as the sequencer events a sender plays into MantaIn, taken the way the port takes
// them: each event through the port's conversion to a channel message, then into the control
// input and applied as the message loop applies them. Nothing may crash; an event becomes at most
// one channel message with every byte in range, system exclusive becomes nothing; a batch picks at
// most one slot, one that exists in the numbering; and every pad light is a colour code the
// layouts know.
//
// The input: a byte for the control channel, a byte whose low bit turns the monitor on, then
// events, each a type byte (any of 0..255), a flags byte (as a sender may set them, whatever the
// type) and
//   - for an event whose flags say it carries data of its own length (as system exclusive does):
//     two bytes of length, low first, and that many bytes of data (fewer when the input ends);
//   - for any other: 12 bytes laid over the event's data as they come, which are the channel,
//     note, velocity, parameter and value of whatever the type reads (zeros when the input ends).

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include <alsa/asoundlib.h>

#include "FuzzSupport.h"
#include "ports/ControlInput.h"
#include "model/PresetSlots.h"

using namespace padloom;

namespace
{
using FuzzSupport::require;

struct Bench
{
    // The fuzzing thread applies what arrives, as Padloom's message thread does.
    Bench()
    {
        juce::MessageManager::getInstance();
        settings.isoLayout.setSettingMode (LedSettingMode::fromMidiIn);
        input.onSlotChosen = [this] (int slot) {
            require (slot >= 1 && slot <= PresetSlots::highestSlot, "slot", slot);
            ++slotsChosen;
        };
    }

    Settings settings;
    MidiIO midi;
    MidiMonitor monitor { midi };
    ControlInput input { settings, monitor };
    int slotsChosen = 0;
};

// The event that starts at data[i], and where the next one starts.
snd_seq_event_t eventAt (const uint8_t* data, size_t size, size_t& i)
{
    snd_seq_event_t event {};
    event.type = data[i++];
    event.flags = i < size ? data[i++] : 0;

    if (snd_seq_ev_is_variable (&event))
    {
        size_t length = 0;

        for (int b = 0; b < 2 && i < size; ++b)
            length |= (size_t) data[i++] << (8 * b);

        length = std::min (length, size - i);
        event.data.ext.len = (unsigned int) length;
        event.data.ext.ptr = const_cast<uint8_t*> (data + i);
        i += length;
        return event;
    }

    const size_t count = std::min (sizeof (event.data.raw8.d), size - i);
    std::memcpy (event.data.raw8.d, data + i, count);
    i += count;
    return event;
}

// At most 3 bytes, a channel status, data bytes of 0..127, on the event's channel.
void requireChannelMessage (const snd_seq_event_t& event, const juce::MidiMessage& message)
{
    const auto* raw = message.getRawData();
    const int size = message.getRawDataSize();
    require (snd_seq_ev_is_fixed (&event), "a message from an event of its own length", event.flags);
    require (event.type != SND_SEQ_EVENT_SYSEX, "a message from system exclusive", event.type);
    require (size >= 1 && size <= 3, "message size", size);
    require (raw[0] >= 0x80 && raw[0] < 0xf0, "channel status", raw[0]);
    require (size == juce::MidiMessage::getMessageLengthFromFirstByte (raw[0]), "message size for its status", size);
    require ((raw[0] & 0x0f) == event.data.note.channel, "channel", event.data.note.channel);

    for (int b = 1; b < size; ++b)
        require (raw[b] <= 127, "data byte", raw[b]);
}
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    FuzzSupport::dropStandardOutput();
    static Bench bench;
    bench.settings.controlChannel = size > 0 ? 1 + data[0] % 16 : 16;
    bench.monitor.setWatching (size > 1 && (data[1] & 1) != 0);

    for (size_t i = std::min<size_t> (size, 2); i < size;)
    {
        const auto event = eventAt (data, size, i);

        if (const auto message = SequencerInput::channelMessageOf (event))
        {
            requireChannelMessage (event, *message);
            bench.input.receive (*message);
        }
    }

    bench.slotsChosen = 0;
    bench.input.applyReceived();
    require (bench.slotsChosen <= 1, "slots chosen in one batch", bench.slotsChosen);

    std::vector<MidiMonitor::Entry> entries;
    bench.monitor.take (entries);

    for (int note = 0; note < NoteLayout::NoteColours::size; ++note)
        require (bench.settings.midiInColours[note] >= 0 && bench.settings.midiInColours[note] <= 2, "pad light", note);

    return 0;
}
