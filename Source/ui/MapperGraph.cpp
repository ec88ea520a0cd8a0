#include "ui/MapperGraph.h"

#include <cmath>

#include "device/Log.h"

MapperGraph::MapperGraph()
    : CurveEditor (fullScale, lastEntry)
{
    reset();
    padloom::log ("MapperGraph constructed");
}

// The X = Y line in whole drag-mapper units.
void MapperGraph::reset()
{
    for (int i = 0; i <= lastEntry; ++i)
        graphMap.set (i, (float) (128 * i / 210));

    repaint();
}

void MapperGraph::invert()
{
    for (int i = 0; i <= lastEntry; ++i)
        graphMap.set (i, fullScale - graphMap[i]);

    repaint();
}

void MapperGraph::flip()
{
    for (int low = 0, high = lastEntry; low < high; ++low, --high)
    {
        const float lowValue = graphMap[low];
        graphMap.set (low, graphMap[high]);
        graphMap.set (high, lowValue);
    }

    repaint();
}

// A press alone writes nothing; it only starts a new stroke.
void MapperGraph::mouseDown (const juce::MouseEvent&)
{
    firstDragPending = true;
}

// The pointer is held within the graph, so only entries 0..209 and whole values 0..127 are
// written; over the strip nothing is, nor on a graph too small to have an entry. The first event
// of a stroke writes its own entry alone, however far it lies from where the previous stroke ended.
void MapperGraph::mouseDrag (const juce::MouseEvent& event)
{
    if (event.x >= graphWidth || graphWidth <= 0 || getHeight() <= 0)
        return;

    const int x = juce::jlimit (0, graphWidth, event.x);
    const int y = juce::jlimit (0, getHeight(), event.y);
    const int index = x * CurveTable::lastPadValue / graphWidth;
    const double level = 1.0 - (double) y / getHeight();
    const int value = (int) (level * fullScale - 0.5);

    if (firstDragPending || index == lastIndex)
        graphMap.set (index, (float) value);
    else
        fillFromLastIndex (index, value);

    firstDragPending = false;
    lastIndex = index;
    repaint();
}

void MapperGraph::paint (juce::Graphics& g)
{
    paintBackground (g);
    paintCross (g, juce::Colours::lightgrey);
    paintBars (g, juce::Colour (200, 200, 200));
}

// A straight line from the previous entry's value, in either direction. The running value keeps
// its fraction and only what is stored is truncated; the entry under the pointer takes the
// pointer's value exactly, which the running sum could miss by a rounding step.
void MapperGraph::fillFromLastIndex (int index, int value)
{
    const int direction = index > lastIndex ? 1 : -1;
    const int distance = std::abs (index - lastIndex);
    const float step = ((float) value - graphMap[lastIndex]) / (float) distance;
    float v = graphMap[lastIndex];

    for (int j = lastIndex + direction; j != index; j += direction)
    {
        v += step;
        graphMap.set (j, std::trunc (v));
    }

    graphMap.set (index, (float) value);
}
