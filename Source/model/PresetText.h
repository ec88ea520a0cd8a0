#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace padloom
{

/*
    A preset's text as it goes to the framework's XML parser. The parser never returns from a
    processing instruction followed by text inside an element, and nothing in a preset uses
    processing instructions, so they are taken out first.

    The parser recurses without a bound, once for each level of nested elements and once for
    each declared entity that refers to another, so a small file can overflow the stack. A
    preset declares no document type and no entities, and nests two levels deep (the root and
    its tables): a text that declares either, or nests far deeper, is refused before the parser
    sees it. So is a file far larger than the few kilobytes of a preset, which is never read whole.
*/
namespace PresetText
{
    constexpr int maxMebibytes = 1;
    constexpr std::size_t maxBytes = (std::size_t) maxMebibytes * 1024 * 1024;
    constexpr int maxDepth = 64; // levels of elements, the root being the first

    // The text without its processing instructions (the XML declaration among them), in one pass;
    // an unterminated one and all after it stay, and make the text no XML.
    std::string withoutProcessingInstructions (std::string_view text);

    // malformed: anything but well-formed markup up to the end of the root. The parser reads on
    // after an error, where a depth measured beforehand no longer bounds its own; such a text is
    // no XML.
    enum class Verdict
    {
        parsable,
        declaresTypes,
        tooDeep,
        malformed
    };

    // Whether the parser may be given the text, its processing instructions taken out; one pass
    // over it for declarations, and one up to the end of the root for the depth.
    Verdict screen (std::string_view text);
}

} // namespace padloom
