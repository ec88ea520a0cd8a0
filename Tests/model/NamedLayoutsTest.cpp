/*
 * Compares the whole list of named layouts, in order, with the up-left and up-right intervals
 * expected in 12 and in 31 steps, copying each entry into a local type that can be compared and
 * printed.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "model/NamedLayouts.h"

namespace padloom
{

// The layouts by name, checked against their well-known intervals in 12 and in 31 steps.
namespace
{
    struct Expected
    {
        std::string name;
        int upLeft, upRight;
    };

    std::vector<Expected> shown (int steps)
    {
        std::vector<Expected> layouts;

        for (const auto& layout : NamedLayouts::forSteps (steps))
            layouts.push_back ({ layout.name, layout.upLeft, layout.upRight });

        return layouts;
    }

    bool operator== (const Expected& a, const Expected& b)
    {
        return a.name == b.name && a.upLeft == b.upLeft && a.upRight == b.upRight;
    }

    // Lets GoogleTest print readable entries when a comparison fails.
    std::ostream& operator<< (std::ostream& out, const Expected& e)
    {
        return out << e.name << " " << e.upLeft << "/" << e.upRight;
    }

    TEST (NamedLayouts, TwelveSteps)
    {
        EXPECT_EQ (NamedLayouts::fifthOf (12), 7);
        EXPECT_EQ (shown (12),
                   std::vector<Expected> (
                       { { "Wicki-Hayden", 5, 7 }, { "Harmonic table", 3, 4 }, { "Janko", -1, 1 }, { "Bosanquet-Wilson", -1, 1 }, { "Fourths", 4, 5 } }));
    }

    // 31 steps: whole tone 5, diatonic semitone 3, chromatic semitone 2, major third 10.
    TEST (NamedLayouts, ThirtyOneStepsKeepTheTwoSemitonesApart)
    {
        EXPECT_EQ (NamedLayouts::fifthOf (31), 18);
        // With a fifth of 18 the fourth is 31 - 18 = 13. Janko moves by 3 both ways while
        // Bosanquet-Wilson uses -2 and 3, two layouts that coincide in 12 steps.
        EXPECT_EQ (shown (31),
                   std::vector<Expected> (
                       { { "Wicki-Hayden", 13, 18 }, { "Harmonic table", 8, 10 }, { "Janko", -3, 3 }, { "Bosanquet-Wilson", -2, 3 }, { "Fourths", 10, 13 } }));
    }
}

} // namespace padloom
