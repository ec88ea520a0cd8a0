#pragma once

#include <array>
#include <mutex>

#include "ports/MidiIO.h"

namespace padloom
{

// What a synthesizer on each of the two ports would be doing after every message sent so far:
// which notes sound (note ons less note offs; All Notes Off silences a channel) and where each
// controller and the channel pressure stand. It listens from the moment it is made and stays
// registered: make it after the MidiIO and let it outlive it, so it hears a closing engine too.
class ListeningSynth : private MidiIO::Listener
{
public:
    static constexpr int unset = -1; // a controller or pressure that was never sent

    explicit ListeningSynth (MidiIO& midi) { midi.addListener (this); }

    int noteOnCount() const
    {
        const std::lock_guard<std::mutex> lock (mutex);
        return noteOns;
    }

    int soundingCount() const
    {
        const std::lock_guard<std::mutex> lock (mutex);
        int count = 0;

        for (const auto& port : ports)
            for (const auto& channel : port)
                for (int sounding : channel.notes)
                    count += sounding;

        return count;
    }

    // Of the given controller, or the channel pressure for Settings::channelPressure, on every
    // channel of both ports: true when each was never sent or stands at value.
    bool everyControllerAt (int controller, int value) const
    {
        const std::lock_guard<std::mutex> lock (mutex);

        for (const auto& port : ports)
        {
            for (const auto& channel : port)
            {
                const int current = controller < 0 ? channel.pressure : channel.controllers[(size_t) controller];

                if (current != unset && current != value)
                    return false;
            }
        }

        return true;
    }

private:
    struct Channel
    {
        Channel() { controllers.fill (unset); }

        std::array<int, 128> notes {};
        std::array<int, 128> controllers;
        int pressure = unset;
    };

    void midiMessageSent (MidiIO::Port port, const juce::MidiMessage& message, bool) override
    {
        const std::lock_guard<std::mutex> lock (mutex);
        auto& channel = ports[port == MidiIO::Port::main ? 0 : 1][(size_t) (message.getChannel() - 1)];

        if (message.isNoteOn())
        {
            ++channel.notes[(size_t) message.getNoteNumber()];
            ++noteOns;
        }
        else if (message.isNoteOff() && channel.notes[(size_t) message.getNoteNumber()] > 0)
            --channel.notes[(size_t) message.getNoteNumber()];
        else if (message.isAllNotesOff())
            channel.notes.fill (0);
        else if (message.isController())
            channel.controllers[(size_t) message.getControllerNumber()] = message.getControllerValue();
        else if (message.isChannelPressure())
            channel.pressure = message.getChannelPressureValue();
    }

    mutable std::mutex mutex;
    std::array<std::array<Channel, 16>, 2> ports;
    int noteOns = 0;
};

} // namespace padloom
