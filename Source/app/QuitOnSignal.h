#pragma once

#include <csignal>
#include <functional>

#include <juce_core/juce_core.h>

namespace padloom
{

/*
    SIGINT (Ctrl+C in the terminal that started Padloom), SIGTERM (a service manager, the
    session's end) and SIGHUP (the terminal or ssh session that started it closing) end Padloom
    the way its close button does, so the LEDs go dark and the engine thread stops before the
    process ends. A SIGHUP that was ignored when Padloom started (nohup) stays ignored. A signal
    may land on any thread, and a handler may do next to nothing, so the handler only writes a
    byte to a pipe that the message loop watches; quit runs on the message thread. Without this,
    JUCE's own SIGINT flag is only seen when some other event wakes the message loop, and SIGTERM
    or SIGHUP would end the process at once.

    One at a time, made on the message thread once the message manager exists.

    SIGPIPE, which a write to standard output raises once its reader has gone (a pipe's reader
    that exited, a journal that went away), would end the process at once with its notes sounding:
    ignoreBrokenPipes makes such a write fail with EPIPE instead, and the log drops and counts
    what could not be written.
*/
class QuitOnSignal
{
public:
    explicit QuitOnSignal (std::function<void()> quit);
    // A signal that comes later finds the pipe gone and ends the process at once, as it would
    // without Padloom's handling.
    ~QuitOnSignal();

    // For the whole process, from main before any thread starts. Cannot fail.
    static void ignoreBrokenPipes();

private:
    static void signalled (int);
    void quitFromMessageThread (int fd);

    static inline volatile std::sig_atomic_t writeEnd = -1;
    int readEnd = -1;
    std::function<void()> quit;

    JUCE_DECLARE_NON_COPYABLE (QuitOnSignal)
};

} // namespace padloom
