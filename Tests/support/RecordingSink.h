#pragma once

#include <vector>

#include "parts/MidiSink.h"

namespace padloom
{

// Records every message a part sends, with its route, in send order. One thread.
class RecordingSink final : public MidiSink
{
public:
    using Bytes = std::vector<int>;

    struct Sent
    {
        Route route;
        Bytes bytes;
    };

    void send (Route route, std::initializer_list<ChannelMessage> messages) override
    {
        for (const auto& [bytes, size] : messages)
            sent.push_back ({ route, Bytes (bytes.begin(), bytes.begin() + size) });
    }

    void sendMainSysEx (const std::uint8_t* data, int size) override
    {
        Bytes bytes { 0xf0 };
        bytes.insert (bytes.end(), data, data + size);
        bytes.push_back (0xf7);
        sent.push_back ({ Route::main, bytes });
    }

    // The bytes of every message, whichever route it took.
    std::vector<Bytes> bytes() const
    {
        std::vector<Bytes> result;

        for (const auto& s : sent)
            result.push_back (s.bytes);

        return result;
    }

    std::vector<Bytes> bytesOn (Route route) const
    {
        std::vector<Bytes> result;

        for (const auto& s : sent)
            if (s.route == route)
                result.push_back (s.bytes);

        return result;
    }

    void clear() { sent.clear(); }

    std::vector<Sent> sent;
};

} // namespace padloom
