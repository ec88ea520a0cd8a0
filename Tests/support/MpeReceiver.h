#pragma once

#include <array>
#include <mutex>
#include <string>
#include <vector>

#include "ports/MidiIO.h"

namespace padloom
{

/*
    An MPE synthesiser's view of the main port, which checks every message against the rules an
    MPE sender keeps and writes down each one broken:

    - a member note (a note on a member channel of a configured lower zone) comes only after the
      zone was configured: the MPE Configuration Message (RPN 6 on channel 1);
    - before each member note on, that channel's per-note state went out since its last note on:
      pitch bend, timbre (CC 74) and channel pressure, the pressure at 0;
    - no member note on of a key that already sounds on its channel: the first note off would end
      both;
    - before a member note's note off the channel's pressure is 0;
    - no polyphonic aftertouch on a member channel;
    - no note on the manager channel while the zone is configured.

    Notes that began outside the zone are not its business; a note off that may end either such a
    note or a member note of the same key and channel is taken as the former's. It listens from
    the moment it is made until it goes; make it after the MidiIO and let it go first.
*/
class MpeReceiver : private MidiIO::Listener
{
public:
    static constexpr int managerChannel = 1;

    explicit MpeReceiver (MidiIO& midiToHear) : midi (midiToHear) { midi.addListener (this); }
    ~MpeReceiver() override { midi.removeListener (this); }

    std::vector<std::string> violations() const
    {
        const std::lock_guard<std::mutex> lock (mutex);
        return broken;
    }

    int memberChannels() const
    {
        const std::lock_guard<std::mutex> lock (mutex);
        return members;
    }

    // The pitch-bend range last set on a channel (RPN 0), -1 if never.
    int bendRange (int channel) const
    {
        const std::lock_guard<std::mutex> lock (mutex);
        return channels[(size_t) channel].bendRange;
    }

    // The pitch bend last sent on a channel, 0..16383, -1 if never.
    int pitchBend (int channel) const
    {
        const std::lock_guard<std::mutex> lock (mutex);
        return channels[(size_t) channel].bend;
    }

    int configurations() const
    {
        const std::lock_guard<std::mutex> lock (mutex);
        return configurationsSeen;
    }

    // Member notes sounding now.
    int soundingMemberNotes() const
    {
        const std::lock_guard<std::mutex> lock (mutex);
        int count = 0;

        for (const auto& c : channels)
            for (int sounding : c.memberNotes)
                count += sounding;

        return count;
    }

private:
    struct Channel
    {
        int rpnMsb = 127, rpnLsb = 127;
        int bendRange = -1;
        int bend = -1;
        bool bendSent = false, timbreSent = false, pressureSent = false;
        int pressure = 0;
        std::array<int, 128> memberNotes {};
        std::array<int, 128> otherNotes {};
    };

    void midiMessageSent (MidiIO::Port port, const juce::MidiMessage& message, bool) override
    {
        if (port != MidiIO::Port::main)
            return;

        const std::lock_guard<std::mutex> lock (mutex);
        const int number = message.getChannel();
        auto& c = channels[(size_t) number];
        const bool member = members > 0 && number > managerChannel && number <= managerChannel + members;
        const auto where = " on channel " + std::to_string (number);

        if (message.isNoteOn())
        {
            if (number == managerChannel && members > 0)
                broken.push_back ("a note on the manager channel");

            if (! member)
            {
                ++c.otherNotes[(size_t) message.getNoteNumber()];
                return;
            }

            if (! (c.bendSent && c.timbreSent && c.pressureSent && c.pressure == 0))
                broken.push_back ("a member note on without its per-note state first" + where);

            if (c.memberNotes[(size_t) message.getNoteNumber()] > 0)
                broken.push_back ("a second note on of key " + std::to_string (message.getNoteNumber()) + " while it sounds" + where);

            c.bendSent = c.timbreSent = c.pressureSent = false;
            ++c.memberNotes[(size_t) message.getNoteNumber()];
        }
        else if (message.isNoteOff())
        {
            auto& other = c.otherNotes[(size_t) message.getNoteNumber()];
            auto& sounding = c.memberNotes[(size_t) message.getNoteNumber()];

            if (other > 0)
            {
                --other;
                return;
            }

            if (sounding == 0)
                return;

            if (c.pressure != 0)
                broken.push_back ("a member note off with the pressure at " + std::to_string (c.pressure) + where);

            --sounding;
        }
        else if (message.isAftertouch())
        {
            if (member)
                broken.push_back ("polyphonic aftertouch" + where);
        }
        else if (message.isChannelPressure())
        {
            c.pressure = message.getChannelPressureValue();
            c.pressureSent = true;
        }
        else if (message.isPitchWheel())
        {
            c.bend = message.getPitchWheelValue();
            c.bendSent = true;
        }
        else if (message.isController())
        {
            controller (number, c, message.getControllerNumber(), message.getControllerValue());
        }
    }

    void controller (int number, Channel& c, int controllerNumber, int value)
    {
        switch (controllerNumber)
        {
            case 74: c.timbreSent = true; break;
            case 101: c.rpnMsb = value; break;
            case 100: c.rpnLsb = value; break;
            case 6:
                if (c.rpnMsb == 0 && c.rpnLsb == 0)
                    c.bendRange = value;

                if (c.rpnMsb == 0 && c.rpnLsb == 6 && number == managerChannel)
                {
                    members = value;
                    ++configurationsSeen;
                }
                break;
            default: break;
        }
    }

    MidiIO& midi;
    mutable std::mutex mutex;
    std::array<Channel, MidiIO::lastChannel + 1> channels {};
    int members = 0;
    int configurationsSeen = 0;
    std::vector<std::string> broken;
};

} // namespace padloom
