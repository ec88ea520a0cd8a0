#pragma once

#include <iostream>
#include <mutex>
#include <sstream>

namespace padloom
{
    // Padloom's diagnostics: one line on stdout per call, from any thread. The line is built first
    // and written whole, then flushed, so lines from two threads never interleave and the last one
    // still shows when the process is ended.
    template <typename... Parts>
    void log (const Parts&... parts)
    {
        std::ostringstream line;
        (line << ... << parts) << '\n';

        static std::mutex writing;
        const std::lock_guard<std::mutex> lock (writing);
        std::cout << line.str() << std::flush;
    }
}
