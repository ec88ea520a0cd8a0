#pragma once

#include <functional>

#include <juce_core/juce_core.h>

typedef struct _snd_seq snd_seq_t; // NOLINT(bugprone-reserved-identifier): ALSA's own name for it

namespace padloom
{

/*
    Hears, through the ALSA sequencer's announcements, each time a program subscribes to one of
    Padloom's output ports, so that what a synthesiser must be told first (the MPE zone) reaches a
    synthesiser that connects after Padloom started.

    The announcements come on a sequencer client of its own, whose descriptor the message loop
    watches; the callback runs on the message thread. Without a sequencer, or for a port that does
    not exist, nothing is heard and nothing fails.
*/
class PortSubscriptions
{
public:
    // portIdentifier: the port as JUCE names it, "client-port"; empty for a port that does not
    // exist. Needs the MessageManager.
    PortSubscriptions (const juce::String& portIdentifier, std::function<void()> onSubscribed);
    ~PortSubscriptions();

    bool isListening() const noexcept { return sequencer != nullptr; }

private:
    void announcementsWaiting();

    std::function<void()> subscribed;
    snd_seq_t* sequencer = nullptr;
    int watchedClient = -1;
    int watchedPort = -1;
    int descriptor = -1;

    JUCE_DECLARE_NON_COPYABLE (PortSubscriptions)
};

} // namespace padloom
