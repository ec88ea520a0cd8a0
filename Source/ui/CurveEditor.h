#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "model/ExpressionCurve.h"

namespace padloom
{

// What the two curve editors share: a graph area at the left that shows their curve's table as
// bars, 0 at the bottom and full scale at the top, and a strip at the right with the Invert, Flip
// and Reset buttons. The curve belongs to the model; the editor repaints whenever it changes,
// whoever changed it.
class CurveEditor : public juce::Component, public juce::Button::Listener, private juce::ChangeListener
{
public:
    ~CurveEditor() override;

    // Sizes the graph area and places the three buttons at the top of the strip.
    void resized() override;
    void buttonClicked (juce::Button* button) override;

    juce::TextButton invertButton { "Invert" };
    juce::TextButton flipButton { "Flip" };
    juce::TextButton resetButton { "Reset" };

protected:
    explicit CurveEditor (ExpressionCurve& curveToShow);

    // The strip holds a column of equal slots, the buttons in slots 0..2.
    juce::Rectangle<int> stripSlot (int index) const;

    // A white graph area, a light grey strip and a grey frame around both.
    void paintBackground (juce::Graphics& g);
    void paintCross (juce::Graphics& g, juce::Colour colour);
    // Entries 0..209, each two pixels wide from the bottom; entry 210 is not drawn.
    void paintBars (juce::Graphics& g, juce::Colour colour);

    int graphWidth = 0;  // 80% of the width
    float xScale = 0.0f; // pixels per table entry
    float yScale = 0.0f; // pixels per table unit

private:
    void changeListenerCallback (juce::ChangeBroadcaster*) override;

    ExpressionCurve& curve;

    JUCE_DECLARE_NON_COPYABLE (CurveEditor)
};

} // namespace padloom
