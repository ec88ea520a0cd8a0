/*
 * Takes MIDI from a virtual input port and turns it into preset choices and note colours. The
 * port's callback shows each message to the monitor, queues the short channel messages and asks
 * for an asynchronous update; applyReceived drains the queue and refreshes the layouts at most
 * once per drain. The bank bytes persist between messages, so a bank select affects later program
 * changes.
 */
#include "engine/ControlInput.h"

#include <algorithm>

#include "model/PresetSlots.h"

namespace padloom
{

ControlInput::ControlInput (Settings& settingsToChange, MidiMonitor& monitorToTell)
    : settings (settingsToChange), monitor (monitorToTell)
{
    whyNot = MidiIO::sequencerProblem();

    if (whyNot.isEmpty())
    {
        port = juce::MidiInput::createNewDevice ("MantaIn", this);

        if (port == nullptr)
            whyNot = "the ALSA sequencer refused to create the port MantaIn";
        else
            port->start();
    }
}

// The port stops first, so no message arrives while the rest goes.
ControlInput::~ControlInput()
{
    if (port != nullptr)
        port->stop();

    port.reset();
    cancelPendingUpdate();
}

void ControlInput::handleIncomingMidiMessage (juce::MidiInput*, const juce::MidiMessage& message)
{
    receive (message);
}

// Only channel messages are taken: the control input has no use for anything longer.
void ControlInput::receive (const juce::MidiMessage& message)
{
    monitor.received (message);

    const int size = message.getRawDataSize();

    // Status bytes 0x80 to 0xef are the channel messages; the size limit also bounds the copy
    // below to three bytes.
    if (size < 1 || size > 3 || message.getRawData()[0] < 0x80 || message.getRawData()[0] >= 0xf0)
        return;

    Received received;
    received.size = size;
    std::copy_n (message.getRawData(), size, received.bytes);

    if (queue.tryPush (received))
        triggerAsyncUpdate();
}

void ControlInput::applyReceived()
{
    Received received;
    bool coloursChanged = false;

    // apply stands left of the || so that it runs for each message, even once coloursChanged is
    // true.
    while (queue.tryPop (received))
        coloursChanged = apply (juce::MidiMessage (received.bytes, received.size)) || coloursChanged;

    if (! coloursChanged)
        return;

    for (NoteLayout* layout : { (NoteLayout*) &settings.isoLayout, (NoteLayout*) &settings.freeLayout })
        if (layout->settingMode.load() == LedSettingMode::fromMidiIn)
            layout->refresh();
}

bool ControlInput::apply (const juce::MidiMessage& message)
{
    if (message.getChannel() != settings.controlChannel.load())
        return false;

    if (message.isProgramChange())
    {
        // Bank bytes 1 and 2 give bank 1 * 128 + 2 = 130.
        if (onSlotChosen != nullptr)
            onSlotChosen (PresetSlots::slotOf (bankHigh * 128 + bankLow, message.getProgramChangeNumber()));

        return false;
    }

    if (message.isController())
    {
        switch (message.getControllerNumber())
        {
            case bankSelect:     bankHigh = message.getControllerValue(); return false;
            case bankSelectLow:  bankLow = message.getControllerValue(); return false;
            case allNotesOff:    settings.midiInColours.fill (0); return true;
            default:             return false;
        }
    }

    if (message.isNoteOnOrOff())
    {
        // A note-off counts as velocity 0 whatever its release velocity; 1 to 63 give colour 1, 64
        // to 127 colour 2.
        const int velocity = message.isNoteOn() ? message.getVelocity() : 0;
        settings.midiInColours.set (message.getNoteNumber(), velocity == 0 ? 0 : velocity < 64 ? 1 : 2);
        return true;
    }

    return false;
}

} // namespace padloom
