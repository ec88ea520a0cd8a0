#pragma once

#include <mutex>

#include <pthread.h>

namespace padloom
{

/*
    Wakes one thread out of a blocking system call that offers no other way in: hidapi's timed read
    waits in poll() on a descriptor it keeps to itself. The waiting thread brackets the call with
    beginWait and endWait; interrupt, from any thread, sends it a signal whose handler does nothing,
    and poll() returns early (a handler never resumes it). The handler is installed with SA_RESTART,
    so every other system call of that thread resumes as if nothing had happened.

    A wake asked for outside a wait is kept for the next one, which then does not block. One that
    lands in the instant between beginWait and the thread's entry into poll() is not seen until the
    call returns by itself, so callers bound their waits.

    The signal is SIGRTMIN + 4, which nothing else in Padloom or its libraries uses. The handler is
    installed once per process, by the first WaitInterrupter.
*/
class WaitInterrupter
{
public:
    WaitInterrupter();

    // On the waiting thread, right before the blocking call: false (and the wake taken) when a
    // wake is already waiting, so the call need not be made.
    bool beginWait();
    // Right after the call: true when a wake came during it, so a failure it returned may be
    // nothing but the interruption.
    bool endWait();

    // From any thread.
    void interrupt();

private:
    std::mutex mutex;
    pthread_t waiter {};
    bool waiting = false;
    bool wakePending = false;
};

} // namespace padloom
