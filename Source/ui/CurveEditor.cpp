/*
 * Shows one expression curve as a bar graph and turns button clicks into edits of that curve. A
 * click touches only the curve; the repaint comes back through the curve's change message, so
 * edits made elsewhere are drawn the same way. The graph width and both scales are worked out in
 * resized, and the painting helpers rely on them.
 */
#include "ui/CurveEditor.h"

namespace padloom
{

CurveEditor::CurveEditor (ExpressionCurve& curveToShow) : curve (curveToShow)
{
    invertButton.setTooltip ("Invert graph");
    flipButton.setTooltip ("Mirror left to right");
    resetButton.setTooltip ("Reset Graph to X=Y");

    for (auto* button : { &invertButton, &flipButton, &resetButton })
    {
        addAndMakeVisible (*button);
        button->addListener (this);
    }

    curve.addChangeListener (this);
}

CurveEditor::~CurveEditor()
{
    // The curve keeps a plain pointer to this listener, so a change after the editor's death would
    // call a deleted object without this.
    curve.removeChangeListener (this);
}

void CurveEditor::resized()
{
    graphWidth = (int) (getWidth() * 0.8);
    xScale = (float) graphWidth / (float) CurveTable::lastPadValue;
    yScale = (float) getHeight() / curve.table().fullScale();

    // stripSlot reads graphWidth, so the buttons can be placed only once it is set.
    invertButton.setBounds (stripSlot (0));
    flipButton.setBounds (stripSlot (1));
    resetButton.setBounds (stripSlot (2));
}

void CurveEditor::buttonClicked (juce::Button* button)
{
    if (button == &invertButton)
        curve.invert();
    else if (button == &flipButton)
        curve.flip();
    else if (button == &resetButton)
        curve.reset();
}

void CurveEditor::changeListenerCallback (juce::ChangeBroadcaster*)
{
    repaint();
}

// Slots 80% of the strip wide, a tenth of the height high, centred across the strip, with the
// same space between them as at the strip's sides.
juce::Rectangle<int> CurveEditor::stripSlot (int index) const
{
    // In an editor of 1000 by 400 the strip is 200 wide, a slot 160 by 40 and the space 20, so
    // slot 1 starts at x = 820, y = 2 * 20 + 40 = 80.
    const int strip = getWidth() - graphWidth;
    const int slotWidth = (int) (strip * 0.8);
    const int space = (strip - slotWidth) / 2;
    const int slotHeight = getHeight() / 10;

    return { graphWidth + space, (index + 1) * space + index * slotHeight, slotWidth, slotHeight };
}

void CurveEditor::paintBackground (juce::Graphics& g)
{
    g.fillAll (juce::Colours::white);
    g.setColour (juce::Colours::lightgrey);
    g.fillRect (graphWidth, 0, getWidth() - graphWidth, getHeight());
    g.setColour (juce::Colours::grey);
    // The frame comes last, or the two fills would cover it.
    g.drawRect (getLocalBounds(), 1);
}

void CurveEditor::paintCross (juce::Graphics& g, juce::Colour colour)
{
    const int height = getHeight();

    g.setColour (colour);
    // On whole pixels.
    const int middleY = height / 2, middleX = graphWidth / 2;
    g.drawLine (0.0f, (float) middleY, (float) graphWidth, (float) middleY);
    g.drawLine ((float) middleX, 0.0f, (float) middleX, (float) height);
}

void CurveEditor::paintBars (juce::Graphics& g, juce::Colour colour)
{
    const int height = getHeight();
    const auto& graphMap = curve.table();
    g.setColour (colour);

    for (int i = 0; i < CurveTable::lastPadValue; ++i)
    {
        // An entry at full scale gives a bar as high as the component.
        const float barHeight = graphMap[i] * yScale;
        g.fillRect ((int) ((float) i * xScale), (int) ((float) height - barHeight), 2, (int) barHeight);
    }
}

} // namespace padloom
