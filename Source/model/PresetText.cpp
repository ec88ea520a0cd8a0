#include "model/PresetText.h"

namespace padloom
{

namespace
{
    constexpr auto notFound = std::string_view::npos;

    bool startsWith (std::string_view text, std::size_t at, std::string_view prefix)
    {
        return at <= text.size() && text.size() - at >= prefix.size() && text.compare (at, prefix.size(), prefix) == 0;
    }

    // ASCII only, whatever the locale: the markup is ASCII, and the parser's names and white
    // space beyond it are no preset's.
    char upperCase (char c)
    {
        return c >= 'a' && c <= 'z' ? (char) (c - 'a' + 'A') : c;
    }
    bool isDigit (char c)
    {
        return c >= '0' && c <= '9';
    }
    bool isHexDigit (char c)
    {
        return isDigit (c) || (upperCase (c) >= 'A' && upperCase (c) <= 'F');
    }
    bool isSpace (char c)
    {
        return c == ' ' || c == '\t' || c == '\r' || c == '\n';
    }

    bool isNameChar (char c)
    {
        return isDigit (c) || (upperCase (c) >= 'A' && upperCase (c) <= 'Z') || c == '_' || c == ':' || c == '.' || c == '-';
    }

    bool startsWithIgnoringCase (std::string_view text, std::size_t at, std::string_view upperCasePrefix)
    {
        if (at > text.size() || text.size() - at < upperCasePrefix.size())
            return false;

        for (std::size_t i = 0; i < upperCasePrefix.size(); ++i)
            if (upperCase (text[at + i]) != upperCasePrefix[i])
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

    /*
        Reads the text as the parser does, from its start to the end of the root, counting the
        elements open at each point: the parser's recursion. It follows well-formed markup only.
        After an error the parser reads on from wherever it stopped, perhaps inside what was
        taken here for an attribute value, and from there its reading and this one part; so the
        walk ends at the first thing it does not recognise, and the text goes no further.

        Each step takes what it recognises at the current place, and nothing otherwise.
    */
    class Walk
    {
    public:
        explicit Walk (std::string_view textToWalk) : text (textToWalk) {}

        PresetText::Verdict throughRoot()
        {
            using Verdict = PresetText::Verdict;

            while (space() || comment())
            {
            }

            for (;;)
            {
                const auto tag = startTag();

                if (tag == Tag::none)
                    return Verdict::malformed;

                if (tag == Tag::open && ++depth > PresetText::maxDepth)
                    return Verdict::tooDeep;

                // On to the next start tag, or to the end of the root.
                while (depth > 0 && (characters() || comment() || characterData() || endTag()))
                {
                }

                if (depth == 0)
                    return Verdict::parsable;
            }
        }

    private:
        enum class Tag
        {
            none,
            open,
            empty
        };

        // '<' and a name, then attributes, each a name, '=' and a quoted value, then '>' or '/>'.
        Tag startTag()
        {
            if (! (take ("<") && name()))
                return Tag::none;

            for (;;)
            {
                space();

                if (take ("/>"))
                    return Tag::empty;

                if (take (">"))
                    return Tag::open;

                if (! attribute())
                    return Tag::none;
            }
        }

        bool attribute()
        {
            if (! name())
                return false;

            space();

            if (! take ("="))
                return false;

            space();
            return quoted();
        }

        // Up to the quote the value began with.
        bool quoted()
        {
            if (! (startsWith (text, at, "\"") || startsWith (text, at, "'")))
                return false;

            const char quote = text[at++];

            while (reference() || other ('&', quote))
            {
            }

            return take (quote);
        }

        // Up to the next markup.
        bool characters()
        {
            const auto from = at;

            while (reference() || other ('&', '<'))
            {
            }

            return at > from;
        }

        // A name or a character number between '&' and ';', which the parser reads as the text
        // has it. After anything else it would read on to the next ';', wherever that is, and
        // parse an unknown name that begins with '<' as elements.
        bool reference()
        {
            if (! startsWith (text, at, "&"))
                return false;

            auto end = at + 1;
            auto accepts = isNameChar;
            auto mostChars = text.size();

            if (startsWith (text, end, "#x") || startsWith (text, end, "#X"))
            {
                end += 2;
                accepts = isHexDigit;
                mostChars = 8;
            }
            else if (startsWith (text, end, "#"))
            {
                end += 1;
                accepts = isDigit;
                mostChars = 8;
            }

            const auto first = end;

            while (end < text.size() && end - first < mostChars && accepts (text[end]))
                ++end;

            return end > first && startsWith (text, end, ";") && skipTo (end + 1);
        }

        // As the parser ends an element: whatever stands up to the next '>'.
        bool endTag()
        {
            if (! (startsWith (text, at, "</") && skipTo (past (text, at + 2, ">"))))
                return false;

            --depth;
            return true;
        }

        bool comment() { return startsWith (text, at, "<!--") && skipTo (past (text, at + 4, "-->")); }
        bool characterData() { return startsWith (text, at, "<![CDATA[") && skipTo (past (text, at + 9, "]]>")); }

        bool name() { return skipWhile (isNameChar); }
        bool space() { return skipWhile (isSpace); }

        bool skipWhile (bool (*accepts) (char))
        {
            const auto from = at;

            while (at < text.size() && accepts (text[at]))
                ++at;

            return at > from;
        }

        // One character that is neither of the two.
        bool other (char one, char another)
        {
            if (at == text.size() || text[at] == one || text[at] == another)
                return false;

            ++at;
            return true;
        }

        bool take (char expected) { return take (std::string_view (&expected, 1)); }
        bool take (std::string_view expected) { return startsWith (text, at, expected) && skipTo (at + expected.size()); }

        bool skipTo (std::size_t end)
        {
            if (end == notFound)
                return false;

            at = end;
            return true;
        }

        const std::string_view text;
        std::size_t at = 0;
        int depth = 0;
    };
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

    return Walk (text).throughRoot();
}

} // namespace padloom
