#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <thread>

#include <juce_audio_basics/juce_audio_basics.h>

typedef struct _snd_seq snd_seq_t; // NOLINT(bugprone-reserved-identifier): ALSA's own name for it
typedef struct snd_seq_event snd_seq_event_t;

namespace padloom
{

/*
    An ALSA sequencer input port of Padloom's own: a sequencer client and one port that other
    clients may write to and subscribe to (`aplaymidi -p`, `aconnect`), read on a thread of its own.

    What arrives is taken as typed sequencer events, never as a byte stream, and each event becomes
    at most one channel message of at most 3 bytes (channelMessageOf), so nothing a sender does
    makes Padloom collect: a system exclusive event of any length is dropped whole, and the
    sequencer itself holds at most the port's input pool, which is set when the port opens.

    Threads. The port's thread sleeps in poll() on the sequencer's descriptors and on a wake
    descriptor, and hands each message to the receiver; the receiver runs on that thread and must
    not wait. Destruction wakes the thread and joins it: once the destructor has returned the
    receiver is never called again.
*/
class SequencerInput
{
public:
    using Receiver = std::function<void (const juce::MidiMessage&)>;

    // The channel message an event carries: note on and off, polyphonic aftertouch, controller,
    // program change, channel pressure and pitch bend, each field within its range (channel
    // 0..15, note, velocity, controller, value and program 0..127, bend -8192..8191). Nothing
    // for an event with a field out of range, one that carries data of its own length, and any
    // other event, system exclusive included; such data is never read. Any thread; needs no
    // sequencer.
    static std::optional<juce::MidiMessage> channelMessageOf (const snd_seq_event_t& event);

    // Opens a client of the given name with one port of the same name and starts its thread.
    // Nothing, and whyNot says why, when the sequencer refuses any of it.
    static std::unique_ptr<SequencerInput> open (const juce::String& name, Receiver receiver, juce::String& whyNot);

    ~SequencerInput();

private:
    struct Closer
    {
        void operator() (snd_seq_t* sequencer) const noexcept;
    };

    using Handle = std::unique_ptr<snd_seq_t, Closer>;

    SequencerInput (Handle handle, int wakeDescriptor, Receiver receiver);
    void run();
    // Takes every event that waits; false when the sequencer can no longer be read.
    bool takeWaiting();

    Handle sequencer;
    int wake = -1;
    Receiver receiver;
    std::atomic<bool> stopping { false };
    std::thread thread;

    JUCE_DECLARE_NON_COPYABLE (SequencerInput)
};

} // namespace padloom
