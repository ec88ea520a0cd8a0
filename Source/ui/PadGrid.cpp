/*
 * Computes the pads' geometry for a component's size and stores it, so that drawing and
 * hit-testing work on the same paths. layOut must run first, and again when the size changes,
 * since the other methods read what it stored. Pad arguments index the arrays directly, so they
 * must lie in 0..47.
 */
#include "ui/PadGrid.h"

#include <algorithm>

namespace padloom
{

namespace
{
    // Angle 0 puts the first corner straight above the centre.
    juce::Path hexagonPath (juce::Point<float> centre, int radius)
    {
        juce::Path path;
        path.addPolygon (centre, 6, (float) radius, 0.0f);
        return path;
    }
}

void PadGrid::layOut (int componentWidth, int componentHeight)
{
    // The 2 added back is rowOverlap, since each row rises by size - 2. At 600 x 306 the height
    // allows 300 / 6 + 2 = 52 and the width 480 / 8.5 = 56, so size is 52 and the top corners land
    // at y = 1.
    size = std::min ((componentHeight - 6) / 6 + 2, (int) ((int) (componentWidth * 0.8) / 8.5));
    width = size / 2 + 8 * size;

    for (int pad = 0; pad < numPads; ++pad)
    {
        const int row = pad / 8;
        const int column = pad % 8;
        const int x = padMargin + column * size + (row % 2 == 1 ? size / 2 : 0) + size / 2;
        const int y = componentHeight - padMargin - row * (size - rowOverlap) - size / 2;

        centres[(size_t) pad] = { (float) x, (float) y };
        hexagons[(size_t) pad] = hexagonPath (centres[(size_t) pad], size / 2);
    }
}

juce::Point<float> PadGrid::centre (int pad) const
{
    return centres[(size_t) pad];
}

const juce::Path& PadGrid::hexagon (int pad) const
{
    return hexagons[(size_t) pad];
}

int PadGrid::padAt (juce::Point<int> position) const
{
    for (int pad = 0; pad < numPads; ++pad)
        if (hexagons[(size_t) pad].contains (position.toFloat()))
            return pad;

    return -1;
}

void PadGrid::drawPad (juce::Graphics& g, int pad, juce::Colour fill, const juce::String& text, juce::Colour textColour) const
{
    const auto c = centres[(size_t) pad];

    // The rim is a hexagon one pixel larger in radius, filled first so that the pad's own fill
    // leaves its edge showing.
    g.setColour (juce::Colours::black);
    g.fillPath (hexagonPath (c, size / 2 + 1));

    g.setColour (fill);
    g.fillPath (hexagons[(size_t) pad]);

    g.setColour (textColour);
    g.setFont ((float) size * 0.45f);

    // A degree over its octave takes two lines.
    g.drawFittedText (text, (int) c.x - size / 2, (int) c.y - size / 2, size, size, juce::Justification::centred, 2, 0.8f);
}

} // namespace padloom
