#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

#include <juce_audio_devices/juce_audio_devices.h>

#include "parts/MidiSink.h"

namespace padloom
{

// The two virtual MIDI outputs the app publishes, and every message it sends (MidiSink makes
// them): the expression route goes to the expression port while useExpOut says so. A port that
// could not be created stays missing for the life of the process and its messages are dropped.
// Any thread may send.
class MidiIO : public MidiSink
{
public:
    enum class Port
    {
        main,
        exp
    };

    // Told of every message right after it is sent (delivered) or dropped for a missing port, on
    // the sending thread, in send order.
    struct Listener
    {
        virtual ~Listener() = default;
        virtual void midiMessageSent (MidiIO::Port port, const juce::MidiMessage& message, bool delivered) = 0;
    };

    // Holds both ports, from its thread's first message to its end, for the messages that one
    // thread sends in a row (the engine's pass), so that each of them does not take its port's
    // lock again; other threads' messages and a change of listeners wait until it ends. Within one
    // already open on the thread it does nothing.
    class Batch
    {
    public:
        explicit Batch (MidiIO& midi);
        ~Batch();

    private:
        friend class MidiIO;
        void hold();

        MidiIO& midi;
        bool outermost;
        std::unique_lock<std::mutex> main, exp;
    };

    MidiIO();

    void makeMainOut();
    void makeExpOut();

    void send (Route route, std::initializer_list<ChannelMessage> messages) override;
    void sendMainSysEx (const std::uint8_t* data, int size) override;
    // All Notes Off on every channel of the main output, where the notes are, whatever the routing.
    void panicButton();

    // Empty when both ports exist; otherwise why one could not be made and what to do about it.
    juce::String unavailableReason() const;
    // Empty when the ALSA sequencer can be used; otherwise why not, in words a player can act on.
    static juce::String sequencerProblem();

    // Not from within a listener callback.
    void addListener (Listener* listener);
    void removeListener (Listener* listener);

    std::atomic<bool> useExpOut { false };  // controllers and channel pressure go to expOut
    juce::AudioDeviceManager deviceManager; // holds the main port as its default MIDI output only
    std::unique_ptr<juce::MidiOutput> mainOut;
    std::unique_ptr<juce::MidiOutput> expOut;

private:
    Port expressionPort() const noexcept;
    std::mutex& lockFor (Port port) noexcept;
    void deliver (Port port, const juce::MidiMessage& message);

    // One lock per output, so a Panic from the message thread and the engine's messages never
    // interleave inside a message. It also guards the listener list against a change mid-send.
    std::mutex mainLock;
    std::mutex expLock;
    std::vector<Listener*> listeners;
    juce::String whyNoPort; // written as the ports are made, on the message thread

    JUCE_DECLARE_NON_COPYABLE (MidiIO)
};

} // namespace padloom
