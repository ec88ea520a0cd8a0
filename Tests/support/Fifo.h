#pragma once

#include <chrono>
#include <functional>
#include <future>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <juce_core/juce_core.h>

namespace padloom
{

// A FIFO with nobody at its other end, as a stray one in a presets folder is. A reader that opens
// it the way a regular file is opened waits there for a writer forever.
class Fifo
{
public:
    explicit Fifo (const juce::File& where) : file (where) { made = ::mkfifo (file.getFullPathName().toRawUTF8(), 0600) == 0; }

    ~Fifo() { ::unlink (file.getFullPathName().toRawUTF8()); }

    bool wasMade() const noexcept { return made; }

    // Runs read on a thread of its own and tells whether it came back by itself. One that is still
    // inside after the bound is stuck on the FIFO: a writer then opens the other end and leaves,
    // so that it comes back and its thread ends, and false is returned.
    bool readReturns (const std::function<void()>& read) const
    {
        auto reading = std::async (std::launch::async, read);

        if (reading.wait_for (std::chrono::seconds (10)) == std::future_status::ready)
            return true;

        while (reading.wait_for (std::chrono::milliseconds (10)) != std::future_status::ready)
        {
            const int writer = ::open (file.getFullPathName().toRawUTF8(), O_WRONLY | O_NONBLOCK);

            if (writer >= 0)
                ::close (writer);
        }

        return false;
    }

    const juce::File file;

private:
    bool made = false;
};

} // namespace padloom
