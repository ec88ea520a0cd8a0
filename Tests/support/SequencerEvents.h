#pragma once

#include <alsa/asoundlib.h>

namespace padloom
{

// Sequencer events as a sending program makes them, through ALSA's own macros. The macros clear
// the event's length bits with a negative int, which the warnings of our build refuse.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wsign-conversion"

inline snd_seq_event_t sysExEvent (const void* data, unsigned int length)
{
    snd_seq_event_t event {};
    snd_seq_ev_set_sysex (&event, length, const_cast<void*> (data));
    return event;
}

inline snd_seq_event_t noteOnEvent (int channel, int key, int velocity)
{
    snd_seq_event_t event {};
    snd_seq_ev_set_noteon (&event, channel, key, velocity);
    return event;
}

#pragma GCC diagnostic pop

} // namespace padloom
