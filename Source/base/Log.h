#pragma once

#include <cstddef>
#include <memory>
#include <sstream>
#include <string>

/*
    Padloom's diagnostics. A line is built whole and handed to a writer thread through a bounded
    queue, so the thread that logs never waits for standard output: a terminal paused with Ctrl-S,
    a pipe or a journal that stops draining would otherwise stop the engine inside its pass, with
    notes sounding. When the queue is full the line is dropped and counted, and the writer says
    how many were dropped once it can write again. Lines keep their order and never interleave.
    Output that is gone (a reader that exited: EPIPE, SIGPIPE being handled by the process) is
    treated like output that is full: its lines are dropped and counted. At the end of the
    process the log has a short time to drain; what standard output has not taken by then is
    dropped and counted, and the exit never waits for the writer.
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

    /*
            The writer behind the log: a thread that writes queued lines to one file descriptor
            with write(2), so no stdio lock is ever held while it waits for its output. The log
            has one, on standard output, made on first use and never destroyed; tests make their
            own over a pipe. Any thread may call every function.
        */
    class LogWriter
    {
    public:
        explicit LogWriter (int fileDescriptor);
        // Drops what is not written yet, then waits for the thread, which ends as soon as a
        // write in progress returns: give it output that takes or refuses what it writes.
        ~LogWriter();

        // Never waits: a full queue, or a writer that was shut down, drops the line and
        // counts it.
        void queue (std::string line);

        // Waits until every line queued before the call has been written, or dropped because
        // the output refused it or the writer was shut down; false when that took longer than
        // timeoutMs.
        bool flush (int timeoutMs);

        // Gives the lines queued so far timeoutMs to be written, then stops writing for good:
        // lines still unwritten and any queued later are dropped and counted. Returns within
        // about timeoutMs whatever the output does; false when lines were dropped by it.
        bool shutdown (int timeoutMs);

        // Lines dropped so far: the queue was full, the output refused them (EPIPE, EIO...),
        // or the writer was shut down before they were written.
        std::size_t droppedCount();

        // For a writer that is never destroyed: its thread goes on by itself and is never
        // waited for, since it may be blocked in a write when the process ends.
        void detach();

    private:
        struct State;
        std::unique_ptr<State> state;
    };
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

// Waits until every line logged before the call has been written (or dropped, standard output
// being gone), at most timeoutMs; false when standard output did not take them in time. For
// tests that read what was printed, and for error(), whose line comes after them.
bool flushLog (int timeoutMs = 2000);

// Lines dropped so far: the queue was full, standard output refused them, or the process
// ended before standard output took them.
std::size_t droppedLogLines();
}
