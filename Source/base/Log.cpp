#include "Log.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <deque>
#include <iostream>
#include <mutex>
#include <thread>
#include <utility>

#include <poll.h>
#include <pthread.h>
#include <unistd.h>

namespace padloom::detail
{
namespace
{
    // Far more than a burst of diagnostics; a full queue means the output has stopped.
    constexpr std::size_t queueCapacity = 4096;

    // How often a writer facing a non-blocking output that is full looks again, and whether
    // it was shut down meanwhile.
    constexpr int retryMs = 100;
}

struct LogWriter::State
{
    explicit State (int fileDescriptor) : fd (fileDescriptor) {}

    // Writes outside the lock, so a stalled output holds up only this thread.
    void run()
    {
        pthread_setname_np (pthread_self(), "PadloomLog");
        std::unique_lock<std::mutex> lock (mutex);
        // Swapped with the queue and emptied after each write, so both keep their storage and a
        // steady trickle of lines allocates nothing here.
        std::deque<std::string> batch;

        for (;;)
        {
            arrived.wait (lock, [this] { return ! lines.empty() || closed; });

            if (closed)
                return;

            batch.swap (lines);
            const auto droppedBefore = std::exchange (droppedSinceReported, 0);
            lock.unlock();

            for (auto& line : batch)
            {
                const bool written = writeAll (line);
                // A line's text is freed before a flush that waited for it returns.
                std::string().swap (line);
                lock.lock();

                // The shutdown counted this line and the rest as dropped.
                if (closed)
                    return;

                if (! written)
                {
                    ++dropped;
                    ++droppedSinceReported;
                }

                ++done;
                finished.notify_all();
                lock.unlock();
            }

            batch.clear();

            if (droppedBefore > 0)
                writeAll ("(" + std::to_string (droppedBefore) + " diagnostic lines dropped: standard output was not being read)\n");

            lock.lock();
        }
    }

    // False when the output refused the text (EPIPE when its reader is gone, EIO, EBADF...) or
    // the writer was shut down before all of it was written. A blocking write that the output
    // does not take is left only when the output takes or refuses it, which is why the exit
    // never waits for this thread.
    bool writeAll (const std::string& text)
    {
        const char* data = text.data();
        std::size_t left = text.size();

        while (left > 0)
        {
            if (closed.load (std::memory_order_relaxed))
                return false;

            const auto result = ::write (fd, data, left);

            if (result > 0)
            {
                data += result;
                left -= (std::size_t) result;
            }
            else if (result < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            {
                pollfd writable { fd, POLLOUT, 0 };
                ::poll (&writable, 1, retryMs);
            }
            else if (! (result < 0 && errno == EINTR))
            {
                return false;
            }
        }

        return true;
    }

    const int fd;
    std::mutex mutex;
    std::condition_variable arrived;
    std::condition_variable finished;
    std::deque<std::string> lines;
    // Lines taken into the queue, and lines the writer is done with (written or dropped).
    std::uint64_t queued = 0;
    std::uint64_t done = 0;
    std::size_t dropped = 0;
    std::size_t droppedSinceReported = 0;
    // Set under the mutex; read without it between two writes.
    std::atomic<bool> closed { false };
    std::thread thread;
};

LogWriter::LogWriter (int fileDescriptor) : state (std::make_unique<State> (fileDescriptor))
{
    state->thread = std::thread ([writing = state.get()] { writing->run(); });
}

LogWriter::~LogWriter()
{
    shutdown (0);

    if (state->thread.joinable())
        state->thread.join();
}

void LogWriter::detach()
{
    state->thread.detach();
}

void LogWriter::queue (std::string line)
{
    {
        const std::lock_guard<std::mutex> lock (state->mutex);

        if (state->closed || state->lines.size() >= queueCapacity)
        {
            ++state->dropped;
            ++state->droppedSinceReported;
            return;
        }

        state->lines.push_back (std::move (line));
        ++state->queued;
    }

    state->arrived.notify_one();
}

bool LogWriter::flush (int timeoutMs)
{
    std::unique_lock<std::mutex> lock (state->mutex);
    const auto target = state->queued;
    return state->finished.wait_for (lock, std::chrono::milliseconds (timeoutMs), [&] { return state->done >= target; });
}

bool LogWriter::shutdown (int timeoutMs)
{
    std::unique_lock<std::mutex> lock (state->mutex);
    const auto target = state->queued;
    state->finished.wait_for (lock, std::chrono::milliseconds (timeoutMs), [&] { return state->done >= target || state->closed; });

    const auto unwritten = (std::size_t) (state->queued - state->done);
    state->closed = true;
    state->dropped += unwritten;
    state->done = state->queued;
    state->lines.clear();
    lock.unlock();

    state->arrived.notify_one();
    state->finished.notify_all();
    return unwritten == 0;
}

std::size_t LogWriter::droppedCount()
{
    const std::lock_guard<std::mutex> lock (state->mutex);
    return state->dropped;
}
}

namespace
{
// Enough for a reader that is still reading to take the last lines, and short enough that a
// stalled one does not keep a process that has stopped playing alive.
constexpr int drainAtExitMs = 500;

// Made on first use and never destroyed: its thread may be blocked in a write when the process
// ends. That write holds no lock the exit needs, so the process ends at once after the
// shutdown's short wait.
padloom::detail::LogWriter& writer()
{
    static padloom::detail::LogWriter* const instance = [] {
        auto* made = new padloom::detail::LogWriter (STDOUT_FILENO);
        made->detach();
        std::atexit ([] { writer().shutdown (drainAtExitMs); });
        return made;
    }();

    return *instance;
}
}

namespace padloom
{
namespace
{
    std::atomic<bool> verbose { false };
}

bool isVerbose() noexcept
{
    return verbose.load (std::memory_order_relaxed);
}

void setVerbose (bool on) noexcept
{
    verbose.store (on, std::memory_order_relaxed);
}

namespace detail
{
    void queueLine (std::string line)
    {
        writer().queue (std::move (line));
    }

    // Diagnostics logged before it come first, as far as standard output takes them.
    void writeError (const std::string& line)
    {
        flushLog (200);
        static std::mutex writing;
        const std::lock_guard<std::mutex> lock (writing);
        std::cerr << line << std::flush;
    }
}

bool flushLog (int timeoutMs)
{
    return writer().flush (timeoutMs);
}

std::size_t droppedLogLines()
{
    return writer().droppedCount();
}
}
