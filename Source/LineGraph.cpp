#include "LineGraph.h"

#include <iostream>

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
}

LineGraph::LineGraph()
{
    reset();
    std::cout << "LineGraph constructed" << std::endl;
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

    std::cout << "initialised nodeArray " << std::endl;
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

    std::cout << "flipped nodeArray " << std::endl;
    recalcGraphMap();
    repaint();
}

void LineGraph::invert()
{
    const int count = nodesInUse();

    for (int k = 0; k < count; ++k)
        nodeArray[(size_t) k].y = 1.0f - nodeArray[(size_t) k].y;

    std::cout << "inverted nodeArray " << std::endl;
    recalcGraphMap();
    repaint();
}

int LineGraph::nodesInUse() const noexcept
{
    return juce::jlimit (minNodes, maxNodes, numNodes);
}
