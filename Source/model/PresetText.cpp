#include "model/PresetText.h"

std::string PresetText::withoutProcessingInstructions (std::string_view text)
{
    std::string kept;
    kept.reserve (text.size());
    std::size_t from = 0;

    for (auto start = text.find ("<?"); start != std::string_view::npos; start = text.find ("<?", from))
    {
        const auto end = text.find ("?>", start + 2);

        if (end == std::string_view::npos)
            break;

        kept.append (text, from, start - from);
        from = end + 2;
    }

    kept.append (text, from);
    return kept;
}
