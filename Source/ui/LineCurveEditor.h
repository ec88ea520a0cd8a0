#pragma once

#include "model/LineCurve.h"
#include "ui/CurveEditor.h"

namespace padloom
{

// The line-graph editor: the curve's nodes as dots joined by lines over its table's bars. Nodes
// are dragged, and added or removed by double-click; the pixels become inputs and levels here,
// and the curve applies its own rules to the edit.
class LineCurveEditor : public CurveEditor
{
public:
    explicit LineCurveEditor (LineCurve& curveToEdit);

    // The first node, in index order, whose hit square (nodeRadius either side, edges excluded)
    // contains the pixel, or -1. A hit is also stored in selectedNode.
    int clickInNode (int x, int y);
    int getRealX (int pixelX) const noexcept;   // the input under a pixel column
    float getRealY (int pixelY) const noexcept; // the level under a pixel row

    // A press grabs the node under it; the node follows the drag from the second drag event on,
    // and the table is rebuilt at the release.
    void mouseDown (const juce::MouseEvent& event) override;
    void mouseDrag (const juce::MouseEvent& event) override;
    void mouseUp (const juce::MouseEvent& event) override;
    // Removes an interior node, or adds one between two nodes more than nodeRadius pixels away.
    void mouseDoubleClick (const juce::MouseEvent& event) override;
    void paint (juce::Graphics& g) override;
    void resized() override;

    juce::Label positionLabel; // "pos", or the input and level under the pointer while dragging

private:
    juce::Point<float> pixelOf (const LineCurve::Node& node) const noexcept;
    void moveSelectedNode (int pixelX, int pixelY);
    void insertNodeAt (int pixelX, int pixelY);

    LineCurve& line;
    int nodeRadius = 0; // half the side of a node's hit square and dot; follows the graph's width
    bool nodeGrabbed = false;
    bool firstDragPending = false;
    int selectedNode = -1;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LineCurveEditor)
};

} // namespace padloom
