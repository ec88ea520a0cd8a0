#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

#include <juce_audio_devices/juce_audio_devices.h>

namespace padloom
{

// The two virtual MIDI outputs the app publishes, and every message it sends. Channels are 1..16;
// data values are 7-bit. A port that could not be created stays missing for the life of the
// process and its messages are dropped.
class MidiIO
{
public:
    enum class Port
    {
        main,
        exp
    };

    static constexpr int lastChannel = 16;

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

    void sendNoteOn (int channel, int note, int velocity);
    void sendNoteOff (int channel, int note, int velocity);
    void sendPolyAfter (int channel, int note, int value);
    void sendContController (int channel, int controller, int value);
    void sendContControllerHiRes (int channel, int controller, int coarse, int fine);
    void sendChannelPressure (int channel, int value);
    // The messages of the MPE zone, on the main port whatever the routing.
    void sendMainController (int channel, int controller, int value);
    void sendMainChannelPressure (int channel, int value);
    // A registered parameter on the main port, in the order synthesisers expect: CC 101 = 0 and
    // CC 100 = parameter (0..127) name it, CC 6 (data entry) sets it to value, then the null RPN
    // (CC 101 and CC 100 at 127), so that a later data entry changes nothing.
    void sendMainRpn (int channel, int parameter, int value);
    // 0..16383; 8192 is the centre.
    void sendPitchBend (int channel, int value);
    // A system exclusive message on the main port; data: what goes between F0 and F7, 7-bit bytes.
    void sendMainSysEx (const juce::uint8* data, int size);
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
    void send (Port port, const juce::MidiMessage& message);

    // One lock per output, so a Panic from the message thread and the engine's messages never
    // interleave inside a message. It also guards the listener list against a change mid-send.
    std::mutex mainLock;
    std::mutex expLock;
    std::vector<Listener*> listeners;
    juce::String whyNoPort; // written as the ports are made, on the message thread

    JUCE_DECLARE_NON_COPYABLE (MidiIO)
};

} // namespace padloom
