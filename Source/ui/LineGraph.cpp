#include "ui/LineGraph.h"

#include <algorithm>

#include "device/Log.h"

namespace
{
    // A node's input as a table index. Stored inputs come from presets too, so anything outside
    // the table (or not a number) is held at its edge instead of indexing past it.
    int tableIndexOf (float input) noexcept
    {
        if (! (input > 0.0f))
            return 0;

        return input < LineGraph::maxInput ? (int) input : CurveTable::lastPadValue;
    }

    const juce::Colour barColour { 225, 235, 255 };
}

LineGraph::LineGraph()
    : CurveEditor (1.0f, CurveTable::lastPadValue)
{
    reset();

    positionLabel.setJustificationType (juce::Justification::centred);
    positionLabel.setText ("pos", juce::dontSendNotification);
    addAndMakeVisible (positionLabel);

    padloom::log ("LineGraph constructed");
}

// The level is accumulated step by step rather than recomputed from the index, and entry 0 is
// never written: the first node sits at input 0 and each pair writes from its left end + 1.
void LineGraph::recalcGraphMap()
{
    const int count = nodesInUse();

    for (int k = 0; k + 1 < count; ++k)
    {
        const int x0 = tableIndexOf (nodeArray[(size_t) k].x);
        const int x1 = tableIndexOf (nodeArray[(size_t) k + 1].x);

        if (x0 >= x1)
            continue;

        const float slope = (nodeArray[(size_t) k + 1].y - nodeArray[(size_t) k].y) / (float) (x1 - x0);
        float v = nodeArray[(size_t) k].y;

        for (int j = x0 + 1; j <= x1; ++j)
        {
            v += slope;
            graphMap.set (j, v);
        }
    }
}

// Reset is the way back to a sound curve, so a node count outside 2..10 (only a preset can bring
// one) is brought within range here rather than dividing by zero or running past the node slots.
void LineGraph::reset()
{
    numNodes = nodesInUse();

    for (int i = 0; i < CurveTable::lastPadValue; ++i)
        graphMap.set (i, 0.0f);

    const float xStep = maxInput / (float) (numNodes - 1);
    const float yStep = 1.0f / (float) (numNodes - 1);

    for (int k = 0; k < numNodes; ++k)
        nodeArray[(size_t) k] = { (float) k * xStep, (float) k * yStep };

    padloom::log ("initialised nodeArray ");
    recalcGraphMap();
    repaint();
}

void LineGraph::flip()
{
    const int count = nodesInUse();
    const auto old = nodeArray;

    for (int j = 0; j < count; ++j)
    {
        const auto& mirrored = old[(size_t) (count - 1 - j)];
        nodeArray[(size_t) j] = { maxInput - mirrored.x, mirrored.y };
    }

    padloom::log ("flipped nodeArray ");
    recalcGraphMap();
    repaint();
}

void LineGraph::invert()
{
    const int count = nodesInUse();

    for (int k = 0; k < count; ++k)
        nodeArray[(size_t) k].y = 1.0f - nodeArray[(size_t) k].y;

    padloom::log ("inverted nodeArray ");
    recalcGraphMap();
    repaint();
}

int LineGraph::clickInNode (int x, int y)
{
    const auto radius = (float) nodeRadius;
    const auto point = juce::Point<int> (x, y).toFloat();

    for (int k = 0; k < nodesInUse(); ++k)
    {
        const auto centre = pixelOf (nodeArray[(size_t) k]);

        if (centre.x - radius < point.x && point.x < centre.x + radius
             && centre.y - radius < point.y && point.y < centre.y + radius)
        {
            selectedNode = k;
            return k;
        }
    }

    return -1;
}

int LineGraph::getRealX (int pixelX) const noexcept
{
    return (int) ((float) pixelX / xScale);
}

float LineGraph::getRealY (int pixelY) const noexcept
{
    return (float) (getHeight() - pixelY) / yScale;
}

void LineGraph::mouseDown (const juce::MouseEvent& event)
{
    firstDragPending = true;
    nodeGrabbed = clickInNode (event.x, event.y) >= 0;
}

// The readout follows the pointer unclamped, beyond the graph too. The first drag event after a
// press only arms the drag, so a press on a node with a slight jitter does not move it.
void LineGraph::mouseDrag (const juce::MouseEvent& event)
{
    positionLabel.setText ("In " + juce::String (getRealX (event.x))
                             + ", Out " + juce::String (getRealY (event.y)).substring (0, 5),
                           juce::dontSendNotification);

    if (nodeGrabbed && ! firstDragPending)
        moveSelectedNode (event.x, event.y);

    firstDragPending = false;
}

// The engine's table is rebuilt once per finished drag, never during one.
void LineGraph::mouseUp (const juce::MouseEvent&)
{
    if (nodeGrabbed)
    {
        recalcGraphMap();
        repaint();
    }

    nodeGrabbed = false;
}

// The end nodes cannot be removed, so at least 2 nodes remain; nothing is added beside a node or
// over the strip, and nothing once 10 are in use.
void LineGraph::mouseDoubleClick (const juce::MouseEvent& event)
{
    const int hit = clickInNode (event.x, event.y);

    if (hit > 0 && hit < nodesInUse() - 1)
    {
        padloom::log ("doubleclick in node = ", hit);
        removeNode (hit);
    }
    else if (event.x < graphWidth && nodesInUse() < maxNodes)
    {
        padloom::log ("doubleclick outside node = ", hit);
        insertNodeAt (event.x, event.y);
    }

    recalcGraphMap();
    repaint();
}

void LineGraph::paint (juce::Graphics& g)
{
    paintBackground (g);
    g.setColour (juce::Colours::grey);
    g.drawRect (graphWidth, 0, getWidth() - graphWidth, getHeight(), 1);

    paintBars (g, barColour);
    paintCross (g, barColour);

    g.setColour (juce::Colours::green);
    const auto radius = (float) nodeRadius;

    for (int k = 0; k < nodesInUse(); ++k)
    {
        const auto centre = pixelOf (nodeArray[(size_t) k]);
        g.fillEllipse (centre.x - radius, centre.y - radius, 2.0f * radius - 1.0f, 2.0f * radius - 1.0f);

        if (k > 0)
            g.drawLine ({ pixelOf (nodeArray[(size_t) k - 1]), centre }, 2.0f);
    }
}

// The readout starts again from "pos" at each new size.
void LineGraph::resized()
{
    CurveEditor::resized();
    nodeRadius = graphWidth / 100 + 2;

    positionLabel.setBounds (stripSlot (3));
    positionLabel.setText ("pos", juce::dontSendNotification);
}

int LineGraph::nodesInUse() const noexcept
{
    return juce::jlimit (minNodes, maxNodes, numNodes);
}

juce::Point<float> LineGraph::pixelOf (const Node& node) const noexcept
{
    return { node.x * xScale, (float) getHeight() - node.y * yScale };
}

// The end nodes keep their inputs, 0 and 210 exactly; an interior node stays between its
// neighbours, so the inputs keep their order. The level is held within 0..1.
void LineGraph::moveSelectedNode (int pixelX, int pixelY)
{
    const int last = nodesInUse() - 1;
    auto& node = nodeArray[(size_t) selectedNode];

    if (selectedNode == 0)
    {
        node.x = 0.0f;
    }
    else if (selectedNode == last)
    {
        node.x = maxInput;
    }
    else
    {
        const auto& before = nodeArray[(size_t) selectedNode - 1];
        const auto& after = nodeArray[(size_t) selectedNode + 1];
        const int x = std::max ((int) pixelOf (before).x, std::min ((int) pixelOf (after).x, pixelX));
        node.x = std::max (before.x, std::min (after.x, (float) x / xScale));
    }

    const int y = juce::jlimit (0, getHeight(), pixelY);
    node.y = (float) (getHeight() - y) / yScale;
    repaint();
}

void LineGraph::removeNode (int index)
{
    const int count = nodesInUse();

    for (int k = index; k + 1 < count; ++k)
        nodeArray[(size_t) k] = nodeArray[(size_t) k + 1];

    numNodes = count - 1;
}

// Only between two neighbours both more than nodeRadius pixels away, so a new node never lands
// on, or out of order with, an old one.
void LineGraph::insertNodeAt (int pixelX, int pixelY)
{
    const int count = nodesInUse();

    for (int k = 0; k + 1 < count; ++k)
    {
        const int left = (int) pixelOf (nodeArray[(size_t) k]).x;
        const int right = (int) pixelOf (nodeArray[(size_t) k + 1]).x;

        if (left < pixelX - nodeRadius && pixelX + nodeRadius < right)
        {
            for (int j = count; j > k + 1; --j)
                nodeArray[(size_t) j] = nodeArray[(size_t) j - 1];

            const float level = (float) (getHeight() - pixelY) / yScale;
            nodeArray[(size_t) k + 1] = { (float) pixelX / xScale, juce::jlimit (0.0f, 1.0f, level) };
            numNodes = count + 1;
            return;
        }
    }
}
