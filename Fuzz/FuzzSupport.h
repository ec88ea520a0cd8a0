#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include <juce_events/juce_events.h>

#include "base/Log.h"
#include "ports/MidiIO.h"

// libFuzzer's entry, which each target defines.
extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size);

namespace padloom
{

namespace FuzzSupport
{
    // A finding: the message says what broke, then libFuzzer keeps the input that did it.
    [[noreturn]] inline void fail (const char* what, int value)
    {
        std::fprintf (stderr, "FUZZ FAULT: %s (%d)\n", what, value);
        std::abort();
    }

    inline void require (bool holds, const char* what, int value = 0)
    {
        if (! holds)
            fail (what, value);
    }

    // The engine's diagnostics would drown libFuzzer's report, so standard output is dropped,
    // once for the whole run.
    inline void dropStandardOutput()
    {
        static const bool dropped = std::freopen ("/dev/null", "w", stdout) != nullptr;
        (void) dropped;
    }

    // Lines an input logged are freed by the log's writer thread. Waiting for it keeps an input's
    // allocations and frees within its run; otherwise libFuzzer takes each input that logged for a
    // possible leak and scans the whole heap, which made such inputs several times slower.
    inline void endInput()
    {
        padloom::flushLog();
    }

    // Every message the engine sends is whole MIDI: a status byte, then data bytes of 0..127; a
    // system exclusive message (a tuning) ends with F7.
    class MidiChecker : public MidiIO::Listener
    {
    public:
        void midiMessageSent (MidiIO::Port, const juce::MidiMessage& message, bool) override
        {
            const auto* raw = message.getRawData();
            const int size = message.getRawDataSize();
            const bool sysEx = size >= 2 && raw[0] == 0xf0;
            require (sysEx || (size >= 1 && size <= 3), "MIDI message size", size);
            require (raw[0] >= 0x80, "MIDI status byte", raw[0]);

            for (int i = 1; i < (sysEx ? size - 1 : size); ++i)
                require (raw[i] <= 127, "MIDI data byte", raw[i]);

            require (! sysEx || raw[size - 1] == 0xf7, "system exclusive end", raw[size - 1]);

            ++messages;
        }

        long messages = 0;
    };
}

} // namespace padloom
