/*
 * Turns MIDI messages into fixed-size entries on the threads that carry them, and queues them for
 * a reader that drains them and formats each as a line of text. Sent messages come through the
 * listener callback and incoming ones through received; both end in push. The watching flag gates
 * the two differently: changing it registers or removes the listener, while received tests it on
 * each call.
 */
#include "ports/MidiMonitor.h"

#include <algorithm>

namespace padloom
{

MidiMonitor::MidiMonitor (MidiIO& midiToWatch) : midi (midiToWatch) {}

MidiMonitor::~MidiMonitor()
{
    // Takes the monitor off the listener list if it is still there; midi would otherwise keep a
    // pointer to a destroyed object.
    setWatching (false);
}

void MidiMonitor::setWatching (bool watch)
{
    // exchange returns the earlier state, so asking twice for the same one never registers the
    // listener twice.
    if (watch == watching.exchange (watch))
        return;

    if (watch)
        midi.addListener (this);
    else
        midi.removeListener (this);
}

void MidiMonitor::received (const juce::MidiMessage& message)
{
    if (isWatching())
        push (Port::in, message);
}

void MidiMonitor::midiMessageSent (MidiIO::Port port, const juce::MidiMessage& message, bool)
{
    push (port == MidiIO::Port::main ? Port::mainOut : Port::expOut, message);
}

void MidiMonitor::push (Port port, const juce::MidiMessage& message)
{
    Entry entry;
    // Counted from the monitor's construction, not from when watching began.
    entry.seconds = (juce::Time::getMillisecondCounterHiRes() - startMs) / 1000.0;
    entry.port = port;
    entry.size = message.getRawDataSize();
    // Only the copy is cut: a 40-byte message stores 12 bytes but keeps size 40, from which
    // describe knows to add the dots.
    std::copy_n (message.getRawData(), std::min (entry.size, Entry::keptBytes), entry.bytes);
    queue.tryPush (entry);
}

std::uint64_t MidiMonitor::take (std::vector<Entry>& into)
{
    Entry entry;

    while (queue.tryPop (entry))
        into.push_back (entry);

    return queue.takeDropped();
}

juce::String MidiMonitor::describe (const Entry& entry)
{
    // Indexed by the value of Port, so the order here must follow that enum.
    static const char* const portNames[] = { "MantaMainOut", "MantaExpOut", "MantaIn" };
    const int kept = std::min (entry.size, Entry::keptBytes);
    juce::String words;

    // Programs are numbered 1..128, as players and synthesisers show them.
    if (entry.size > 0 && entry.bytes[0] == 0xf0)
        words = "System exclusive, " + juce::String (entry.size) + " bytes";
    else if (const juce::MidiMessage message (entry.bytes, kept); message.isProgramChange())
        words = "Program change " + juce::String (message.getProgramChangeNumber() + 1) + " Channel " + juce::String (message.getChannel());
    else
        words = message.getDescription();

    juce::String bytes;

    for (int i = 0; i < kept; ++i)
        bytes << (i > 0 ? " " : "") << juce::String::toHexString ((int) entry.bytes[i]).paddedLeft ('0', 2).toUpperCase();

    if (entry.size > kept)
        bytes << " ...";

    return juce::String (entry.seconds, 3).paddedLeft (' ', 9) + "  " + juce::String (portNames[(int) entry.port]).paddedRight (' ', 12) + "  " + words + "  "
           + bytes;
}

} // namespace padloom
