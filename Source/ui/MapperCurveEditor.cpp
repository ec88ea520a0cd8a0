#include "ui/MapperCurveEditor.h"

#include "base/Log.h"

namespace padloom
{

MapperCurveEditor::MapperCurveEditor (MapperCurve& curveToEdit) : CurveEditor (curveToEdit), mapper (curveToEdit)
{
    padloom::trace ("MapperCurveEditor constructed");
}

// A press alone writes nothing; it only starts a new stroke.
void MapperCurveEditor::mouseDown (const juce::MouseEvent&)
{
    firstDragPending = true;
}

// The pointer is held within the graph, so only entries 0..209 and whole values 0..127 are
// written; over the strip nothing is, nor on a graph too small to have an entry. The first event
// of a stroke writes its own entry alone, however far it lies from where the previous stroke ended.
void MapperCurveEditor::mouseDrag (const juce::MouseEvent& event)
{
    if (event.x >= graphWidth || graphWidth <= 0 || getHeight() <= 0)
        return;

    const int x = juce::jlimit (0, graphWidth, event.x);
    const int y = juce::jlimit (0, getHeight(), event.y);
    const int index = x * CurveTable::lastPadValue / graphWidth;
    const double level = 1.0 - (double) y / getHeight();
    const auto value = (float) (int) (level * MapperCurve::fullScale - 0.5);

    if (firstDragPending)
        mapper.set (index, value);
    else
        mapper.drawLine (lastIndex, index, value);

    firstDragPending = false;
    lastIndex = index;
}

void MapperCurveEditor::paint (juce::Graphics& g)
{
    paintBackground (g);
    paintCross (g, juce::Colours::lightgrey);
    paintBars (g, juce::Colour (200, 200, 200));
}

} // namespace padloom
