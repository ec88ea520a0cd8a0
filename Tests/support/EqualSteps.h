#pragma once

#include <juce_core/juce_core.h>

namespace padloom
{

// A Scala scale of steps equal steps to the octave, each degree in cents: the tuning most tests play.
inline juce::String equalStepsScale (int steps, const juce::String& description = "equal steps to the octave")
{
    juce::String text = "! " + juce::String (steps) + " equal steps\n" + description + "\n" + juce::String (steps) + "\n";

    for (int step = 1; step <= steps; ++step)
        text << juce::String (1200.0 * step / steps, 6) << "\n";

    return text;
}

} // namespace padloom
