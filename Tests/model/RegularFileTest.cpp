#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "model/RegularFile.h"

namespace padloom
{

namespace
{
    struct TextCase
    {
        const char* name;
        std::string bytes;
        std::vector<juce::juce_wchar> characters;
    };

    juce::String ofCharacters (const std::vector<juce::juce_wchar>& characters)
    {
        juce::String text;

        for (auto c : characters)
            text += c;

        return text;
    }

    // Well-formed UTF-8 is read as UTF-8; anything else byte by byte as Windows-1252, so that a lead
    // byte without its continuation bytes never reaches a string function that would follow it
    // past the end of the text (JUCE 8 takes the first three of the broken cases for UTF-8).
    TEST (RegularFileTest, ReadsWellFormedUtf8AsUtf8AndAnythingElseAsWindows1252)
    {
        const TextCase cases[] = {
            { "ASCII", "<a/>", { '<', 'a', '/', '>' } },
            { "two, three and four bytes", "\xc3\xa9\xe2\x82\xac\xf0\x9d\x84\x9e", { 0xe9, 0x20ac, 0x1d11e } },
            { "a byte-order mark skipped", "\xef\xbb\xbfok", { 'o', 'k' } },
            { "two lead bytes", "a\xd8\xd8", { 'a', 0xd8, 0xd8 } },
            { "a three-byte lead before ASCII", "\xec\x31\n", { 0xec, '1', '\n' } },
            { "a lead byte at the end", "ab\xe2\x82", { 'a', 'b', 0xe2, 0x201a } },
            { "an overlong slash", "\xc0\xaf", { 0xc0, 0xaf } },
            { "a surrogate", "\xed\xa0\x80", { 0xed, 0xa0, 0x20ac } },
            { "above U+10FFFF", "\xf4\x90\x80\x80", { 0xf4, 0x0007, 0x20ac, 0x20ac } },
            { "a stray continuation byte", "x\x80y", { 'x', 0x20ac, 'y' } },
            { "Windows-1252 up to a NUL", std::string ("\x93q\x94\0z\xff", 6), { 0x201c, 'q', 0x201d } },
        };

        for (const auto& c : cases)
            EXPECT_EQ (RegularFile::textOf (c.bytes.data(), c.bytes.size()), ofCharacters (c.characters)) << c.name;
    }
}

} // namespace padloom
