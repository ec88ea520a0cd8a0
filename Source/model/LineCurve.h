#pragma once

#include <array>

#include "model/ExpressionCurve.h"

namespace padloom
{

// The line-graph expression curve: 2..10 nodes joined by straight lines, and the table the engine
// reads, rebuilt from the nodes by recalcGraphMap. Node 0 sits at input 0, the last node at input
// 210, the inputs in order and the levels within 0..1; the edits here keep that, and a node list
// from a preset is screened before it arrives (PresetFile).
class LineCurve : public ExpressionCurve
{
public:
    struct Node
    {
        float x = 0.0f; // input, pad value 0..210
        float y = 0.0f; // level 0..1
    };

    static constexpr int minNodes = 2;
    static constexpr int maxNodes = 10;
    static constexpr float maxInput = 210.0f;

    // Slots from numNodes on hold no node; presets still carry them.
    using NodeSlots = std::array<Node, maxNodes>;

    // Five nodes on the diagonal and the matching table.
    LineCurve();

    int numNodes() const noexcept { return nodeCount; }
    const NodeSlots& nodeArray() const noexcept { return slots; }

    // Replaces every slot and the count (held within 2..10). The table follows at the next
    // recalcGraphMap, as after a preset load.
    void setNodes (int count, const NodeSlots& nodes);

    // The table from the nodes; entries past the last node's input keep their values.
    void recalcGraphMap();

    // Each ends by rebuilding the table. Reset keeps the node count.
    void reset() override;
    void flip() override;
    void invert() override;

    // The edits of the line-graph editor, in inputs and levels. Each leaves the table to
    // recalcGraphMap, which the editor calls once the edit is finished, so a drag costs no rebuild
    // per step. An index that names no node, or an edit these rules refuse, changes nothing.

    // The end nodes keep their inputs, 0 and 210; another node stays between its neighbours; the
    // level is held within 0..1.
    void moveNode (int index, float input, float level);
    // Puts a node in place index (1..numNodes - 1), between its neighbours, while fewer than 10
    // are in use; the input is held between the neighbours and the level within 0..1.
    void insertNode (int index, Node node);
    // Removes an interior node; the end nodes stay, so at least two remain.
    void removeNode (int index);

private:
    int nodeCount = 5;
    NodeSlots slots {};

    JUCE_DECLARE_NON_COPYABLE (LineCurve)
};

} // namespace padloom
