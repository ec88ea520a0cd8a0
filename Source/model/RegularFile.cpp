#include "model/RegularFile.h"

#include <algorithm>
#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace padloom
{

namespace
{
    const char* kindOf (mode_t mode)
    {
        if (S_ISDIR (mode))
            return "a folder";

        if (S_ISFIFO (mode))
            return "a FIFO";

        if (S_ISCHR (mode) || S_ISBLK (mode))
            return "a device";

        if (S_ISSOCK (mode))
            return "a socket";

        return "a special file";
    }

    RegularFile::Outcome outcomeOfErrno()
    {
        return errno == ENOENT || errno == ENOTDIR ? RegularFile::Outcome::missing : RegularFile::Outcome::unreadable;
    }

    // Closes the descriptor however the read ends.
    struct Descriptor
    {
        explicit Descriptor (int opened) : fd (opened) {}
        ~Descriptor()
        {
            if (fd >= 0)
                ::close (fd);
        }

        const int fd;
    };
}

RegularFile RegularFile::read (const juce::File& file, std::size_t maxBytes)
{
    RegularFile result;
    const auto path = file.getFullPathName();
    struct stat status = {};

    const auto refuseUnlessRegular = [&result, &status] {
        if (S_ISREG (status.st_mode))
            return false;

        result.outcome = Outcome::notRegular;
        result.whatItIs = kindOf (status.st_mode) + juce::String (", not a regular file");
        return true;
    };

    // juce::File() has an empty path, which names nothing.
    if (path.isEmpty())
        return result;

    if (::stat (path.toRawUTF8(), &status) != 0)
    {
        result.outcome = outcomeOfErrno();
        return result;
    }

    if (refuseUnlessRegular())
        return result;

    const Descriptor opened (::open (path.toRawUTF8(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));

    if (opened.fd < 0)
    {
        result.outcome = outcomeOfErrno();
        return result;
    }

    if (::fstat (opened.fd, &status) != 0)
    {
        result.outcome = Outcome::unreadable;
        return result;
    }

    if (refuseUnlessRegular())
        return result;

    // Up to one byte past the bound: a file that grows as it is read may never end.
    const auto bound = maxBytes + 1;
    std::size_t total = 0;
    char chunk[16384];

    while (total < bound)
    {
        const auto length = ::read (opened.fd, chunk, std::min (sizeof (chunk), bound - total));

        if (length < 0 && errno == EINTR)
            continue;

        if (length < 0)
        {
            result.outcome = Outcome::unreadable;
            result.bytes.reset();
            return result;
        }

        if (length == 0)
            break;

        result.bytes.append (chunk, (std::size_t) length);
        total += (std::size_t) length;
    }

    result.outcome = total > maxBytes ? Outcome::tooLarge : Outcome::read;

    if (result.outcome == Outcome::tooLarge)
        result.bytes.reset();

    return result;
}

} // namespace padloom
