#pragma once

#include <string>

namespace padloom
{

// Why no window can be opened: empty when the X display can be opened, else a short reason such
// as "DISPLAY is not set". Asked before JUCE starts, which cannot run its window without one.
std::string whyNoDisplay();

} // namespace padloom
