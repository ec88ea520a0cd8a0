#pragma once

#include <cstddef>
#include <string>
#include <string_view>

/*
    A preset's text as it goes to the framework's XML parser. The parser never returns from a
    processing instruction followed by text inside an element, and nothing in a preset uses
    processing instructions, so they are taken out first. The parser also expands the entities a
    document type declares with no bound on their recursion, which a file of a few bytes
    overflows the stack with; a preset declares neither, so a text that does is refused before
    the parser sees it.

    A preset is a few kilobytes; a file far larger is no preset, and is not read whole.
*/
namespace PresetText
{
    constexpr int maxMebibytes = 1;
    constexpr std::size_t maxBytes = (std::size_t) maxMebibytes * 1024 * 1024;

    // The text without its processing instructions (the XML declaration among them), in one pass;
    // an unterminated one and all after it stay, for the parser to refuse.
    std::string withoutProcessingInstructions (std::string_view text);

    enum class Verdict { parsable, declaresTypes };

    // Whether the parser may be given the text, its processing instructions taken out.
    Verdict screen (std::string_view text);
}
