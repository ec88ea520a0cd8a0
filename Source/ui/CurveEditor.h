#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "model/CurveTable.h"

// What the two curve editors share: the curve table, a graph area at the left that shows it as
// bars, 0 at the bottom and full scale at the top, and a strip at the right with the Invert, Flip
// and Reset buttons.
class CurveEditor : public juce::Component,
                    public juce::Button::Listener
{
public:
    virtual void reset() = 0;
    virtual void flip() = 0;
    virtual void invert() = 0;

    // Sizes the graph area and places the three buttons at the top of the strip.
    void resized() override;
    void buttonClicked (juce::Button* button) override;

    CurveTable graphMap;

    juce::TextButton invertButton { "Invert" };
    juce::TextButton flipButton { "Flip" };
    juce::TextButton resetButton { "Reset" };

protected:
    // fullScale: the table value drawn at the top of the graph. lastLiveEntry: the highest entry
    // the editor keeps (CurveTable).
    CurveEditor (float fullScale, int lastLiveEntry);

    // The strip holds a column of equal slots, the buttons in slots 0..2.
    juce::Rectangle<int> stripSlot (int index) const;

    // A white graph area, a light grey strip and a grey frame around both.
    void paintBackground (juce::Graphics& g);
    void paintCross (juce::Graphics& g, juce::Colour colour);
    // Entries 0..209, each two pixels wide from the bottom; entry 210 is not drawn.
    void paintBars (juce::Graphics& g, juce::Colour colour);

    const float fullScale;
    int graphWidth = 0;     // 80% of the width
    float xScale = 0.0f;    // pixels per table entry
    float yScale = 0.0f;    // pixels per table unit

private:
    JUCE_DECLARE_NON_COPYABLE (CurveEditor)
};
