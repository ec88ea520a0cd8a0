#pragma once

#include <atomic>
#include <cstdint>
#include <vector>

#include <juce_audio_basics/juce_audio_basics.h>

#include "base/BoundedQueue.h"
#include "ports/MidiIO.h"

namespace padloom
{

/*
    What goes out on both MIDI ports and comes in on the input, for a player to read: each message
    with its time, its port, and what it is in words and in bytes.

    The sending threads (the engine's among them) hand each message over through a BoundedQueue
    and never wait: when the reader falls behind, messages are dropped and counted. While nobody
    watches the monitor is not among the ports' listeners, so it costs the engine nothing.
*/
class MidiMonitor : private MidiIO::Listener
{
public:
    enum class Port
    {
        mainOut,
        expOut,
        in
    };

    // A message as the queue carries it: the first bytes and the whole size (a system exclusive
    // message is shown by its start).
    struct Entry
    {
        static constexpr int keptBytes = 12;

        double seconds = 0.0;
        Port port = Port::mainOut;
        int size = 0;
        std::uint8_t bytes[keptBytes] {};
    };

    static constexpr std::size_t capacity = 4096;

    explicit MidiMonitor (MidiIO& midiToWatch);
    ~MidiMonitor() override;

    // Message thread: from now on every message is kept, or none.
    void setWatching (bool watch);
    bool isWatching() const noexcept { return watching.load (std::memory_order_relaxed); }

    // A message that came in; from any thread, never waits.
    void received (const juce::MidiMessage& message);

    // On the reading thread: the entries since the last call, oldest first; returns how many
    // were dropped meanwhile.
    std::uint64_t take (std::vector<Entry>& into);

    // "   12.345  MantaMainOut  Note on C3 Velocity 100 Channel 1  90 3C 64"; programs count from 1.
    static juce::String describe (const Entry& entry);

private:
    void midiMessageSent (MidiIO::Port port, const juce::MidiMessage& message, bool delivered) override;
    void push (Port port, const juce::MidiMessage& message);

    MidiIO& midi;
    std::atomic<bool> watching { false };
    BoundedQueue<Entry, capacity> queue;
    const double startMs = juce::Time::getMillisecondCounterHiRes();

    JUCE_DECLARE_NON_COPYABLE (MidiMonitor)
};

} // namespace padloom
