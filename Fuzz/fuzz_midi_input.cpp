// Arbitrary bytes as the messages a sender plays into MantaIn (status bytes start messages, as on
// the wire), taken in by the control input and applied as the message loop applies them: nothing
// may crash, a program change picks a slot that exists in the numbering, and every pad light is a
// colour code the layouts know.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "FuzzSupport.h"
#include "engine/ControlInput.h"
#include "model/PresetSlots.h"

using namespace padloom;

namespace
{
    using FuzzSupport::require;

    // The data bytes each status takes.
    int dataBytesOf (uint8_t status)
    {
        switch (status & 0xf0)
        {
            case 0xc0: case 0xd0:   return 1;
            case 0xf0:              return -1;   // not a channel message: skipped
            default:                return 2;
        }
    }

    struct Bench
    {
        Bench()
        {
            settings.isoLayout.setSettingMode (LedSettingMode::fromMidiIn);
            input.onSlotChosen = [] (int slot) { require (slot >= 1 && slot <= PresetSlots::highestSlot, "slot", slot); };
        }

        Settings settings;
        MidiIO midi;
        MidiMonitor monitor { midi };
        ControlInput input { settings, monitor };
    };
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    FuzzSupport::dropStandardOutput();
    static Bench bench;
    bench.settings.controlChannel = size > 0 ? 1 + data[0] % 16 : 16;
    bench.monitor.setWatching (size > 1 && (data[1] & 1) != 0);

    for (size_t i = 0; i < size;)
    {
        const uint8_t status = data[i];
        const int count = status >= 0x80 ? dataBytesOf (status) : -1;

        if (count < 0 || i + 1 + (size_t) count > size)
        {
            ++i;
            continue;
        }

        uint8_t message[3] = { status, 0, 0 };

        for (int b = 0; b < count; ++b)
            message[1 + b] = data[i + 1 + (size_t) b] & 0x7f;

        bench.input.receive (juce::MidiMessage (message, 1 + count));
        i += 1 + (size_t) count;
    }

    bench.input.applyReceived();
    std::vector<MidiMonitor::Entry> entries;
    bench.monitor.take (entries);

    for (int note = 0; note < NoteLayout::NoteColours::size; ++note)
        require (bench.settings.midiInColours[note] >= 0 && bench.settings.midiInColours[note] <= 2, "pad light", note);

    return 0;
}
