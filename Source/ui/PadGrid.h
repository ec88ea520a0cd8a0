#pragma once

#include <array>

#include <juce_gui_basics/juce_gui_basics.h>

namespace padloom
{

// The controller's 48 pads as both layout editors draw them: hexagons with a corner at the top and
// flat sides left and right, row 0 at the bottom, odd rows half a pad to the right, as on the
// device (pad = 8 x row + column). The hexagons drawn are the ones that clicks are tested against.
class PadGrid
{
public:
    static constexpr int numPads = 48;
    static constexpr int padMargin = 3;  // pixels from the component's left and bottom edges
    static constexpr int rowOverlap = 2; // pixels by which each row reaches into the one below

    // Sizes the pads for a component of this size: six rows must fit the height and eight and a
    // half pads 80% of the width. The grid sits at the bottom left.
    void layOut (int width, int height);

    int padSize() const noexcept { return size; }
    int gridWidth() const noexcept { return width; }
    juce::Point<float> centre (int pad) const;
    const juce::Path& hexagon (int pad) const;

    // The first pad, in index order, whose hexagon contains the position, or -1; a position that
    // two pads share belongs to the lower-numbered one. Before the first layOut no pad is hit.
    int padAt (juce::Point<int> position) const;

    // A black rim, the pad in its colour, and the text centred on the pad.
    void drawPad (juce::Graphics& g, int pad, juce::Colour fill, const juce::String& text, juce::Colour textColour) const;

private:
    int size = 0;
    int width = 0;
    std::array<juce::Point<float>, numPads> centres {};
    std::array<juce::Path, numPads> hexagons;
};

} // namespace padloom
