/*
 * Reads a file into memory under a size bound, and turns raw bytes into text. The read checks the
 * file's type by path before opening and by descriptor afterwards, and bytes are kept only when
 * the whole file fitted. Decoding goes by byte-order mark first, then by a strict UTF-8 check, and
 * falls back to Windows-1252, so text that is not valid UTF-8 still yields a string.
 */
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
    // Every sequence is one that RFC 3629 allows: no stray continuation byte, no lead byte without
    // all of its continuation bytes, no overlong form, no surrogate, nothing above U+10FFFF.
    bool isWellFormedUtf8 (const juce::uint8* text, std::size_t size)
    {
        for (std::size_t i = 0; i < size;)
        {
            const auto lead = text[i];
            std::size_t continuations = 0;
            juce::uint8 lowest = 0x80, highest = 0xbf; // of the first continuation byte

            if (lead < 0x80)
                continuations = 0;
            else if (lead >= 0xc2 && lead <= 0xdf)
                continuations = 1;
            else if (lead >= 0xe0 && lead <= 0xef)
            {
                continuations = 2;
                // After e0, a byte below a0 would be an overlong form; after ed, one above 9f
                // would make a surrogate (ed a0 80 is U+D800).
                lowest = lead == 0xe0 ? 0xa0 : 0x80;
                highest = lead == 0xed ? 0x9f : 0xbf;
            }
            else if (lead >= 0xf0 && lead <= 0xf4)
            {
                continuations = 3;
                // The same for four bytes: f0 80 would start an overlong form, and f4 90 80 80
                // would be U+110000.
                lowest = lead == 0xf0 ? 0x90 : 0x80;
                highest = lead == 0xf4 ? 0x8f : 0xbf;
            }
            else
                return false;

            // Since i < size, the subtraction cannot wrap. A text ending in e2 82 has 1 byte left
            // where 2 are needed, and is rejected before the loop could index past the end.
            if (size - i - 1 < continuations)
                return false;

            for (std::size_t k = 1; k <= continuations; ++k)
            {
                const auto byte = text[i + k];

                if (k == 1 ? (byte < lowest || byte > highest) : (byte & 0xc0) != 0x80)
                    return false;
            }

            i += continuations + 1;
        }

        return true;
    }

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

    // Call it straight after the failed call, before another can change errno. ENOTDIR counts as
    // missing because a parent in the path is no folder.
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
    const auto& path = file.getFullPathName();
    struct stat status = {};

    // Judges whatever status holds at the time, so it serves both the stat and the later fstat;
    // true means the result is filled in and the read must stop.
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

    // O_NONBLOCK keeps the open from waiting if a FIFO has replaced the file since the stat, and
    // O_NOCTTY keeps a terminal from becoming the controlling one.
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
        // The request shrinks near the bound: with maxBytes 20000, a full first read of 16384
        // leaves at most 3617 for the next, so total never exceeds 20001.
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

    // The extra byte tells the cases apart: a file of exactly maxBytes is still read whole.
    result.outcome = total > maxBytes ? Outcome::tooLarge : Outcome::read;

    if (result.outcome == Outcome::tooLarge)
        result.bytes.reset();

    return result;
}

juce::String RegularFile::textOf (const void* data, std::size_t size)
{
    const auto* bytes = static_cast<const juce::uint8*> (data);

    // JUCE's UTF-16 reading and its one byte as one character are safe on any bytes.
    if (size < 2 || juce::CharPointer_UTF16::isByteOrderMarkBigEndian (bytes) || juce::CharPointer_UTF16::isByteOrderMarkLittleEndian (bytes))
        return juce::String::createStringFromData (data, (int) size);

    if (size >= 3 && juce::CharPointer_UTF8::isByteOrderMark (bytes))
    {
        bytes += 3;
        size -= 3;
    }

    const auto* start = reinterpret_cast<const char*> (bytes);

    if (isWellFormedUtf8 (bytes, size))
        return juce::String (juce::CharPointer_UTF8 (start), juce::CharPointer_UTF8 (start + size));

    // Up to the first NUL, as JUCE's own reading of Windows-1252.
    juce::String text;
    // Windows-1252 characters take at most three bytes in UTF-8, as the euro sign (0x80) does, so
    // the appends below need not grow the string.
    text.preallocateBytes (size * 3);

    for (std::size_t i = 0; i < size && bytes[i] != 0; ++i)
        text += juce::CharacterFunctions::getUnicodeCharFromWindows1252Codepage (bytes[i]);

    return text;
}

} // namespace padloom
