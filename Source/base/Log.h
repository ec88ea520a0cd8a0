#pragma once

#include <cstddef>
#include <sstream>
#include <string>

/*
    Padloom's diagnostics. A line is built whole and handed to a writer thread through a bounded
    queue, so the thread that logs never waits for standard output: a terminal paused with Ctrl-S,
    a pipe or a journal that stops draining would otherwise stop the engine inside its pass, with
    notes sounding. When the queue is full the line is dropped and counted, and the writer says
    how many were dropped once it can write again. Lines keep their order and never interleave.
*/
namespace padloom
{
    namespace detail
    {
        template <typename... Parts>
        std::string lineOf (const Parts&... parts)
        {
            std::ostringstream line;
            (line << ... << parts) << '\n';
            return line.str();
        }

        void queueLine (std::string line);
        void writeError (const std::string& line);
    }

    // Chatter for whoever chases a problem (each setting chosen, each step of a run): written only
    // when verbose, and then as log writes it. Costs a flag's load when off.
    bool isVerbose() noexcept;
    void setVerbose (bool verbose) noexcept;

    template <typename... Parts>
    void trace (const Parts&... parts)
    {
        if (isVerbose())
            detail::queueLine (detail::lineOf (parts...));
    }

    // What a player should see, warnings among it: one line on standard output, from any thread;
    // never waits.
    template <typename... Parts>
    void log (const Parts&... parts)
    {
        detail::queueLine (detail::lineOf (parts...));
    }

    // A line on standard error, written at once, for what ends the process or stops it from
    // starting: whoever started it sees that line apart from the diagnostics. Only from the
    // message thread or before the threads start, as it may wait for the terminal.
    template <typename... Parts>
    void error (const Parts&... parts)
    {
        detail::writeError (detail::lineOf (parts...));
    }

    // Waits until every line logged before the call has been written, at most timeoutMs; false
    // when standard output did not take them in time. For the end of the process and for tests
    // that read what was printed.
    bool flushLog (int timeoutMs = 2000);

    // Lines dropped so far because the queue was full.
    std::size_t droppedLogLines();
}
