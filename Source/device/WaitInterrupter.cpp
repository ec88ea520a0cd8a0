#include "WaitInterrupter.h"

#include <csignal>
#include <utility>

namespace padloom
{

namespace
{
    int wakeSignal()
    {
        return SIGRTMIN + 4;
    }

    void installHandler()
    {
        static std::once_flag installed;

        std::call_once (installed, [] {
            struct sigaction action = {};
            action.sa_handler = [] (int) {};
            sigemptyset (&action.sa_mask);
            action.sa_flags = SA_RESTART;
            sigaction (wakeSignal(), &action, nullptr);
        });
    }
}

WaitInterrupter::WaitInterrupter()
{
    installHandler();
}

bool WaitInterrupter::beginWait()
{
    const std::lock_guard<std::mutex> lock (mutex);

    if (std::exchange (wakePending, false))
        return false;

    waiter = pthread_self();
    waiting = true;
    return true;
}

bool WaitInterrupter::endWait()
{
    const std::lock_guard<std::mutex> lock (mutex);
    waiting = false;
    return std::exchange (wakePending, false);
}

// The waiter is signalled only while it is inside its wait, under the lock it leaves the wait
// by, so the signal never reaches a thread that has moved on or ended.
void WaitInterrupter::interrupt()
{
    const std::lock_guard<std::mutex> lock (mutex);
    wakePending = true;

    if (waiting)
        pthread_kill (waiter, wakeSignal());
}

} // namespace padloom
