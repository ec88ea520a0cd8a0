#pragma once

#include <cstddef>

#include <juce_core/juce_core.h>

namespace padloom
{

/*
    Reads a file Padloom is pointed at (a preset, a slot's preset, a Scala scale or mapping) whole,
    and only when it is a regular file. Opening a FIFO for reading waits for a writer, and a
    restarted system call keeps waiting through SIGTERM, so a FIFO, a folder, a device or a socket
    is refused before anything reads it: its type is checked first, the file is opened without
    waiting, and the opened descriptor is checked again, so that a path swapped between the two
    looks is caught too. Any thread; it waits for nothing but the disk.
*/
struct RegularFile
{
    // unreadable: there, but the system refused to open or read it.
    enum class Outcome
    {
        read,
        missing,
        notRegular,
        unreadable,
        tooLarge
    };

    // The file's bytes, or why there are none; a file of more than maxBytes is not read beyond
    // maxBytes + 1, whatever size it claims (tooLarge).
    static RegularFile read (const juce::File& file, std::size_t maxBytes);

    // Bytes from outside as text, as JUCE reads a text file (a UTF-16 or UTF-8 byte-order mark
    // honoured; UTF-8, else Windows-1252), but taken as UTF-8 only when every sequence is well
    // formed (RFC 3629). JUCE 8's own check passes a lead byte whose continuation bytes are
    // missing, and its string functions then read past the end of the text.
    static juce::String textOf (const void* data, std::size_t size);
    // The file's bytes as text (textOf).
    juce::String text() const { return textOf (bytes.getData(), bytes.getSize()); }

    Outcome outcome = Outcome::missing;
    juce::MemoryBlock bytes; // the whole file when read
    // What the file is instead, for a line naming it ("a FIFO, not a regular file"); empty unless
    // notRegular.
    juce::String whatItIs;
};

} // namespace padloom
