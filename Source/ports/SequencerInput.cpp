/*
 * Reads a sequencer port on a dedicated thread and passes on the channel messages it can build
 * from the events. open acquires the client, its port and an eventfd before it constructs the
 * object, whose constructor starts run. run sleeps in poll and lets takeWaiting drain the events,
 * each converted by channelMessageOf. The destructor sets stopping, writes to the eventfd and
 * joins, so the descriptors outlive the thread that uses them.
 */
#include "ports/SequencerInput.h"

#include <alsa/asoundlib.h>
#include <poll.h>
#include <pthread.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>
#include <vector>

#include "base/ErrorText.h"
#include "base/Log.h"

namespace padloom
{

namespace
{
    // long long holds the events' signed and unsigned fields alike, so a huge unsigned param
    // cannot turn negative in the comparison.
    bool within (long long value, long long lowest, long long highest) noexcept
    {
        return value >= lowest && value <= highest;
    }

    // The kernel keeps at most this many cells of 28 bytes for the port's unread events; an event
    // longer than the pool is never delivered. The library's read buffer holds the whole pool, so
    // the longest event that can be delivered is always read at once and never stays in the way.
    constexpr int inputPoolCells = 200;
    // With 28-byte events this is 201 * 28 = 5628 bytes, one cell more than the pool's 5600.
    constexpr size_t readBufferBytes = (inputPoolCells + 1) * sizeof (snd_seq_event_t);
}

std::optional<juce::MidiMessage> SequencerInput::channelMessageOf (const snd_seq_event_t& event)
{
    // Both references look at the same union; which one is meaningful depends on the type, so
    // neither is read before the switch.
    const auto& note = event.data.note;
    const auto& control = event.data.control;

    // A sender may mark any type as carrying data of its own; its fields then hold that data.
    if (! snd_seq_ev_is_fixed (&event))
        return {};

    switch (event.type)
    {
        case SND_SEQ_EVENT_NOTEON:
        case SND_SEQ_EVENT_NOTEOFF:
        case SND_SEQ_EVENT_KEYPRESS:
        {
            if (! within (note.channel, 0, 15) || ! within (note.note, 0, 127) || ! within (note.velocity, 0, 127))
                return {};

            // A note-on for channel 2, note 60, velocity 100 becomes 92 3C 64.
            const int type = event.type == SND_SEQ_EVENT_NOTEON ? 0x90 : event.type == SND_SEQ_EVENT_NOTEOFF ? 0x80 : 0xa0;
            return juce::MidiMessage (type | note.channel, note.note, note.velocity);
        }

        case SND_SEQ_EVENT_CONTROLLER:
            if (! within (control.channel, 0, 15) || ! within (control.param, 0, 127) || ! within (control.value, 0, 127))
                return {};

            return juce::MidiMessage (0xb0 | control.channel, (int) control.param, control.value);

        case SND_SEQ_EVENT_PGMCHANGE:
        case SND_SEQ_EVENT_CHANPRESS:
            if (! within (control.channel, 0, 15) || ! within (control.value, 0, 127))
                return {};

            // These two kinds carry a single data byte, hence the two-byte message.
            return juce::MidiMessage ((event.type == SND_SEQ_EVENT_PGMCHANGE ? 0xc0 : 0xd0) | control.channel, control.value);

        case SND_SEQ_EVENT_PITCHBEND:
        {
            if (! within (control.channel, 0, 15) || ! within (control.value, -8192, 8191))
                return {};

            // The sequencer centres the bend on 0, MIDI on 8192, sent as two 7-bit halves with the
            // low one first: 0 becomes 8192, bytes 0 and 64; 8191 becomes 16383, bytes 127 and
            // 127.
            const int bend = control.value + 8192;
            return juce::MidiMessage (0xe0 | control.channel, bend & 127, bend >> 7);
        }

        default: return {};
    }
}

void SequencerInput::Closer::operator() (snd_seq_t* handle) const noexcept
{
    snd_seq_close (handle);
}

std::unique_ptr<SequencerInput> SequencerInput::open (const juce::String& name, Receiver receiver, juce::String& whyNot)
{
    snd_seq_t* opened = nullptr;

    if (const int result = snd_seq_open (&opened, "default", SND_SEQ_OPEN_INPUT, SND_SEQ_NONBLOCK); result < 0)
    {
        whyNot = "the ALSA sequencer could not be opened for " + name + ": " + snd_strerror (result);
        return {};
    }

    // From here on the handle owns the client, so each early return below closes it.
    Handle handle (opened);
    snd_seq_set_client_name (handle.get(), name.toRawUTF8());

    // The pool and the buffer are sized before the port exists, so no event can arrive under the
    // default sizes.
    if (snd_seq_set_client_pool_input (handle.get(), inputPoolCells) < 0 || snd_seq_set_input_buffer_size (handle.get(), readBufferBytes) < 0
        || snd_seq_create_simple_port (handle.get(), name.toRawUTF8(), SND_SEQ_PORT_CAP_WRITE | SND_SEQ_PORT_CAP_SUBS_WRITE,
                                       SND_SEQ_PORT_TYPE_MIDI_GENERIC | SND_SEQ_PORT_TYPE_APPLICATION)
               < 0)
    {
        whyNot = "the ALSA sequencer refused to create the port " + name;
        return {};
    }

    const int wake = ::eventfd (0, EFD_CLOEXEC | EFD_NONBLOCK);

    if (wake < 0)
    {
        whyNot = "no descriptor to stop the port " + name + " with";
        return {};
    }

    return std::unique_ptr<SequencerInput> (new SequencerInput (std::move (handle), wake, std::move (receiver)));
}

SequencerInput::SequencerInput (Handle handle, int wakeDescriptor, Receiver receiverToCall)
    : sequencer (std::move (handle)), wake (wakeDescriptor), receiver (std::move (receiverToCall))
{
    // Started in the body, once the members that run uses are initialised.
    thread = std::thread ([this] { run(); });
}

SequencerInput::~SequencerInput()
{
    // Set before the wake, and also tested in takeWaiting, so a steady stream of events cannot
    // keep the thread from ending.
    stopping.store (true);
    const std::uint64_t one = 1;

    // An eventfd takes an 8-byte integer and adds it to its counter; a counter above zero makes
    // the descriptor readable, which ends the poll.
    if (::write (wake, &one, sizeof (one)) != (ssize_t) sizeof (one))
        padloom::error ("could not wake the thread of MantaIn's port");

    // Must come before the close below and the release of the sequencer, since run uses both. The
    // receiver must therefore not destroy this object: a thread cannot join itself.
    thread.join();
    ::close (wake);
}

// The descriptors are asked for once; the loop then sleeps until an event or the wake comes.
void SequencerInput::run()
{
    pthread_setname_np (pthread_self(), "PadloomMantaIn");

    const int sequencerCount = snd_seq_poll_descriptors_count (sequencer.get(), POLLIN);
    // Slot 0 is the wake descriptor and the sequencer's follow. The max keeps a negative error
    // count from becoming an enormous size.
    std::vector<pollfd> descriptors ((size_t) std::max (0, sequencerCount) + 1);
    descriptors[0] = { wake, POLLIN, 0 };

    if (sequencerCount <= 0 || snd_seq_poll_descriptors (sequencer.get(), descriptors.data() + 1, (unsigned int) sequencerCount, POLLIN) != sequencerCount)
    {
        padloom::error ("MantaIn takes no input: the sequencer gave no descriptor to wait on");
        return;
    }

    while (! stopping.load())
    {
        // No timeout: without the wake descriptor, a quiet port would never notice that it should
        // stop.
        if (::poll (descriptors.data(), (nfds_t) descriptors.size(), -1) < 0)
        {
            if (errno == EINTR)
                continue;

            padloom::error ("MantaIn takes no more input: waiting for it failed (", errorText (errno), ")");
            return;
        }

        // Looked at before the sequencer, so stopping wins over waiting events. The counter is not
        // read back, as the thread ends here.
        if (descriptors[0].revents != 0)
            return;

        for (size_t i = 1; i < descriptors.size(); ++i)
        {
            // poll reports these conditions unasked.
            if ((descriptors[i].revents & (POLLERR | POLLHUP | POLLNVAL)) != 0)
            {
                padloom::error ("MantaIn takes no more input: the sequencer closed its descriptor");
                return;
            }
        }

        if (! takeWaiting())
            return;
    }
}

bool SequencerInput::takeWaiting()
{
    while (! stopping.load())
    {
        snd_seq_event_t* event = nullptr;
        const int result = snd_seq_event_input (sequencer.get(), &event);

        // The non-blocking client has nothing left to read, so run can go back to sleep.
        if (result == -EAGAIN)
            return true;

        // The kernel's queue for the port overflowed and was emptied: what came in meanwhile is
        // lost, what comes next is read as usual.
        if (result == -ENOSPC)
        {
            padloom::trace ("MantaIn: events lost to a full input queue");
            continue;
        }

        if (result < 0)
        {
            padloom::error ("MantaIn takes no more input: ", snd_strerror (result));
            return false;
        }

        if (event == nullptr)
            continue;

        // The event lies in the library's buffer only until the next read; the receiver gets a
        // message built from it instead.
        if (const auto message = channelMessageOf (*event))
            receiver (*message);
    }

    // Reached when stopping was set; that is no read error, and run's own loop condition ends the
    // thread.
    return true;
}

} // namespace padloom
