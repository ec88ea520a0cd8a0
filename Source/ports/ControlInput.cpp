/*
 * Filters MIDI on the thread that delivers it and applies it later on the message thread. receive
 * queues a copy of each accepted message and requests an update; applyReceived drains the queue
 * through apply, which changes colours at once but only notes a chosen slot. Layout refreshes and
 * the slot callback wait until the batch is drained, so each happens at most once per call.
 */
#include "ports/ControlInput.h"

#include <algorithm>

#include "model/PresetSlots.h"

namespace padloom
{

namespace
{
    // A whole channel message: a status of 0x80..0xEF, the data bytes it takes, each 0..127.
    bool isChannelMessage (const juce::uint8* bytes, int size) noexcept
    {
        // The size is tested first, so an empty message is never read. The length match also
        // limits a message to 3 bytes, which is what Received can hold.
        return size >= 1 && bytes[0] >= 0x80 && bytes[0] < 0xf0 && size == juce::MidiMessage::getMessageLengthFromFirstByte (bytes[0])
               && std::all_of (bytes + 1, bytes + size, [] (juce::uint8 b) { return b < 0x80; });
    }
}

ControlInput::ControlInput (Settings& settingsToChange, MidiMonitor& monitorToTell) : settings (settingsToChange), monitor (monitorToTell)
{
    whyNot = MidiIO::sequencerProblem();

    auto deliver = [this] (const juce::MidiMessage& message) { receive (message); };

    if (whyNot.isEmpty())
        port = SequencerInput::open ("MantaIn", deliver, whyNot);
}

// The port stops first, so no message arrives while the rest goes.
ControlInput::~ControlInput()
{
    port.reset();
    cancelPendingUpdate();
}

void ControlInput::receive (const juce::MidiMessage& message)
{
    if (! isChannelMessage (message.getRawData(), message.getRawDataSize()))
        return;

    monitor.received (message);

    Received received;
    received.size = message.getRawDataSize();
    std::copy_n (message.getRawData(), received.size, received.bytes);

    // With the queue full the message is lost here, though the monitor has already been told of
    // it.
    if (queue.tryPush (received))
        triggerAsyncUpdate();
}

void ControlInput::applyReceived()
{
    JUCE_ASSERT_MESSAGE_THREAD;

    Received received;
    bool coloursChanged = false;
    std::optional<int> chosenSlot;
    std::size_t taken = 0;

    // The count is tested before the pop, so a full batch leaves the next message queued. apply
    // stands left of the || so that it still runs once a colour has changed.
    for (; taken < batchSize && queue.tryPop (received); ++taken)
        coloursChanged = apply (juce::MidiMessage (received.bytes, received.size), chosenSlot) || coloursChanged;

    // A sender as fast as this loop would otherwise keep the message thread here.
    if (taken == batchSize)
        triggerAsyncUpdate();

    if (coloursChanged)
        for (NoteLayout* layout : { (NoteLayout*) &settings.isoLayout, (NoteLayout*) &settings.freeLayout })
            if (layout->settingMode.load() == LedSettingMode::fromMidiIn)
                layout->refresh();

    if (chosenSlot.has_value() && onSlotChosen != nullptr)
        onSlotChosen (*chosenSlot);
}

// The bytes were checked as they came in.
bool ControlInput::apply (const juce::MidiMessage& message, std::optional<int>& chosenSlot)
{
    if (message.getChannel() != settings.controlChannel.load())
        return false;

    if (message.isProgramChange())
    {
        // Bank bytes 1 and 2 give bank 130. They persist between batches, so a program change uses
        // the last ones received.
        chosenSlot = PresetSlots::slotOf (bankHigh * 128 + bankLow, message.getProgramChangeNumber());
        return false;
    }

    if (message.isController())
    {
        switch (message.getControllerNumber())
        {
            case bankSelect: bankHigh = message.getControllerValue(); return false;
            case bankSelectLow: bankLow = message.getControllerValue(); return false;
            case allNotesOff: settings.midiInColours.fill (0); return true;
            default: return false;
        }
    }

    if (message.isNoteOnOrOff())
    {
        const int velocity = message.isNoteOn() ? message.getVelocity() : 0;
        // Velocity 63 gives 1 and 64 gives 2.
        return settings.midiInColours.set (message.getNoteNumber(), velocity == 0 ? 0 : velocity < 64 ? 1 : 2);
    }

    return false;
}

} // namespace padloom
