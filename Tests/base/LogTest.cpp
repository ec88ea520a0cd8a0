#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <future>
#include <optional>
#include <string>
#include <utility>

#include <fcntl.h>
#include <unistd.h>

#include "base/Log.h"
#include "support/CapturedStdout.h"

namespace padloom
{

namespace
{
    // Chatter shows only when asked for; what a player should see always does, in order.
    TEST (LogTest, TraceLinesShowOnlyWhenVerbose)
    {
        const bool wasVerbose = padloom::isVerbose();

        for (const bool verbose : { false, true })
        {
            padloom::setVerbose (verbose);
            CapturedStdout::start();
            padloom::trace ("step ", 1);
            padloom::log ("connected");
            padloom::trace ("step ", 2);

            EXPECT_EQ (CapturedStdout::take(), verbose ? "step 1\nconnected\nstep 2\n" : "connected\n");
        }

        padloom::setVerbose (wasVerbose);
    }

    // Long enough for any busy machine; a writer that waits for its output never gets there.
    constexpr auto hangGuard = std::chrono::seconds (10);
    constexpr int hangGuardMs = 10000;

    // Writes to a pipe whose reader has gone fail with EPIPE, as in Padloom, instead of ending
    // the test program.
    struct BrokenPipesIgnored
    {
        BrokenPipesIgnored()
        {
            struct sigaction ignore = {};
            ignore.sa_handler = SIG_IGN;
            sigemptyset (&ignore.sa_mask);
            sigaction (SIGPIPE, &ignore, &previous);
        }

        ~BrokenPipesIgnored() { sigaction (SIGPIPE, &previous, nullptr); }

        struct sigaction previous = {};
    };

    enum class Reader
    {
        reading,
        stalled,
        gone
    };

    // A writer over a pipe in the state its reader left it. The read end is closed before the
    // writer goes, so that a write still waiting for the pipe fails and the writer's thread ends.
    struct PipedWriter
    {
        static int outputFor (Reader reader, int (&ends)[2])
        {
            [[maybe_unused]] const int made = ::pipe2 (ends, O_CLOEXEC);

            // Full to the last byte, and blocking again, as standard output is when its reader
            // stopped reading.
            if (reader == Reader::stalled)
            {
                ::fcntl (ends[1], F_SETFL, O_NONBLOCK);
                const std::string filler (4096, 'x');

                while (::write (ends[1], filler.data(), filler.size()) > 0)
                {
                }

                ::fcntl (ends[1], F_SETFL, 0);
            }

            if (reader == Reader::gone)
                closeReadEnd (ends);

            return ends[1];
        }

        static void closeReadEnd (int (&ends)[2])
        {
            if (ends[0] >= 0)
                ::close (std::exchange (ends[0], -1));
        }

        explicit PipedWriter (Reader reader) : writer (outputFor (reader, ends)) {}

        ~PipedWriter()
        {
            closeReadEnd (ends);
            writer.reset();
            ::close (ends[1]);
        }

        // What the pipe holds, read without waiting.
        std::string taken()
        {
            ::fcntl (ends[0], F_SETFL, O_NONBLOCK);
            std::string text;
            char chunk[4096];

            for (ssize_t got; (got = ::read (ends[0], chunk, sizeof (chunk))) > 0;)
                text.append (chunk, (std::size_t) got);

            return text;
        }

        int ends[2] = { -1, -1 };
        std::optional<detail::LogWriter> writer;
    };

    // Whatever the output does, the writer's shutdown returns, and every line it did not write is
    // counted: a reader that stopped reading (a paused terminal, a stalled journal) leaves the
    // lines queued and the writer inside a write that never returns; one that has gone refuses
    // them with EPIPE and the process plays on. Lines logged after the shutdown are counted too.
    TEST (LogTest, TheWriterEndsWhateverItsOutputDoesAndCountsWhatItDidNotWrite)
    {
        const struct
        {
            const char* what;
            Reader reader;
            bool writerFinishes; // the output takes or refuses every line
            std::size_t dropped;
        } cases[] = {
            { "a reader that reads", Reader::reading, true, 0 },
            { "a reader that stopped reading", Reader::stalled, false, 3 },
            { "a reader that has gone", Reader::gone, true, 3 },
        };

        const BrokenPipesIgnored brokenPipesIgnored;

        for (const auto& c : cases)
        {
            SCOPED_TRACE (c.what);
            PipedWriter piped (c.reader);

            for (const char* line : { "one\n", "two\n", "three\n" })
                piped.writer->queue (line);

            if (c.writerFinishes)
            {
                EXPECT_TRUE (piped.writer->flush (hangGuardMs));
            }

            auto shutdown = std::async (std::launch::async, [&] { return piped.writer->shutdown (100); });

            if (shutdown.wait_for (hangGuard) != std::future_status::ready)
            {
                ADD_FAILURE() << "the shutdown was still waiting for the pipe after " << hangGuard.count() << " s";
                PipedWriter::closeReadEnd (piped.ends);
            }

            EXPECT_EQ (shutdown.get(), c.writerFinishes);
            piped.writer->queue ("late\n");
            EXPECT_EQ (piped.writer->droppedCount(), c.dropped + 1);

            if (c.reader == Reader::reading)
            {
                EXPECT_EQ (piped.taken(), "one\ntwo\nthree\n");
            }
        }
    }
}

} // namespace padloom
