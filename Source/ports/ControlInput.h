#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_events/juce_events.h>

#include "base/BoundedQueue.h"
#include "ports/MidiMonitor.h"
#include "ports/SequencerInput.h"
#include "model/Settings.h"

namespace padloom
{

/*
    The MIDI input "MantaIn", through which a foot controller or a DAW plays the instrument's
    controls. On the control channel (Settings::controlChannel):

    - a program change picks a preset slot: program p (0..127) of bank b (controller 0, the high
      7 bits, and 32, the low 7 bits) is slot b * 128 + p + 1;
    - a note on lights every pad that plays its note, velocity 1..63 yellow and 64..127 red, in
      the LED mode "from MIDI in"; a note off or velocity 0 darkens it, controller 123 darkens all.

    Messages on other channels, and other messages, change nothing. Only whole channel messages
    whose data bytes are all 0..127 are taken; anything else is dropped where it enters, before
    the monitor or the queue sees it. The port is Padloom's own sequencer client
    (SequencerInput), which turns typed events into such messages and drops system exclusive, so
    nothing a sender does makes the input collect.

    Threads. The port's thread hands each message to the message thread through a BoundedQueue,
    never waiting (a flood beyond its capacity is dropped), and the message thread applies them in
    order: nothing a sender does reaches the engine other than as a preset switch or an LED change.
    Of the program changes that one call of applyReceived takes, only the last picks a slot, so a
    burst loads one preset and stops the notes once.
*/
class ControlInput : private juce::AsyncUpdater
{
public:
    static constexpr int bankSelect = 0, bankSelectLow = 32, allNotesOff = 123;
    // The most messages one call of applyReceived applies.
    static constexpr std::size_t batchSize = 1024;

    // Opens "MantaIn" unless the sequencer cannot be used (see whyUnavailable).
    ControlInput (Settings& settingsToChange, MidiMonitor& monitorToTell);
    ~ControlInput() override;

    bool isOpen() const noexcept { return port != nullptr; }
    const juce::String& whyUnavailable() const { return whyNot; }

    // As the port's thread delivers a message: from any thread, never waits. A message that is not
    // a whole channel message with data bytes of 0..127 is dropped.
    void receive (const juce::MidiMessage& message);
    // On the message thread: applies what was received, in order, at most batchSize messages (the
    // message loop is asked to come back for the rest). The message loop calls it after each
    // receive; a test or a fuzzer without one may call it itself.
    void applyReceived();

    // Told on the message thread: a program change picked this slot.
    std::function<void (int slot)> onSlotChosen;

private:
    struct Received
    {
        std::uint8_t bytes[3] {};
        int size = 0;
    };

    void handleAsyncUpdate() override { applyReceived(); }
    // True when an LED colour changed; a program change only sets chosenSlot.
    bool apply (const juce::MidiMessage& message, std::optional<int>& chosenSlot);

    Settings& settings;
    MidiMonitor& monitor;
    BoundedQueue<Received, batchSize> queue;
    int bankHigh = 0, bankLow = 0; // message thread
    juce::String whyNot;
    std::unique_ptr<SequencerInput> port;

    JUCE_DECLARE_NON_COPYABLE (ControlInput)
};

} // namespace padloom
