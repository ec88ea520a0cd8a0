#include "ports/MidiIO.h"

#include <algorithm>

#include <unistd.h>

#include "base/Log.h"

namespace padloom
{

namespace
{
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

// The messages are built from their raw bytes: JUCE's factories give the same bytes but assert on
// the out-of-range values that MidiSink's byte rules deliberately accept.
void MidiIO::send (Route route, std::initializer_list<ChannelMessage> messages)
{
    const auto port = route == Route::main ? Port::main : expressionPort();

    for (const auto& [bytes, size] : messages)
        deliver (port, size == 2 ? juce::MidiMessage (bytes[0], bytes[1]) : juce::MidiMessage (bytes[0], bytes[1], bytes[2]));
}

void MidiIO::sendMainSysEx (const std::uint8_t* data, int size)
{
    deliver (Port::main, juce::MidiMessage::createSysExMessage (data, size));
}

void MidiIO::panicButton()
{
    for (int channel = 1; channel <= lastChannel; ++channel)
        sendMainController (channel, 123, 0);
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

void MidiIO::deliver (Port port, const juce::MidiMessage& message)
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
