/*
 * Listens as a sequencer client to the system's announce port and calls back when a subscription
 * names the watched client and port as its sender. The constructor parses that address, connects
 * and registers the descriptor with JUCE's event loop, which then calls announcementsWaiting to
 * drain what has come. A non-null sequencer means that all of the setup succeeded, and the
 * destructor relies on this.
 */
#include "ports/PortSubscriptions.h"

#include <alsa/asoundlib.h>
#include <juce_events/juce_events.h>
#include <poll.h>

#include <utility>

#include "base/Log.h"

namespace padloom
{

PortSubscriptions::PortSubscriptions (const juce::String& portIdentifier, std::function<void()> onSubscribed) : subscribed (std::move (onSubscribed))
{
    if (! portIdentifier.containsChar ('-'))
        return;

    // "128-0" gives client 128 and port 0.
    watchedClient = portIdentifier.upToFirstOccurrenceOf ("-", false, false).getIntValue();
    watchedPort = portIdentifier.fromFirstOccurrenceOf ("-", false, false).getIntValue();

    if (snd_seq_open (&sequencer, "default", SND_SEQ_OPEN_INPUT, SND_SEQ_NONBLOCK) < 0)
    {
        sequencer = nullptr;
        return;
    }

    snd_seq_set_client_name (sequencer, "Padloom announcements");
    const int port =
        snd_seq_create_simple_port (sequencer, "announcements", SND_SEQ_PORT_CAP_WRITE | SND_SEQ_PORT_CAP_NO_EXPORT, SND_SEQ_PORT_TYPE_APPLICATION);
    pollfd descriptors[1] {};

    if (port < 0 || snd_seq_connect_from (sequencer, port, SND_SEQ_CLIENT_SYSTEM, SND_SEQ_PORT_SYSTEM_ANNOUNCE) < 0
        || snd_seq_poll_descriptors (sequencer, descriptors, 1, POLLIN) != 1)
    {
        padloom::log ("not listening for programs that connect to the MIDI ports");
        // The member is nulled as the handle is closed, so the destructor returns early and does
        // not close it again.
        snd_seq_close (std::exchange (sequencer, nullptr));
        return;
    }

    descriptor = descriptors[0].fd;
    juce::LinuxEventLoop::registerFdCallback (descriptor, [this] (int) { announcementsWaiting(); });
}

PortSubscriptions::~PortSubscriptions()
{
    if (sequencer == nullptr)
        return;

    // Unregistered before the close, so the loop never polls a descriptor that is closed or
    // already reused.
    juce::LinuxEventLoop::unregisterFdCallback (descriptor);
    snd_seq_close (sequencer);
}

// Every waiting announcement is taken, so that the descriptor is quiet again.
void PortSubscriptions::announcementsWaiting()
{
    JUCE_ASSERT_MESSAGE_THREAD;

    snd_seq_event_t* event = nullptr;

    // The client is non-blocking, so an empty queue gives a negative result and ends the loop
    // instead of stalling the message thread.
    while (snd_seq_event_input (sequencer, &event) >= 0 && event != nullptr)
    {
        if (event->type != SND_SEQ_EVENT_PORT_SUBSCRIBED)
            continue;

        const auto& sender = event->data.connect.sender;

        if (sender.client == watchedClient && sender.port == watchedPort)
        {
            padloom::trace ("a program subscribed to ", watchedClient, ":", watchedPort);

            if (subscribed)
                subscribed();
        }
    }
}

} // namespace padloom
