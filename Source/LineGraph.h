#pragma once

#include <array>

#include <juce_gui_basics/juce_gui_basics.h>

#include "CurveTable.h"

// The line-graph expression curve: a short list of nodes joined by straight lines, and the table
// the engine reads, rebuilt from the nodes when an edit is finished.
class LineGraph : public juce::Component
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
    void reset();
    void flip();
    void invert();

    CurveTable graphMap { 1.0f, CurveTable::lastPadValue };
    int numNodes = 5;
    std::array<Node, nodeSlots> nodeArray {};

private:
    int nodesInUse() const noexcept;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LineGraph)
};
