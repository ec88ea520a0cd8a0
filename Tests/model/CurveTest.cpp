#include <cmath>
#include <limits>
#include <vector>

#include <gtest/gtest.h>

#include "ui/LineGraph.h"
#include "ui/MapperGraph.h"

namespace
{
    constexpr float tolerance = 1.0e-5f;

    class CurveTest : public ::testing::Test
    {
    protected:
        juce::ScopedJuceInitialiser_GUI gui;
    };

    using Nodes = std::vector<LineGraph::Node>;

    Nodes nodesInUse (const LineGraph& graph)
    {
        return Nodes (graph.nodeArray.begin(), graph.nodeArray.begin() + graph.numNodes);
    }

    void expectNodes (const LineGraph& graph, const Nodes& expected)
    {
        ASSERT_EQ (graph.numNodes, (int) expected.size());

        for (size_t k = 0; k < expected.size(); ++k)
        {
            EXPECT_NEAR (graph.nodeArray[k].x, expected[k].x, tolerance) << "node " << k;
            EXPECT_NEAR (graph.nodeArray[k].y, expected[k].y, tolerance) << "node " << k;
        }
    }

    // ---- line graph

    TEST_F (CurveTest, NewLineGraphHasFiveNodesOnTheDiagonalAndTheMatchingTable)
    {
        LineGraph graph;
        expectNodes (graph, { { 0, 0 }, { 52.5f, 0.25f }, { 105, 0.5f }, { 157.5f, 0.75f }, { 210, 1 } });

        EXPECT_EQ (graph.graphMap[0], 0.0f);

        for (int i = 1; i <= 52; ++i)
            EXPECT_NEAR (graph.graphMap[i] - graph.graphMap[i - 1], 0.25f / 52.0f, tolerance) << i;

        for (int i = 53; i <= 105; ++i)
            EXPECT_NEAR (graph.graphMap[i] - graph.graphMap[i - 1], 0.25f / 53.0f, tolerance) << i;

        EXPECT_NEAR (graph.graphMap[52], 0.25f, tolerance);
        EXPECT_NEAR (graph.graphMap[105], 0.5f, tolerance);
        EXPECT_NEAR (graph.graphMap[210], 1.0f, tolerance);
    }

    TEST_F (CurveTest, LineGraphResetKeepsTheNodeCount)
    {
        LineGraph graph;
        graph.numNodes = 3;
        graph.reset();

        expectNodes (graph, { { 0, 0 }, { 105, 0.5f }, { 210, 1 } });
        EXPECT_NEAR (graph.graphMap[105], 0.5f, tolerance);
        EXPECT_NEAR (graph.graphMap[210], 1.0f, tolerance);
    }

    TEST_F (CurveTest, LineGraphResetPrintsItsLine)
    {
        LineGraph graph;
        ::testing::internal::CaptureStdout();
        graph.reset();
        EXPECT_EQ (::testing::internal::GetCapturedStdout(), "initialised nodeArray \n");
    }

    TEST_F (CurveTest, LineGraphInvertTwiceRestoresTheNodes)
    {
        LineGraph graph;
        graph.nodeArray[1].y = 0.1f;
        graph.nodeArray[3].y = 0.9f;
        const auto before = nodesInUse (graph);

        graph.invert();
        EXPECT_NEAR (graph.nodeArray[1].y, 0.9f, tolerance);
        graph.invert();

        expectNodes (graph, before);
    }

    TEST_F (CurveTest, LineGraphInvertOfTheDiagonalLeavesEntryZero)
    {
        LineGraph graph;
        graph.invert();

        EXPECT_EQ (graph.graphMap[0], 0.0f);
        EXPECT_NEAR (graph.graphMap[1], 1.0f - 0.25f / 52.0f, tolerance);
        EXPECT_NEAR (graph.graphMap[210], 0.0f, tolerance);
    }

    TEST_F (CurveTest, LineGraphFlipMirrorsTheNodesLeftToRight)
    {
        LineGraph graph;
        graph.nodeArray[1] = { 30.0f, 0.6f };
        graph.flip();

        expectNodes (graph, { { 0, 1 }, { 52.5f, 0.75f }, { 105, 0.5f }, { 180, 0.6f }, { 210, 0 } });
    }

    TEST_F (CurveTest, LineGraphFlipOfTheDiagonalDescends)
    {
        LineGraph graph;
        graph.flip();

        expectNodes (graph, { { 0, 1 }, { 52.5f, 0.75f }, { 105, 0.5f }, { 157.5f, 0.25f }, { 210, 0 } });
        EXPECT_NEAR (graph.graphMap[1], 1.0f - 0.25f / 52.0f, tolerance);
        EXPECT_NEAR (graph.graphMap[105], 0.5f, tolerance);
        EXPECT_NEAR (graph.graphMap[210], 0.0f, tolerance);
    }

    TEST_F (CurveTest, LineGraphRebuildLeavesEntriesPastTheLastNodeAndSkipsEmptyPairs)
    {
        LineGraph graph;
        graph.graphMap.set (200, 0.125f);
        graph.numNodes = 3;
        graph.nodeArray[0] = { 0, 0 };
        graph.nodeArray[1] = { 50, 0.5f };
        graph.nodeArray[2] = { 50.7f, 1.0f };   // truncates onto node 1: the pair writes nothing
        graph.recalcGraphMap();

        EXPECT_NEAR (graph.graphMap[50], 0.5f, tolerance);
        EXPECT_NEAR (graph.graphMap[51], 0.25f / 52.0f * 51.0f + 0.25f / 52.0f, 0.01f);   // untouched
        EXPECT_EQ (graph.graphMap[200], 0.125f);
    }

    // Node lists reach the graph from preset files; whatever they hold, the rebuild stays inside
    // the table and the node slots, and reset brings the count back within range.
    TEST_F (CurveTest, LineGraphSurvivesNodeListsOutsideItsInvariants)
    {
        const float nan = std::numeric_limits<float>::quiet_NaN();
        const std::vector<Nodes> lists {
            { { -40, 0.5f }, { 500, 1 } },
            { { 0, 0 }, { nan, 2 }, { 210, 1 } },
            { { 210, 1 }, { 0, 0 } },
        };

        for (const auto& list : lists)
        {
            LineGraph graph;
            graph.numNodes = (int) list.size();
            std::copy (list.begin(), list.end(), graph.nodeArray.begin());
            graph.recalcGraphMap();

            for (int i = 0; i < CurveTable::size; ++i)
                EXPECT_FALSE (std::isnan (graph.graphMap[i])) << i;
        }

        for (const int count : { -3, 0, 1, 11, 1000 })
        {
            LineGraph graph;
            graph.numNodes = count;
            graph.recalcGraphMap();
            graph.flip();
            graph.invert();
            graph.reset();
            EXPECT_EQ (graph.numNodes, juce::jlimit (2, 10, count));
            EXPECT_NEAR (graph.graphMap[210], 1.0f, tolerance);
        }
    }

    // ---- drag mapper

    TEST_F (CurveTest, NewDragMapperHoldsTheDiagonalInWholeUnits)
    {
        MapperGraph mapper;

        for (int i = 0; i <= 209; ++i)
            EXPECT_EQ (mapper.graphMap[i], (float) (128 * i / 210)) << i;

        EXPECT_EQ (mapper.graphMap[0], 0.0f);
        EXPECT_EQ (mapper.graphMap[105], 64.0f);
        EXPECT_EQ (mapper.graphMap[209], 127.0f);
    }

    TEST_F (CurveTest, DragMapperOperations)
    {
        struct Case { const char* what; void (MapperGraph::*operation)(); float entry0; float entry209; };
        const std::vector<Case> cases {
            { "invert", &MapperGraph::invert, 128.0f, 1.0f },
            { "flip",   &MapperGraph::flip,   127.0f, 0.0f },
        };

        for (const auto& c : cases)
        {
            MapperGraph mapper, fresh;

            (mapper.*c.operation)();
            EXPECT_EQ (mapper.graphMap[0], c.entry0) << c.what;
            EXPECT_EQ (mapper.graphMap[209], c.entry209) << c.what;

            (mapper.*c.operation)();
            for (int i = 0; i < CurveTable::size; ++i)
                EXPECT_EQ (mapper.graphMap[i], fresh.graphMap[i]) << c.what << " twice, entry " << i;
        }
    }

    TEST_F (CurveTest, DragMapperResetRestoresTheDiagonal)
    {
        MapperGraph mapper, fresh;
        mapper.graphMap.fill (3.0f);
        mapper.reset();

        for (int i = 0; i <= 209; ++i)
            EXPECT_EQ (mapper.graphMap[i], fresh.graphMap[i]) << i;
    }

    // ---- the engine's view

    TEST_F (CurveTest, BothCurvesReadAsLevelsFromZeroToOne)
    {
        LineGraph graph;
        MapperGraph mapper;

        EXPECT_EQ (graph.graphMap.levelAt (0), 0.0f);
        EXPECT_NEAR (graph.graphMap.levelAt (105), 0.5f, tolerance);
        EXPECT_EQ (graph.graphMap.levelAt (255), graph.graphMap.levelAt (210));
        EXPECT_NEAR (graph.graphMap.levelAt (210), 1.0f, tolerance);

        EXPECT_EQ (mapper.graphMap.levelAt (105), 0.5f);                 // 64 units of 128
        EXPECT_EQ (mapper.graphMap.levelAt (209), 127.0f / 128.0f);
        EXPECT_EQ (mapper.graphMap.levelAt (210), mapper.graphMap.levelAt (209));
        EXPECT_EQ (mapper.graphMap.levelAt (255), mapper.graphMap.levelAt (209));

        mapper.invert();
        EXPECT_EQ (mapper.graphMap.levelAt (0), 1.0f);                   // 128 units is full scale
    }

    TEST_F (CurveTest, StoredValuesOutsideTheScaleReadAsTheNearestLevel)
    {
        MapperGraph mapper;
        mapper.graphMap.set (10, 300.0f);
        mapper.graphMap.set (11, -5.0f);
        mapper.graphMap.set (12, std::numeric_limits<float>::quiet_NaN());

        EXPECT_EQ (mapper.graphMap.levelAt (10), 1.0f);
        EXPECT_EQ (mapper.graphMap.levelAt (11), 0.0f);
        EXPECT_EQ (mapper.graphMap.levelAt (12), 0.0f);
        EXPECT_EQ (mapper.graphMap.levelAt (-1), mapper.graphMap.levelAt (0));
    }
}
