#include "model/NamedLayouts.h"

#include <cmath>

namespace padloom
{

int NamedLayouts::fifthOf (int steps)
{
    return (int) std::lround (steps * std::log2 (1.5));
}

std::vector<NamedLayouts::Layout> NamedLayouts::forSteps (int steps, int fifth)
{
    const int fourth = steps - fifth;
    const int majorThird = 4 * fifth - 2 * steps;
    const int minorThird = fifth - majorThird;
    const int diatonicSemitone = 3 * steps - 5 * fifth;
    const int chromaticSemitone = 7 * fifth - 4 * steps;

    return {
        { "Wicki-Hayden", fourth, fifth }, // whole tones along a row
        { "Harmonic table", minorThird, majorThird },
        { "Janko", -diatonicSemitone, diatonicSemitone }, // rows a semitone apart
        { "Bosanquet-Wilson", -chromaticSemitone, diatonicSemitone },
        { "Fourths", fourth - diatonicSemitone, fourth }, // rows a fourth apart, as strings
    };
}

} // namespace padloom
