#include "model/PresetText.h"

#include <cctype>

namespace
{
    constexpr auto notFound = std::string_view::npos;

    bool startsWith (std::string_view text, std::size_t at, std::string_view prefix)
    {
        return text.size() - at >= prefix.size() && text.compare (at, prefix.size(), prefix) == 0;
    }

    bool startsWithIgnoringCase (std::string_view text, std::size_t at, std::string_view upperCasePrefix)
    {
        if (text.size() - at < upperCasePrefix.size())
            return false;

        for (std::size_t i = 0; i < upperCasePrefix.size(); ++i)
            if (std::toupper ((unsigned char) text[at + i]) != upperCasePrefix[i])
                return false;

        return true;
    }

    // Where the text goes on after the first terminator from `from`, or notFound.
    std::size_t past (std::string_view text, std::size_t from, std::string_view terminator)
    {
        const auto at = text.find (terminator, from);
        return at == notFound ? notFound : at + terminator.size();
    }

    // Anywhere outside a comment or character data, in any letter case. The parser reads a
    // declaration only before the root, but nothing in a preset names one anywhere.
    bool declaresTypes (std::string_view text)
    {
        for (auto at = text.find ("<!"); at != notFound; at = text.find ("<!", at))
        {
            if (startsWith (text, at, "<!--"))
                at = past (text, at + 4, "-->");
            else if (startsWith (text, at, "<![CDATA["))
                at = past (text, at + 9, "]]>");
            else if (startsWithIgnoringCase (text, at + 2, "DOCTYPE") || startsWithIgnoringCase (text, at + 2, "ENTITY"))
                return true;
            else
                at += 2;
        }

        return false;
    }
}

std::string PresetText::withoutProcessingInstructions (std::string_view text)
{
    std::string kept;
    kept.reserve (text.size());
    std::size_t from = 0;

    for (auto start = text.find ("<?"); start != notFound; start = text.find ("<?", from))
    {
        const auto end = text.find ("?>", start + 2);

        if (end == notFound)
            break;

        kept.append (text, from, start - from);
        from = end + 2;
    }

    kept.append (text, from);
    return kept;
}

PresetText::Verdict PresetText::screen (std::string_view text)
{
    if (declaresTypes (text))
        return Verdict::declaresTypes;

    return Verdict::parsable;
}
