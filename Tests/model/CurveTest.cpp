/*
 * Checks the arithmetic of the two expression curves: a line graph of 2 to 10 nodes and a
 * hand-drawn mapper, both read through a table of levels. The helpers at the top write node lists
 * in, copy nodes and table entries out, and compare them within a tolerance. Node edits and table
 * contents are checked separately, because changing nodes does not rebuild the line curve's table;
 * recalcGraphMap(), reset(), flip() and invert() do. Most tests run a list of cases, each on a
 * curve of its own, so no case depends on another.
 */
#include <cmath>
#include <limits>
#include <vector>

#include <gtest/gtest.h>

#include "support/CapturedStdout.h"
#include "model/LineCurve.h"
#include "model/MapperCurve.h"

namespace padloom
{

// The two expression curves as the model holds them, with no message loop and no window.
namespace
{
    // Allows for rounding in interpolated levels and node positions. Values that must come out
    // exactly, such as whole mapper units or untouched entries, are compared with EXPECT_EQ
    // instead.
    constexpr float tolerance = 1.0e-5f;

    using Node = LineCurve::Node;
    using Nodes = std::vector<Node>;

    // Copies out the slots that count as nodes. The array also has slots past numNodes(), which
    // may hold leftovers, so comparing whole arrays would compare values that are not part of the
    // curve.
    Nodes nodesInUse (const LineCurve& curve)
    {
        const auto& slots = curve.nodeArray();
        return Nodes (slots.begin(), slots.begin() + curve.numNodes());
    }

    void expectNodes (const LineCurve& curve, const Nodes& expected)
    {
        // A wrong count ends this helper before the loop pairs up nodes that do not correspond. It
        // returns from the helper alone; the calling test carries on.
        ASSERT_EQ (curve.numNodes(), (int) expected.size());

        for (size_t k = 0; k < expected.size(); ++k)
        {
            EXPECT_NEAR (curve.nodeArray()[k].x, expected[k].x, tolerance) << "node " << k;
            EXPECT_NEAR (curve.nodeArray()[k].y, expected[k].y, tolerance) << "node " << k;
        }
    }

    // The curve holding these nodes, the slots after them as they were.
    void setNodes (LineCurve& curve, const Nodes& nodes)
    {
        // Works on a copy of the slots and hands it back with the new count. The copy is not
        // bounds-checked, so the list must fit the array. The table stays as it was until a
        // rebuild.
        auto slots = curve.nodeArray();
        std::copy (nodes.begin(), nodes.end(), slots.begin());
        curve.setNodes ((int) nodes.size(), slots);
    }

    // Changes the count and leaves the nodes where they are, so after a change from five to three
    // the last node is not at input 210. Callers follow it with reset(), which spreads the nodes
    // evenly again.
    void setNodeCount (LineCurve& curve, int count)
    {
        curve.setNodes (count, curve.nodeArray());
    }

    // A snapshot by value: table() gives a reference that follows later changes, so a
    // before-and-after comparison needs the entries copied out.
    std::vector<float> entriesOf (const CurveTable& table)
    {
        std::vector<float> entries;

        for (int i = 0; i < CurveTable::size; ++i)
            entries.push_back (table[i]);

        return entries;
    }

    // Five nodes split 0..210 into four equal parts, 210 / 4 = 52.5 inputs and 0.25 of level
    // apart.
    const Nodes diagonal { { 0, 0 }, { 52.5f, 0.25f }, { 105, 0.5f }, { 157.5f, 0.75f }, { 210, 1 } };

    //==============================================================================================
    // The line graph's curve

    TEST (LineCurveTest, ANewCurveHasFiveNodesOnTheDiagonalAndTheMatchingTable)
    {
        LineCurve curve;
        const auto& table = curve.table();
        expectNodes (curve, diagonal);

        EXPECT_EQ (table[0], 0.0f);

        // The node at 52.5 truncates onto entry 52, so the first segment climbs its 0.25 in 52
        // steps and the second, from entry 52 to 105, in 53. The two slopes therefore differ
        // slightly.
        for (int i = 1; i <= 52; ++i)
            EXPECT_NEAR (table[i] - table[i - 1], 0.25f / 52.0f, tolerance) << i;

        for (int i = 53; i <= 105; ++i)
            EXPECT_NEAR (table[i] - table[i - 1], 0.25f / 53.0f, tolerance) << i;

        EXPECT_NEAR (table[52], 0.25f, tolerance);
        EXPECT_NEAR (table[105], 0.5f, tolerance);
        EXPECT_NEAR (table[210], 1.0f, tolerance);
    }

    TEST (LineCurveTest, ResetKeepsTheNodeCount)
    {
        LineCurve curve;
        // With three nodes the spacing becomes 210 / 2 = 105, which puts the middle node at level
        // 0.5. A reset that returned to five nodes would fail the count check.
        setNodeCount (curve, 3);
        curve.reset();

        expectNodes (curve, { { 0, 0 }, { 105, 0.5f }, { 210, 1 } });
        EXPECT_NEAR (curve.table()[105], 0.5f, tolerance);
        EXPECT_NEAR (curve.table()[210], 1.0f, tolerance);
    }

    // Pins the exact text each operation writes to standard output, including the space before the
    // line break. Capturing starts after the curve is built, so output from construction would not
    // be counted.
    TEST (LineCurveTest, EachTransformationPrintsItsLine)
    {
        struct Case
        {
            void (LineCurve::*operation)();
            const char* printed;
        };

        for (const auto& c : { Case { &LineCurve::reset, "initialised nodeArray \n" }, Case { &LineCurve::flip, "flipped nodeArray \n" },
                               Case { &LineCurve::invert, "inverted nodeArray \n" } })
        {
            LineCurve curve;
            CapturedStdout::start();
            (curve.*c.operation)();
            EXPECT_EQ (CapturedStdout::take(), c.printed);
        }
    }

    TEST (LineCurveTest, InvertTwiceRestoresTheNodes)
    {
        LineCurve curve;
        // The levels are deliberately uneven. On the plain diagonal an inversion gives the same
        // nodes as a flip, so it could not tell the two apart.
        setNodes (curve, { { 0, 0 }, { 52.5f, 0.1f }, { 105, 0.5f }, { 157.5f, 0.9f }, { 210, 1 } });
        const auto before = nodesInUse (curve);

        curve.invert();
        // Inverting replaces a level y by 1 - y, so 0.1 becomes 0.9 while the input stays at 52.5.
        EXPECT_NEAR (curve.nodeArray()[1].y, 0.9f, tolerance);
        curve.invert();

        expectNodes (curve, before);
    }

    // The first node now has level 1, yet entry 0 stays 0 because the rebuild does not write it.
    // Entry 1 is already one step down the first segment: 1 - 0.25 / 52, about 0.995.
    TEST (LineCurveTest, InvertOfTheDiagonalLeavesEntryZero)
    {
        LineCurve curve;
        curve.invert();

        EXPECT_EQ (curve.table()[0], 0.0f);
        EXPECT_NEAR (curve.table()[1], 1.0f - 0.25f / 52.0f, tolerance);
        EXPECT_NEAR (curve.table()[210], 0.0f, tolerance);
    }

    // Each input x becomes 210 - x and the order of the nodes is reversed, so inputs still ascend.
    // The node at 30 moves from index 1 to index 3, at 180, and keeps its level 0.6.
    TEST (LineCurveTest, FlipMirrorsTheNodesLeftToRight)
    {
        LineCurve curve;
        setNodes (curve, { { 0, 0 }, { 30.0f, 0.6f }, { 105, 0.5f }, { 157.5f, 0.75f }, { 210, 1 } });
        curve.flip();

        expectNodes (curve, { { 0, 1 }, { 52.5f, 0.75f }, { 105, 0.5f }, { 180, 0.6f }, { 210, 0 } });
    }

    TEST (LineCurveTest, FlipOfTheDiagonalDescends)
    {
        LineCurve curve;
        curve.flip();

        expectNodes (curve, { { 0, 1 }, { 52.5f, 0.75f }, { 105, 0.5f }, { 157.5f, 0.25f }, { 210, 0 } });
        EXPECT_NEAR (curve.table()[1], 1.0f - 0.25f / 52.0f, tolerance);
        EXPECT_NEAR (curve.table()[105], 0.5f, tolerance);
        EXPECT_NEAR (curve.table()[210], 0.0f, tolerance);
    }

    // Inputs 50 and 50.7 both truncate to entry 50, so the last pair spans no entries and must be
    // skipped: entry 50 keeps 0.5 rather than taking 1.0. Entries from 51 on lie past the last
    // node and keep the values of the earlier diagonal.
    TEST (LineCurveTest, RebuildLeavesEntriesPastTheLastNodeAndSkipsEmptyPairs)
    {
        LineCurve curve;
        const auto before = entriesOf (curve.table());
        setNodes (curve, { { 0, 0 }, { 50, 0.5f }, { 50.7f, 1.0f } }); // the last pair truncates onto one entry
        EXPECT_EQ (entriesOf (curve.table()), before);                 // the table follows at the rebuild

        curve.recalcGraphMap();

        EXPECT_NEAR (curve.table()[50], 0.5f, tolerance);
        EXPECT_EQ (curve.table()[51], before[51]);
        EXPECT_EQ (curve.table()[200], before[200]);
    }

    // Node lists reach the curve from preset files; whatever they hold, the rebuild stays inside
    // the table and the count within 2..10.
    TEST (LineCurveTest, SurvivesNodeListsOutsideItsInvariants)
    {
        const float nan = std::numeric_limits<float>::quiet_NaN();
        // In turn: inputs beyond both ends of the table, a NaN input with a level above 1, and
        // nodes in descending order. The check asks only that no entry becomes NaN, not for
        // particular levels.
        const std::vector<Nodes> lists {
            { { -40, 0.5f }, { 500, 1 } },
            { { 0, 0 }, { nan, 2 }, { 210, 1 } },
            { { 210, 1 }, { 0, 0 } },
        };

        for (const auto& list : lists)
        {
            LineCurve curve;
            setNodes (curve, list);
            curve.recalcGraphMap();

            for (int i = 0; i < CurveTable::size; ++i)
                EXPECT_FALSE (std::isnan (curve.table()[i])) << i;
        }

        // Counts below 2 become 2 and counts above 10 become 10. The three operations then run on
        // the limited count, and the closing reset() puts the last node back at input 210 and
        // level 1, whatever the slots held before.
        for (const int count : { -3, 0, 1, 11, 1000 })
        {
            LineCurve curve;
            setNodeCount (curve, count);
            EXPECT_EQ (curve.numNodes(), juce::jlimit (2, 10, count));

            curve.flip();
            curve.invert();
            curve.reset();
            EXPECT_NEAR (curve.table()[210], 1.0f, tolerance);
        }
    }

    //==============================================================================================
    // The editor's node edits, in inputs and levels

    TEST (LineCurveTest, AMovedNodeStaysWithinItsLimits)
    {
        struct Case
        {
            const char* name;
            int node;
            Node target;
            Node expected;
        };

        // An interior node's input is held between its neighbours' inputs: node 2 sent to 200
        // stops at node 3's 157.5, and sent to 3 it stops at node 1's 52.5. The end nodes accept a
        // new level but keep their inputs, so the curve still spans 0..210.
        const std::vector<Case> cases {
            { "interior, freely", 1, { 67.3f, 0.625f }, { 67.3f, 0.625f } },   { "interior, past its right", 2, { 200, 0.5f }, { 157.5f, 0.5f } },
            { "interior, past its left", 2, { 3, 0.5f }, { 52.5f, 0.5f } },    { "interior, above level 1", 2, { 105, 1.5f }, { 105, 1 } },
            { "interior, below level 0", 2, { 105, -0.5f }, { 105, 0 } },      { "last node keeps input 210", 4, { 134.6f, 0.5f }, { 210, 0.5f } },
            { "first node keeps input 0", 0, { 44.8f, 0.75f }, { 0, 0.75f } },
        };

        for (const auto& c : cases)
        {
            SCOPED_TRACE (c.name);
            LineCurve curve;
            const auto tableBefore = entriesOf (curve.table());

            curve.moveNode (c.node, c.target.x, c.target.y);

            // Starts from the full diagonal so that a neighbour pushed along by the move would
            // also be noticed.
            auto expected = diagonal;
            expected[(size_t) c.node] = c.expected;
            expectNodes (curve, expected);
            EXPECT_EQ (entriesOf (curve.table()), tableBefore); // rebuilt when the drag ends
        }
    }

    TEST (LineCurveTest, NodesAreInsertedBetweenNeighboursWhileFewerThanTenAreInUse)
    {
        struct Case
        {
            const char* name;
            int count;
            int index;
            Node node;
            Nodes expected;
        };

        // Nine nodes lie 210 / 8 = 26.25 apart, so the new node at input 13 fits between the first
        // two. The expected list is built by adding it right after the first node, which is index
        // 1.
        LineCurve nine;
        setNodeCount (nine, 9);
        nine.reset();
        Nodes tenAfterInsert;

        for (const auto& node : nodesInUse (nine))
        {
            tenAfterInsert.push_back (node);

            if (tenAfterInsert.size() == 1)
                tenAfterInsert.push_back ({ 13.0f, 0.6f });
        }

        // The index is the position the new node will take. Input 80 at index 1 lies past the next
        // node, so it is held at 52.5 and two nodes share that input. Index 0 and index 5 would
        // displace an end of the curve, so those inserts change nothing.
        const std::vector<Case> cases {
            { "between two nodes", 5, 3, { 130, 0.8f }, { { 0, 0 }, { 52.5f, 0.25f }, { 105, 0.5f }, { 130, 0.8f }, { 157.5f, 0.75f }, { 210, 1 } } },
            { "level held within 0..1", 5, 1, { 20, 1.7f }, { { 0, 0 }, { 20, 1 }, { 52.5f, 0.25f }, { 105, 0.5f }, { 157.5f, 0.75f }, { 210, 1 } } },
            { "input held in order", 5, 1, { 80, 0.1f }, { { 0, 0 }, { 52.5f, 0.1f }, { 52.5f, 0.25f }, { 105, 0.5f }, { 157.5f, 0.75f }, { 210, 1 } } },
            { "the tenth node", 9, 1, { 13, 0.6f }, tenAfterInsert },
            { "before the first node", 5, 0, { 10, 0.1f }, diagonal },
            { "after the last node", 5, 5, { 220, 0.1f }, diagonal },
        };

        for (const auto& c : cases)
        {
            SCOPED_TRACE (c.name);
            LineCurve curve;
            setNodeCount (curve, c.count);
            curve.reset();

            curve.insertNode (c.index, c.node);

            expectNodes (curve, c.expected);
        }

        // Ten is the limit, so an insert that would otherwise be valid leaves a full curve
        // unchanged.
        LineCurve full;
        setNodeCount (full, 10);
        full.reset();
        const auto before = nodesInUse (full);
        full.insertNode (1, { 10, 0.5f });
        expectNodes (full, before);
    }

    TEST (LineCurveTest, OnlyInteriorNodesAreRemoved)
    {
        struct Case
        {
            const char* name;
            int count;
            int index;
            Nodes expected;
        };

        // The end nodes stay, and an index past the nodes in use is ignored. With two nodes, index
        // 1 is the last node, so the count cannot fall below 2 this way.
        const std::vector<Case> cases {
            { "interior node", 5, 2, { { 0, 0 }, { 52.5f, 0.25f }, { 157.5f, 0.75f }, { 210, 1 } } },
            { "first node", 5, 0, diagonal },
            { "last node", 5, 4, diagonal },
            { "no node", 5, 7, diagonal },
            { "two nodes", 2, 1, { { 0, 0 }, { 210, 1 } } },
        };

        for (const auto& c : cases)
        {
            SCOPED_TRACE (c.name);
            LineCurve curve;
            setNodeCount (curve, c.count);
            curve.reset();

            curve.removeNode (c.index);

            expectNodes (curve, c.expected);
        }
    }

    // Presets carry every slot, so the slot a removal frees keeps what the last node held.
    TEST (LineCurveTest, ARemovalLeavesTheFreedSlotAsItWas)
    {
        // Removing node 1 moves nodes 2 to 4 down one slot. Slot 4 is then unused but still holds
        // { 210, 1 }, the same values as the new last node in slot 3.
        LineCurve curve;
        curve.removeNode (1);

        EXPECT_EQ (curve.numNodes(), 4);
        EXPECT_EQ (curve.nodeArray()[4].x, 210.0f);
        EXPECT_EQ (curve.nodeArray()[4].y, 1.0f);
    }

    //==============================================================================================
    // The drag mapper's curve

    TEST (MapperCurveTest, ANewCurveHoldsTheDiagonalInWholeUnits)
    {
        // The expected value uses integer division: entry 209 is 128 * 209 / 210 = 127.39,
        // truncated to 127, and entry 105 is exactly 64. The loop ends at 209, the last live
        // entry.
        MapperCurve mapper;

        for (int i = 0; i <= 209; ++i)
            EXPECT_EQ (mapper[i], (float) (128 * i / 210)) << i;

        EXPECT_EQ (mapper[0], 0.0f);
        EXPECT_EQ (mapper[105], 64.0f);
        EXPECT_EQ (mapper[209], 127.0f);
    }

    TEST (MapperCurveTest, InvertAndFlip)
    {
        struct Case
        {
            const char* what;
            void (MapperCurve::*operation)();
            float entry0;
            float entry209;
        };
        // Inverting replaces a value v by 128 - v, so 0 becomes 128 and 127 becomes 1. Flipping
        // exchanges entry i with entry 209 - i. Whole units are exact in a float, so doing either
        // twice must restore the table without any tolerance.
        const std::vector<Case> cases {
            { "invert", &MapperCurve::invert, 128.0f, 1.0f },
            { "flip", &MapperCurve::flip, 127.0f, 0.0f },
        };

        for (const auto& c : cases)
        {
            MapperCurve mapper, fresh;

            (mapper.*c.operation)();
            EXPECT_EQ (mapper[0], c.entry0) << c.what;
            EXPECT_EQ (mapper[209], c.entry209) << c.what;

            (mapper.*c.operation)();
            EXPECT_EQ (entriesOf (mapper.table()), entriesOf (fresh.table())) << c.what << " twice";
        }
    }

    TEST (MapperCurveTest, ResetRestoresTheDiagonal)
    {
        MapperCurve mapper, fresh;

        for (int i = 0; i <= MapperCurve::lastEntry; ++i)
            mapper.set (i, 3.0f);

        mapper.reset();

        EXPECT_EQ (entriesOf (mapper.table()), entriesOf (fresh.table()));
    }

    TEST (MapperCurveTest, ALineFillsTheEntriesBetweenInWholeUnits)
    {
        struct Case
        {
            const char* name;
            int from;
            float fromValue;
            int to;
            float value;
            std::vector<float> written;
        };

        // A line starts from the value stored at its first entry and does not rewrite that entry.
        // From 0 to 10 in three steps the sums are 3.33 and 6.67, stored as 3 and 6, and the end
        // takes 10. Downwards from 90 to 10 in four steps, each step is -20.
        const std::vector<Case> cases {
            { "left to right", 10, 0, 20, 100, { 10, 20, 30, 40, 50, 60, 70, 80, 90, 100 } },
            { "right to left", 20, 0, 10, 100, { 10, 20, 30, 40, 50, 60, 70, 80, 90, 100 } },
            { "fractional steps are truncated", 30, 0, 33, 10, { 3, 6, 10 } },
            { "downwards", 40, 90, 44, 10, { 70, 50, 30, 10 } },
            // The running sum reaches only 0.9999999 after twelve steps of 1/12; the last entry
            // still takes the value.
            { "the last entry takes the value", 10, 0, 22, 1, { 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1 } },
            { "the same entry", 50, 90, 50, 20, { 20 } },
        };

        for (const auto& c : cases)
        {
            SCOPED_TRACE (c.name);
            MapperCurve mapper;
            mapper.set (c.from, c.fromValue);
            // Taken after the start value is set, so the comparison covers the whole table:
            // entries outside the line must be unchanged.
            auto expected = entriesOf (mapper.table());
            // The first entry written is one step from the start, in the direction of the line.
            // When both ends are the same entry there is no step, and that entry itself is
            // written.
            const int direction = c.to >= c.from ? 1 : -1;
            const int first = c.to == c.from ? c.from : c.from + direction;

            for (size_t k = 0; k < c.written.size(); ++k)
                expected[(size_t) (first + (int) k * direction)] = c.written[k];

            mapper.drawLine (c.from, c.to, c.value);

            EXPECT_EQ (entriesOf (mapper.table()), expected);
        }
    }

    // Only entries 0..209 are live: whatever index an editor hands over, entry 210 and the
    // memory past the table stay untouched.
    TEST (MapperCurveTest, IndicesAreHeldWithinTheLiveEntries)
    {
        MapperCurve mapper;
        const float lastBefore = mapper.table()[210];

        // Index 300 is held at 209 and -4 at 0. The line from -20 to 250 likewise becomes one from
        // 0 to 209.
        mapper.set (300, 5.0f);
        mapper.set (-4, 7.0f);
        EXPECT_EQ (mapper[209], 5.0f);
        EXPECT_EQ (mapper[0], 7.0f);

        mapper.drawLine (-20, 250, 100.0f);
        EXPECT_EQ (mapper[209], 100.0f);
        EXPECT_EQ (mapper.table()[210], lastBefore);
    }

    //==============================================================================================
    // The engine's view

    TEST (CurveTableTest, BothCurvesReadAsLevelsFromZeroToOne)
    {
        LineCurve curve;
        MapperCurve mapper;
        // These are references, so the inversion near the end shows through drawn without fetching
        // the table again.
        const auto& line = curve.table();
        const auto& drawn = mapper.table();

        EXPECT_EQ (line.levelAt (0), 0.0f);
        EXPECT_NEAR (line.levelAt (105), 0.5f, tolerance);
        EXPECT_EQ (line.levelAt (255), line.levelAt (210));
        EXPECT_NEAR (line.levelAt (210), 1.0f, tolerance);

        // Each table carries its own scale and its own last readable entry: levels are stored as
        // they are in the line curve, in 128ths in the mapper. Higher indices read as entry 210
        // for the line curve but as entry 209 for the mapper, whose entry 210 is not live.
        EXPECT_EQ (drawn.levelAt (105), 0.5f); // 64 units of 128
        EXPECT_EQ (drawn.levelAt (209), 127.0f / 128.0f);
        EXPECT_EQ (drawn.levelAt (210), drawn.levelAt (209));
        EXPECT_EQ (drawn.levelAt (255), drawn.levelAt (209));

        mapper.invert();
        EXPECT_EQ (drawn.levelAt (0), 1.0f); // 128 units is full scale
    }

    TEST (CurveTableTest, StoredValuesOutsideTheScaleReadAsTheNearestLevel)
    {
        MapperCurve mapper;
        mapper.set (10, 300.0f);
        mapper.set (11, -5.0f);
        mapper.set (12, std::numeric_limits<float>::quiet_NaN());
        const auto& table = mapper.table();

        // 300 / 128 would be about 2.3 and reads as full scale, while a negative value and NaN
        // both read as 0. The engine therefore gets a level within 0..1 for these too, and a
        // negative index reads entry 0.
        EXPECT_EQ (table.levelAt (10), 1.0f);
        EXPECT_EQ (table.levelAt (11), 0.0f);
        EXPECT_EQ (table.levelAt (12), 0.0f);
        EXPECT_EQ (table.levelAt (-1), table.levelAt (0));
    }
}

} // namespace padloom
