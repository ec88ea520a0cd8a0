#pragma once

#include <array>

#include "ui/CurveEditor.h"

// The line-graph expression curve: a short list of nodes joined by straight lines, and the table
// the engine reads, rebuilt from the nodes when an edit is finished. On screen the nodes are dots
// joined by lines over the table's bars; they are dragged, and added or removed by double-click.
class LineGraph : public CurveEditor
{
public:
    struct Node
    {
        float x = 0.0f;   // input, pad value 0..210
        float y = 0.0f;   // level 0..1
    };

    static constexpr int nodeSlots = 11;
    static constexpr int minNodes = 2;
    static constexpr int maxNodes = 10;
    static constexpr float maxInput = 210.0f;

    LineGraph();

    void recalcGraphMap();
    void reset() override;
    void flip() override;
    void invert() override;

    // The first node, in index order, whose hit square (nodeRadius either side, edges excluded)
    // contains the pixel, or -1. A hit is also stored in selectedNode.
    int clickInNode (int x, int y);
    int getRealX (int pixelX) const noexcept;      // the input under a pixel column
    float getRealY (int pixelY) const noexcept;    // the level under a pixel row

    // A press grabs the node under it; the node follows the drag from the second drag event on,
    // and the table is rebuilt at the release.
    void mouseDown (const juce::MouseEvent& event) override;
    void mouseDrag (const juce::MouseEvent& event) override;
    void mouseUp (const juce::MouseEvent& event) override;
    // Removes an interior node, or adds one between two nodes more than nodeRadius pixels away.
    void mouseDoubleClick (const juce::MouseEvent& event) override;
    void paint (juce::Graphics& g) override;
    void resized() override;

    int numNodes = 5;
    std::array<Node, nodeSlots> nodeArray {};

    juce::Label positionLabel;   // "pos", or the input and level under the pointer while dragging

private:
    int nodesInUse() const noexcept;
    juce::Point<float> pixelOf (const Node& node) const noexcept;
    void moveSelectedNode (int pixelX, int pixelY);
    void removeNode (int index);
    void insertNodeAt (int pixelX, int pixelY);

    int nodeRadius = 0;         // half the side of a node's hit square and dot; follows the graph's width
    bool nodeGrabbed = false;
    bool firstDragPending = false;
    int selectedNode = -1;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LineGraph)
};
