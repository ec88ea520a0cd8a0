#include "model/LineCurve.h"

#include <algorithm>

#include "base/Log.h"

namespace padloom
{

namespace
{
    // A node's input as a table index. Stored inputs come from presets too, so anything outside
    // the table (or not a number) is held at its edge instead of indexing past it.
    int tableIndexOf (float input) noexcept
    {
        if (! (input > 0.0f))
            return 0;

        return input < LineCurve::maxInput ? (int) input : CurveTable::lastPadValue;
    }

    float levelWithinRange (float level) noexcept
    {
        return juce::jlimit (0.0f, 1.0f, level);
    }
}

LineCurve::LineCurve() : ExpressionCurve (1.0f, CurveTable::lastPadValue)
{
    reset();
}

void LineCurve::setNodes (int count, const NodeSlots& nodes)
{
    nodeCount = juce::jlimit (minNodes, maxNodes, count);
    slots = nodes;
    sendChangeMessage();
}

// The level is accumulated step by step rather than recomputed from the index, and entry 0 is
// never written: the first node sits at input 0 and each pair writes from its left end + 1.
void LineCurve::recalcGraphMap()
{
    for (int k = 0; k + 1 < nodeCount; ++k)
    {
        const auto& left = slots[(size_t) k];
        const auto& right = slots[(size_t) k + 1];
        const int x0 = tableIndexOf (left.x);
        const int x1 = tableIndexOf (right.x);

        if (x0 >= x1)
            continue;

        const float slope = (right.y - left.y) / (float) (x1 - x0);
        float v = left.y;

        for (int j = x0 + 1; j <= x1; ++j)
        {
            v += slope;
            graphMap.set (j, v);
        }
    }

    sendChangeMessage();
}

void LineCurve::reset()
{
    for (int i = 0; i < CurveTable::lastPadValue; ++i)
        graphMap.set (i, 0.0f);

    const float xStep = maxInput / (float) (nodeCount - 1);
    const float yStep = 1.0f / (float) (nodeCount - 1);

    for (int k = 0; k < nodeCount; ++k)
        slots[(size_t) k] = { (float) k * xStep, (float) k * yStep };

    padloom::trace ("initialised nodeArray ");
    recalcGraphMap();
}

// The order of the nodes is reversed with their inputs mirrored, so the inputs stay in order and
// the ends stay at 0 and 210. The table is not cleared first.
void LineCurve::flip()
{
    const auto old = slots;

    for (int j = 0; j < nodeCount; ++j)
    {
        const auto& mirrored = old[(size_t) (nodeCount - 1 - j)];
        slots[(size_t) j] = { maxInput - mirrored.x, mirrored.y };
    }

    padloom::trace ("flipped nodeArray ");
    recalcGraphMap();
}

void LineCurve::invert()
{
    for (int k = 0; k < nodeCount; ++k)
        slots[(size_t) k].y = 1.0f - slots[(size_t) k].y;

    padloom::trace ("inverted nodeArray ");
    recalcGraphMap();
}

void LineCurve::moveNode (int index, float input, float level)
{
    if (index < 0 || index >= nodeCount)
        return;

    auto& node = slots[(size_t) index];

    if (index == 0)
        node.x = 0.0f;
    else if (index == nodeCount - 1)
        node.x = maxInput;
    else
        node.x = std::max (slots[(size_t) index - 1].x, std::min (slots[(size_t) index + 1].x, input));

    node.y = levelWithinRange (level);
    sendChangeMessage();
}

void LineCurve::insertNode (int index, Node node)
{
    if (nodeCount >= maxNodes || index < 1 || index >= nodeCount)
        return;

    const float lowest = slots[(size_t) index - 1].x;
    const float highest = slots[(size_t) index].x;

    for (int j = nodeCount; j > index; --j)
        slots[(size_t) j] = slots[(size_t) j - 1];

    slots[(size_t) index] = { std::max (lowest, std::min (highest, node.x)), levelWithinRange (node.y) };
    ++nodeCount;
    sendChangeMessage();
}

// The slot that falls out of use keeps the last node's values, as saved presets have them.
void LineCurve::removeNode (int index)
{
    if (index <= 0 || index >= nodeCount - 1)
        return;

    for (int k = index; k + 1 < nodeCount; ++k)
        slots[(size_t) k] = slots[(size_t) k + 1];

    --nodeCount;
    sendChangeMessage();
}

} // namespace padloom
