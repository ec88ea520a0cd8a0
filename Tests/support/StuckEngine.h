#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>

#include "ports/MidiIO.h"

namespace padloom
{

// Holds the engine thread inside its first MIDI message until released, as a thread that is slow
// to end would be.
class StuckEngine : public MidiIO::Listener
{
public:
    explicit StuckEngine (MidiIO& midiToWatch) : midi (midiToWatch) { midi.addListener (this); }
    ~StuckEngine() override { midi.removeListener (this); }

    void midiMessageSent (MidiIO::Port, const juce::MidiMessage&, bool) override
    {
        std::unique_lock<std::mutex> lock (mutex);
        entered = true;
        changed.notify_all();
        changed.wait (lock, [this] { return released; });
    }

    bool waitUntilStuck()
    {
        std::unique_lock<std::mutex> lock (mutex);
        return changed.wait_for (lock, std::chrono::seconds (5), [this] { return entered; });
    }

    void release()
    {
        const std::lock_guard<std::mutex> lock (mutex);
        released = true;
        changed.notify_all();
    }

private:
    MidiIO& midi;
    std::mutex mutex;
    std::condition_variable changed;
    bool entered = false;
    bool released = false;
};

} // namespace padloom
