#pragma once

#include <vector>

namespace padloom
{

/*
    The well-known hexagonal layouts, as the two intervals of the isomorphic layout (to the upper
    left and to the upper right neighbour; along a row the step is their difference), in steps of
    an equal division of the octave. Each follows from the division's best fifth f (in n steps):
    the whole tone is 2f - n, the major third 4f - 2n, the diatonic semitone 3n - 5f and the
    chromatic one 7f - 4n. In 12 steps they are the familiar ones; in the meantone divisions (19,
    31, ...) Bosanquet-Wilson keeps its diatonic and chromatic semitones apart.
*/
namespace NamedLayouts
{
    struct Layout
    {
        const char* name;
        int upLeft;
        int upRight;
    };

    // The division's best fifth, in steps.
    int fifthOf (int steps);

    // Wicki-Hayden, the harmonic table, Janko, Bosanquet-Wilson and fourths, in that order; for a
    // scale that is no equal division, from the degree that stands for its fifth.
    std::vector<Layout> forSteps (int steps, int fifth);
    inline std::vector<Layout> forSteps (int steps)
    {
        return forSteps (steps, fifthOf (steps));
    }
}

} // namespace padloom
