#pragma once

#include <juce_graphics/juce_graphics.h>

namespace padloom
{

// A plain font of the given height (in the given typeface, else the default sans-serif one),
// measured as the window has always measured it. JUCE 8 measures a font made from options by the
// typeface's portable metrics, which draw the same height smaller than JUCE 7 did; its legacy
// metrics are JUCE 7's, which the window's layout was made with.
inline juce::Font plainFont (float height, const juce::String& typefaceName = {})
{
#if JUCE_MAJOR_VERSION >= 8
    const auto options = typefaceName.isEmpty() ? juce::FontOptions (height, juce::Font::plain) : juce::FontOptions (typefaceName, height, juce::Font::plain);
    return juce::Font (options.withMetricsKind (juce::TypefaceMetricsKind::legacy));
#else
    return typefaceName.isEmpty() ? juce::Font (height, juce::Font::plain) : juce::Font (typefaceName, height, juce::Font::plain);
#endif
}

} // namespace padloom
