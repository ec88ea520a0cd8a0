#pragma once

#include <mutex>
#include <vector>

#include "ports/MidiIO.h"

namespace padloom
{

// Records every message a MidiIO sends or drops, from any thread, in the order it was told of
// them. Registers itself for its own lifetime.
class MidiCapture : public MidiIO::Listener
{
public:
    using Bytes = std::vector<int>;

    struct Sent
    {
        MidiIO::Port port;
        Bytes bytes;
        bool delivered;
    };

    explicit MidiCapture (MidiIO& midiToWatch) : midi (midiToWatch) { midi.addListener (this); }
    ~MidiCapture() override { midi.removeListener (this); }

    void midiMessageSent (MidiIO::Port port, const juce::MidiMessage& message, bool delivered) override
    {
        const auto* raw = message.getRawData();
        const std::lock_guard<std::mutex> lock (mutex);
        sent.push_back ({ port, Bytes (raw, raw + message.getRawDataSize()), delivered });
    }

    std::vector<Sent> all() const
    {
        const std::lock_guard<std::mutex> lock (mutex);
        return sent;
    }

    // The bytes of every message, whichever port it was for.
    std::vector<Bytes> bytes() const
    {
        std::vector<Bytes> result;

        for (const auto& s : all())
            result.push_back (s.bytes);

        return result;
    }

    std::vector<Bytes> bytesOn (MidiIO::Port port) const
    {
        std::vector<Bytes> result;

        for (const auto& s : all())
            if (s.port == port)
                result.push_back (s.bytes);

        return result;
    }

    void clear()
    {
        const std::lock_guard<std::mutex> lock (mutex);
        sent.clear();
    }

private:
    MidiIO& midi;
    mutable std::mutex mutex;
    std::vector<Sent> sent;
};

} // namespace padloom
