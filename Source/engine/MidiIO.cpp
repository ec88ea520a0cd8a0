#include "engine/MidiIO.h"

#include <algorithm>

#include <unistd.h>

#include "base/Log.h"

namespace padloom
{

// The messages are built from raw bytes: JUCE's factories give the same bytes but assert on the
// out-of-range values that the byte rules below deliberately accept.
namespace
{
    // The status byte's low nibble is channel - 1, held within 0..15.
    int statusByte (int type, int channel) noexcept
    {
        return type | juce::jlimit (0, 15, channel - 1);
    }

    // Note, controller and data bytes keep their low 7 bits: 128 and more wrap, they do not clamp.
    int dataByte (int value) noexcept
    {
        return value & 127;
    }

    juce::MidiMessage controlChange (int channel, int controller, int value)
    {
        return { statusByte (0xb0, channel), dataByte (controller), dataByte (value) };
    }

    constexpr const char* sequencerDevice = "/dev/snd/seq";

    // Without a sequencer the framework's port creation fails and loses the port object it made,
    // so it is only asked when the sequencer device can be opened at all; otherwise why not is
    // said in words a player can act on.
    std::unique_ptr<juce::MidiOutput> createVirtualPort (const juce::String& name, juce::String& whyNot)
    {
        if (const auto problem = MidiIO::sequencerProblem(); problem.isNotEmpty())
        {
            whyNot = problem;
            return {};
        }

        auto port = juce::MidiOutput::createNewDevice (name);

        if (port == nullptr)
            whyNot = "the ALSA sequencer refused to create the port " + name;

        return port;
    }
}

MidiIO::MidiIO()
{
    makeMainOut();
    makeExpOut();
}

void MidiIO::makeMainOut()
{
    const std::lock_guard<std::mutex> lock (mainLock);
    mainOut = createVirtualPort ("MantaMainOut", whyNoPort);

    if (mainOut == nullptr)
    {
        padloom::log ("failed to create main out ");
        return;
    }

    deviceManager.setDefaultMidiOutputDevice (mainOut->getIdentifier());
    padloom::trace ("created MantaOut main out ");
}

void MidiIO::makeExpOut()
{
    const std::lock_guard<std::mutex> lock (expLock);
    expOut = createVirtualPort ("MantaExpOut", whyNoPort);

    if (expOut != nullptr)
        padloom::trace ("created MantaOut exp out ");
    else
        padloom::log ("failed to create exp out ");
}

// The velocity is first cut to 8 bits and then limited to 127.
void MidiIO::sendNoteOn (int channel, int note, int velocity)
{
    send (Port::main, { statusByte (0x90, channel), dataByte (note), std::min (velocity & 255, 127) });
}

// Always release velocity 0, whatever the caller passes.
void MidiIO::sendNoteOff (int channel, int note, int /*velocity*/)
{
    send (Port::main, { statusByte (0x80, channel), dataByte (note), 0 });
}

void MidiIO::sendPolyAfter (int channel, int note, int value)
{
    send (Port::main, { statusByte (0xa0, channel), dataByte (note), dataByte (value) });
}

void MidiIO::sendContController (int channel, int controller, int value)
{
    send (expressionPort(), controlChange (channel, controller, value));
}

// Two independent control changes, coarse first; the route is read once so both halves of the
// pair take the same output even if the routing changes between them.
void MidiIO::sendContControllerHiRes (int channel, int controller, int coarse, int fine)
{
    const auto port = expressionPort();
    send (port, controlChange (channel, controller, coarse));
    send (port, controlChange (channel, controller + 32, fine));
}

void MidiIO::sendChannelPressure (int channel, int value)
{
    send (expressionPort(), { statusByte (0xd0, channel), dataByte (value) });
}

void MidiIO::sendMainController (int channel, int controller, int value)
{
    send (Port::main, controlChange (channel, controller, value));
}

void MidiIO::sendMainRpn (int channel, int parameter, int value)
{
    static constexpr int rpnMsb = 101, rpnLsb = 100, dataEntry = 6, rpnNull = 127;

    sendMainController (channel, rpnMsb, 0);
    sendMainController (channel, rpnLsb, parameter);
    sendMainController (channel, dataEntry, value);
    sendMainController (channel, rpnMsb, rpnNull);
    sendMainController (channel, rpnLsb, rpnNull);
}

void MidiIO::sendMainChannelPressure (int channel, int value)
{
    send (Port::main, { statusByte (0xd0, channel), dataByte (value) });
}

void MidiIO::sendPitchBend (int channel, int value)
{
    const int bend = std::clamp (value, 0, 16383);
    send (Port::main, { statusByte (0xe0, channel), bend & 0x7f, bend >> 7 });
}

void MidiIO::sendMainSysEx (const juce::uint8* data, int size)
{
    send (Port::main, juce::MidiMessage::createSysExMessage (data, size));
}

// All Notes Off on every channel of the main output, where the notes are, whatever the routing.
void MidiIO::panicButton()
{
    for (int channel = 1; channel <= lastChannel; ++channel)
        send (Port::main, controlChange (channel, 123, 0));
}

juce::String MidiIO::sequencerProblem()
{
    if (::access (sequencerDevice, F_OK) != 0)
        return "the ALSA sequencer is not loaded (no /dev/snd/seq); load it with 'sudo modprobe snd-seq'";

    if (::access (sequencerDevice, R_OK | W_OK) != 0)
        return "no permission to use the ALSA sequencer (/dev/snd/seq); add yourself to the audio group "
               "('sudo adduser $USER audio') and log in again";

    return {};
}

juce::String MidiIO::unavailableReason() const
{
    return mainOut != nullptr && expOut != nullptr ? juce::String() : whyNoPort;
}

void MidiIO::addListener (Listener* listener)
{
    const std::scoped_lock lock (mainLock, expLock);

    if (std::find (listeners.begin(), listeners.end(), listener) == listeners.end())
        listeners.push_back (listener);
}

void MidiIO::removeListener (Listener* listener)
{
    const std::scoped_lock lock (mainLock, expLock);
    listeners.erase (std::remove (listeners.begin(), listeners.end(), listener), listeners.end());
}

MidiIO::Port MidiIO::expressionPort() const noexcept
{
    return useExpOut.load (std::memory_order_relaxed) ? Port::exp : Port::main;
}

std::mutex& MidiIO::lockFor (Port port) noexcept
{
    return port == Port::main ? mainLock : expLock;
}

namespace
{
    thread_local MidiIO::Batch* openBatch = nullptr; // the calling thread's outermost batch
}

MidiIO::Batch::Batch (MidiIO& midiToHold) : midi (midiToHold), outermost (openBatch == nullptr)
{
    if (outermost)
        openBatch = this;
}

MidiIO::Batch::~Batch()
{
    if (outermost)
        openBatch = nullptr;
}

// Both ports, in the order every two-lock caller takes them (std::scoped_lock avoids a deadlock
// with it).
void MidiIO::Batch::hold()
{
    if (main.owns_lock())
        return;

    main = std::unique_lock<std::mutex> (midi.mainLock);
    exp = std::unique_lock<std::mutex> (midi.expLock);
}

void MidiIO::send (Port port, const juce::MidiMessage& message)
{
    std::unique_lock<std::mutex> lock (lockFor (port), std::defer_lock);

    if (openBatch != nullptr && &openBatch->midi == this)
        openBatch->hold();
    else
        lock.lock();
    auto* output = (port == Port::main ? mainOut : expOut).get();

    if (output != nullptr)
        output->sendMessageNow (message);

    for (auto* listener : listeners)
        listener->midiMessageSent (port, message, output != nullptr);
}

} // namespace padloom
