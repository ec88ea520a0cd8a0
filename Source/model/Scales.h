#pragma once

#include <array>
#include <cstdint>
#include <initializer_list>

namespace padloom
{

/*
    The scales the pads can be lit by, as the 12-tone pitch classes above their root. The list only
    grows at its end: a preset keeps a scale as its place in it.
*/
namespace Scales
{
    struct Scale
    {
        const char* name;
        std::uint16_t pitchClasses; // bit n: n semitones above the root

        constexpr bool contains (int semitonesAboveRoot) const noexcept { return (pitchClasses >> semitonesAboveRoot) & 1u; }
    };

    constexpr std::uint16_t of (std::initializer_list<int> semitones)
    {
        std::uint16_t bits = 0;

        for (const int s : semitones)
            bits = (std::uint16_t) (bits | (1u << s));

        return bits;
    }

    constexpr std::array<Scale, 14> all { {
        { "Major", of ({ 0, 2, 4, 5, 7, 9, 11 }) },
        { "Natural minor", of ({ 0, 2, 3, 5, 7, 8, 10 }) },
        { "Harmonic minor", of ({ 0, 2, 3, 5, 7, 8, 11 }) },
        { "Melodic minor", of ({ 0, 2, 3, 5, 7, 9, 11 }) },
        { "Dorian", of ({ 0, 2, 3, 5, 7, 9, 10 }) },
        { "Phrygian", of ({ 0, 1, 3, 5, 7, 8, 10 }) },
        { "Lydian", of ({ 0, 2, 4, 6, 7, 9, 11 }) },
        { "Mixolydian", of ({ 0, 2, 4, 5, 7, 9, 10 }) },
        { "Locrian", of ({ 0, 1, 3, 5, 6, 8, 10 }) },
        { "Major pentatonic", of ({ 0, 2, 4, 7, 9 }) },
        { "Minor pentatonic", of ({ 0, 3, 5, 7, 10 }) },
        { "Blues", of ({ 0, 3, 5, 6, 7, 10 }) },
        { "Whole tone", of ({ 0, 2, 4, 6, 8, 10 }) },
        { "Chromatic", of ({ 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11 }) },
    } };
}

} // namespace padloom
