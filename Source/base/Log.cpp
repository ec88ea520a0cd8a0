#include "Log.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <deque>
#include <iostream>
#include <mutex>
#include <thread>
#include <utility>

#include <pthread.h>

namespace
{
    // Far more than a burst of diagnostics; a full queue means standard output has stopped.
    constexpr std::size_t queueCapacity = 4096;

    class LogWriter
    {
    public:
        LogWriter()
        {
            std::thread ([this] { run(); }).detach();
        }

        void queue (std::string line)
        {
            {
                const std::lock_guard<std::mutex> lock (mutex);

                if (lines.size() >= queueCapacity)
                {
                    ++dropped;
                    ++droppedSinceWritten;
                    return;
                }

                lines.push_back (std::move (line));
                ++queued;
            }

            arrived.notify_one();
        }

        bool flush (int timeoutMs)
        {
            std::unique_lock<std::mutex> lock (mutex);
            const auto target = queued;
            return written.wait_for (lock, std::chrono::milliseconds (timeoutMs), [&] { return writtenCount >= target; });
        }

        std::size_t droppedCount()
        {
            const std::lock_guard<std::mutex> lock (mutex);
            return dropped;
        }

    private:
        // Writes outside the lock, so a stalled standard output holds up only this thread.
        void run()
        {
            pthread_setname_np (pthread_self(), "PadloomLog");
            std::unique_lock<std::mutex> lock (mutex);
            // Swapped with the queue and emptied after each write, so both keep their storage and a
            // steady trickle of lines allocates nothing here; a line's text is freed before a flush
            // that waited for it returns.
            std::deque<std::string> batch;

            for (;;)
            {
                arrived.wait (lock, [this] { return ! lines.empty() || droppedSinceWritten > 0; });
                batch.swap (lines);
                const auto droppedNow = std::exchange (droppedSinceWritten, 0);
                lock.unlock();

                for (const auto& line : batch)
                    std::cout << line;

                if (droppedNow > 0)
                    std::cout << "(" << droppedNow << " diagnostic lines dropped: standard output was not being read)\n";

                std::cout << std::flush;
                const auto writtenNow = batch.size();
                batch.clear();
                lock.lock();
                writtenCount += writtenNow;
                written.notify_all();
            }
        }

        std::mutex mutex;
        std::condition_variable arrived;
        std::condition_variable written;
        std::deque<std::string> lines;
        std::uint64_t queued = 0;
        std::uint64_t writtenCount = 0;
        std::size_t dropped = 0;
        std::size_t droppedSinceWritten = 0;
    };

    // Made on first use and never destroyed: its thread may be blocked in a write when the process
    // ends. What was logged is written before a normal exit, unless standard output is stalled.
    LogWriter& writer()
    {
        static LogWriter* const instance = []
        {
            auto* made = new LogWriter();
            std::atexit ([] { padloom::flushLog(); });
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
