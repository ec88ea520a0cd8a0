#pragma once

#include <iostream>
#include <mutex>
#include <sstream>

namespace padloom
{
    namespace detail
    {
        // The line is built first and written whole, then flushed, so lines from two threads
        // never interleave and the last one still shows when the process is ended.
        template <typename... Parts>
        void writeLine (std::ostream& out, const Parts&... parts)
        {
            std::ostringstream line;
            (line << ... << parts) << '\n';

            static std::mutex writing;
            const std::lock_guard<std::mutex> lock (writing);
            out << line.str() << std::flush;
        }
    }

    // Padloom's diagnostics: one line on stdout per call, from any thread.
    template <typename... Parts>
    void log (const Parts&... parts)
    {
        detail::writeLine (std::cout, parts...);
    }

    // A line on stderr, for what ends the process or stops it from starting: whoever started it
    // sees that line apart from the diagnostics.
    template <typename... Parts>
    void error (const Parts&... parts)
    {
        detail::writeLine (std::cerr, parts...);
    }
}
