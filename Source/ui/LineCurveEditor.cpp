#include "ui/LineCurveEditor.h"

#include <algorithm>

#include "base/Log.h"

namespace padloom
{

namespace
{
    const juce::Colour barColour { 225, 235, 255 };
}

LineCurveEditor::LineCurveEditor (LineCurve& curveToEdit) : CurveEditor (curveToEdit), line (curveToEdit)
{
    positionLabel.setJustificationType (juce::Justification::centred);
    positionLabel.setText ("pos", juce::dontSendNotification);
    addAndMakeVisible (positionLabel);

    padloom::trace ("LineCurveEditor constructed");
}

int LineCurveEditor::clickInNode (int x, int y)
{
    const auto radius = (float) nodeRadius;
    const auto point = juce::Point<int> (x, y).toFloat();

    for (int k = 0; k < line.numNodes(); ++k)
    {
        const auto centre = pixelOf (line.nodeArray()[(size_t) k]);

        if (centre.x - radius < point.x && point.x < centre.x + radius && centre.y - radius < point.y && point.y < centre.y + radius)
        {
            selectedNode = k;
            return k;
        }
    }

    return -1;
}

int LineCurveEditor::getRealX (int pixelX) const noexcept
{
    return (int) ((float) pixelX / xScale);
}

float LineCurveEditor::getRealY (int pixelY) const noexcept
{
    return (float) (getHeight() - pixelY) / yScale;
}

void LineCurveEditor::mouseDown (const juce::MouseEvent& event)
{
    firstDragPending = true;
    nodeGrabbed = clickInNode (event.x, event.y) >= 0;
}

// The readout follows the pointer unclamped, beyond the graph too. The first drag event after a
// press only arms the drag, so a press on a node with a slight jitter does not move it.
void LineCurveEditor::mouseDrag (const juce::MouseEvent& event)
{
    positionLabel.setText ("In " + juce::String (getRealX (event.x)) + ", Out " + juce::String (getRealY (event.y)).substring (0, 5),
                           juce::dontSendNotification);

    if (nodeGrabbed && ! firstDragPending)
        moveSelectedNode (event.x, event.y);

    firstDragPending = false;
}

// The engine's table is rebuilt once per finished drag, never during one.
void LineCurveEditor::mouseUp (const juce::MouseEvent&)
{
    if (nodeGrabbed)
        line.recalcGraphMap();

    nodeGrabbed = false;
}

// The end nodes cannot be removed, so at least 2 nodes remain; nothing is added beside a node or
// over the strip, and nothing once 10 are in use.
void LineCurveEditor::mouseDoubleClick (const juce::MouseEvent& event)
{
    const int hit = clickInNode (event.x, event.y);

    if (hit > 0 && hit < line.numNodes() - 1)
    {
        padloom::trace ("doubleclick in node = ", hit);
        line.removeNode (hit);
    }
    else if (event.x < graphWidth && line.numNodes() < LineCurve::maxNodes)
    {
        padloom::trace ("doubleclick outside node = ", hit);
        insertNodeAt (event.x, event.y);
    }

    line.recalcGraphMap();
}

void LineCurveEditor::paint (juce::Graphics& g)
{
    paintBackground (g);
    g.setColour (juce::Colours::grey);
    g.drawRect (graphWidth, 0, getWidth() - graphWidth, getHeight(), 1);

    paintBars (g, barColour);
    paintCross (g, barColour);

    g.setColour (juce::Colours::green);
    const auto radius = (float) nodeRadius;
    const auto& nodes = line.nodeArray();

    for (int k = 0; k < line.numNodes(); ++k)
    {
        const auto centre = pixelOf (nodes[(size_t) k]);
        g.fillEllipse (centre.x - radius, centre.y - radius, 2.0f * radius - 1.0f, 2.0f * radius - 1.0f);

        if (k > 0)
            g.drawLine ({ pixelOf (nodes[(size_t) k - 1]), centre }, 2.0f);
    }
}

// The readout starts again from "pos" at each new size.
void LineCurveEditor::resized()
{
    CurveEditor::resized();
    nodeRadius = graphWidth / 100 + 2;

    positionLabel.setBounds (stripSlot (3));
    positionLabel.setText ("pos", juce::dontSendNotification);
}

juce::Point<float> LineCurveEditor::pixelOf (const LineCurve::Node& node) const noexcept
{
    return { node.x * xScale, (float) getHeight() - node.y * yScale };
}

// An interior node follows the pointer between its neighbours' pixel columns; the curve holds the
// end nodes at their inputs and every node in input order. The pointer is held within the
// graph's height, so the level stays within 0..1.
void LineCurveEditor::moveSelectedNode (int pixelX, int pixelY)
{
    const auto& nodes = line.nodeArray();
    int x = pixelX;

    if (selectedNode > 0 && selectedNode < line.numNodes() - 1)
    {
        const int left = (int) pixelOf (nodes[(size_t) selectedNode - 1]).x;
        const int right = (int) pixelOf (nodes[(size_t) selectedNode + 1]).x;
        x = std::max (left, std::min (right, pixelX));
    }

    const int y = juce::jlimit (0, getHeight(), pixelY);
    line.moveNode (selectedNode, (float) x / xScale, (float) (getHeight() - y) / yScale);
}

// Only between two neighbours both more than nodeRadius pixels away, so a new node never lands
// on, or out of order with, an old one.
void LineCurveEditor::insertNodeAt (int pixelX, int pixelY)
{
    const auto& nodes = line.nodeArray();

    for (int k = 0; k + 1 < line.numNodes(); ++k)
    {
        const int left = (int) pixelOf (nodes[(size_t) k]).x;
        const int right = (int) pixelOf (nodes[(size_t) k + 1]).x;

        if (left < pixelX - nodeRadius && pixelX + nodeRadius < right)
        {
            line.insertNode (k + 1, { (float) pixelX / xScale, (float) (getHeight() - pixelY) / yScale });
            return;
        }
    }
}

} // namespace padloom
