#include "app/QuitOnSignal.h"

#include <cerrno>

#include <fcntl.h>
#include <unistd.h>

#include <juce_events/juce_events.h>

namespace padloom
{

namespace
{
    constexpr int handledSignals[] = { SIGINT, SIGTERM, SIGHUP };

    // nohup's promise: a process started under it survives the hangup of its terminal.
    bool keptIgnored (int signalNumber)
    {
        struct sigaction current = {};
        return signalNumber == SIGHUP && sigaction (signalNumber, nullptr, &current) == 0 && current.sa_handler == SIG_IGN;
    }

    void brokenPipe (int) {}
}

// Caught by a handler that does nothing rather than ignored: the write still fails with EPIPE,
// and a program Padloom starts (the file dialog's) gets the default back at exec, where an
// ignored signal would stay ignored.
void QuitOnSignal::ignoreBrokenPipes()
{
    struct sigaction action = {};
    action.sa_handler = &brokenPipe;
    sigemptyset (&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction (SIGPIPE, &action, nullptr);
}

QuitOnSignal::QuitOnSignal (std::function<void()> quitOnMessageThread) : quit (std::move (quitOnMessageThread))
{
    int ends[2];

    if (::pipe2 (ends, O_CLOEXEC | O_NONBLOCK) != 0)
        return;

    readEnd = ends[0];
    writeEnd = ends[1];
    juce::LinuxEventLoop::registerFdCallback (readEnd, [this] (int fd) { quitFromMessageThread (fd); });

    struct sigaction action = {};
    action.sa_handler = &QuitOnSignal::signalled;
    sigemptyset (&action.sa_mask);
    action.sa_flags = SA_RESTART;

    for (int signalNumber : handledSignals)
        if (! keptIgnored (signalNumber))
            sigaction (signalNumber, &action, nullptr);
}

QuitOnSignal::~QuitOnSignal()
{
    if (readEnd < 0)
        return;

    for (int signalNumber : handledSignals)
        if (! keptIgnored (signalNumber))
            std::signal (signalNumber, SIG_DFL);

    juce::LinuxEventLoop::unregisterFdCallback (readEnd);
    ::close (readEnd);
    ::close (writeEnd);
    writeEnd = -1;
}

void QuitOnSignal::signalled (int)
{
    const int savedErrno = errno;
    const char byte = 0;
    [[maybe_unused]] const auto written = ::write (writeEnd, &byte, 1);
    errno = savedErrno;
}

// Several signals in a row make one quit.
void QuitOnSignal::quitFromMessageThread (int fd)
{
    char bytes[16];

    while (::read (fd, bytes, sizeof (bytes)) > 0)
    {
    }

    quit();
}

} // namespace padloom
