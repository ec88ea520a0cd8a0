/*
 * Drives a LineCurveEditor by calling its mouse and button handlers directly, then checks what
 * reaches the curve, the readout and the rendered pixels. Editor and test share one curve, so a
 * test can put it into a known state, act through the editor and read the nodes or the table back.
 * In a drag, the press picks the node, the first drag event changes only the readout, later ones
 * move the node, and the release rebuilds the table. A test that wants a node to move therefore
 * has to send at least two drag events.
 */
#include <vector>

#include <gtest/gtest.h>

#include "EditorTestSupport.h"
#include "ui/LineCurveEditor.h"

namespace padloom
{

namespace
{
    using namespace editortest;

    // At 585 x 240: the graph is 468 pixels wide, an input step 468/210 pixels, a level of 1 the
    // full height, and a node's hit square reaches 6 pixels either side. The five initial nodes sit
    // at pixels (0, 240), (117, 180), (234, 120), (351, 60) and (468, 0).
    constexpr float xScale = 468.0f / 210.0f;
    // Absorbs float rounding in node inputs derived from pixels, such as 150 / xScale, and in
    // table levels reached by repeated steps.
    constexpr float tolerance = 1.0e-4f;

    using Nodes = std::vector<LineCurve::Node>;

    // What a reset gives with five nodes: node k lies at input k * 52.5 and level k * 0.25. Tests
    // compare against it to show that nothing moved.
    const Nodes diagonal { { 0, 0 }, { 52.5f, 0.25f }, { 105, 0.5f }, { 157.5f, 0.75f }, { 210, 1 } };

    // Starts each test with a fresh curve on the diagonal and one editor attached to it.
    class LineCurveEditorTest : public ::testing::Test
    {
    protected:
        // The size has to be set before any event is sent, because the pixel positions in these
        // tests hold only for this width and height.
        LineCurveEditorTest() { graph.setSize (editorWidth, editorHeight); }

        // Reads the curve's own storage, so the reference shows later edits; copy the node if the
        // old position is needed.
        const LineCurve::Node& node (int k) const { return curve.nodeArray()[(size_t) k]; }

        // The node array can have more slots than nodes in use, so only the first numNodes() are
        // copied.
        Nodes nodes() const { return Nodes (curve.nodeArray().begin(), curve.nodeArray().begin() + curve.numNodes()); }

        // Compares count and positions. A wrong count returns from this helper before the loop can
        // index nodes that don't exist, but the calling test carries on.
        void expectNodes (const Nodes& expected)
        {
            ASSERT_EQ (curve.numNodes(), (int) expected.size());

            for (size_t k = 0; k < expected.size(); ++k)
            {
                EXPECT_NEAR (node ((int) k).x, expected[k].x, tolerance) << "node " << k;
                EXPECT_NEAR (node ((int) k).y, expected[k].y, tolerance) << "node " << k;
            }
        }

        // count nodes spread evenly on the diagonal.
        void resetWithNodes (int count)
        {
            // Only the count matters here: the slots are passed back unchanged, and the reset then
            // spreads that many nodes along the diagonal.
            curve.setNodes (count, curve.nodeArray());
            curve.reset();
        }

        // What the framework delivers for a double-click: two presses and releases, then the
        // double-click itself.
        void doubleClick (juce::Point<int> p)
        {
            // The editor sees two full presses on the same spot before the double-click, so those
            // must not alter the nodes by themselves.
            graph.mouseDown (mouseEvent (graph, p));
            graph.mouseUp (mouseEvent (graph, p));
            graph.mouseDown (mouseEvent (graph, p, leftButton, 2));
            graph.mouseUp (mouseEvent (graph, p, leftButton, 2));
            graph.mouseDoubleClick (mouseEvent (graph, p, leftButton, 2));
        }

        // A copy rather than a view, so a table taken before an action can be compared with the
        // one after it.
        std::vector<float> table() const { return entriesOf (curve.table()); }

        // Declaration order matters: JUCE has to be initialised before the editor is built and
        // shut down after it is gone, and the curve has to outlive the editor that refers to it.
        juce::ScopedJuceInitialiser_GUI gui;
        LineCurve curve;
        LineCurveEditor graph { curve };
    };

    // ---- layout

    TEST_F (LineCurveEditorTest, ButtonsAndReadoutSitInTheStrip)
    {
        // The strip starts where the graph ends, at pixel 468. With a margin of 12 on both sides,
        // 117 - 24 leaves a width of 93, and each row starts 36 pixels below the last: 24 of
        // height and 12 of gap.
        expectPlacedAndVisible (graph, {
                                           { &graph.invertButton, { 480, 12, 93, 24 } },
                                           { &graph.flipButton, { 480, 48, 93, 24 } },
                                           { &graph.resetButton, { 480, 84, 93, 24 } },
                                           { &graph.positionLabel, { 480, 120, 93, 24 } },
                                       });

        EXPECT_EQ (graph.invertButton.getButtonText(), "Invert");
        EXPECT_EQ (graph.invertButton.getTooltip(), "Invert graph");
        EXPECT_EQ (graph.flipButton.getButtonText(), "Flip");
        EXPECT_EQ (graph.flipButton.getTooltip(), "Mirror left to right");
        EXPECT_EQ (graph.resetButton.getButtonText(), "Reset");
        EXPECT_EQ (graph.resetButton.getTooltip(), "Reset Graph to X=Y");
        EXPECT_EQ (graph.positionLabel.getText(), "pos");
        EXPECT_EQ (graph.positionLabel.getJustificationType(), juce::Justification (juce::Justification::centred));
    }

    TEST_F (LineCurveEditorTest, PixelsMapToInputsAndLevels)
    {
        // An input is x * 210 / 468 cut to a whole number: 234 gives 105, 100 gives 44.87 and so
        // 44. A level is 1 - y / 240 and is not clamped, so y = 300 gives -0.25.
        EXPECT_EQ (graph.getRealX (234), 105);
        EXPECT_EQ (graph.getRealX (100), 44);
        EXPECT_EQ (graph.getRealX (-20), -8); // truncated toward zero
        EXPECT_FLOAT_EQ (graph.getRealY (120), 0.5f);
        EXPECT_FLOAT_EQ (graph.getRealY (300), -0.25f);

        EXPECT_EQ (graph.clickInNode (234, 120), 2);
        // Five pixels off on both axes is still a hit, since the hit area is a square and not a
        // circle.
        EXPECT_EQ (graph.clickInNode (239, 125), 2);
        EXPECT_EQ (graph.clickInNode (240, 120), -1); // the square's edge is outside
        EXPECT_EQ (graph.clickInNode (0, 240), 0);
        EXPECT_EQ (graph.clickInNode (468, 0), 4);
        EXPECT_EQ (graph.clickInNode (300, 200), -1);
    }

    // ---- dragging

    TEST_F (LineCurveEditorTest, ADraggedNodeStaysWithinItsLimits)
    {
        // entry, level: a table entry after the release. The node dragged onto its left
        // neighbour's input leaves that entry to the neighbour's pair; the next one is its own.
        struct Case
        {
            const char* name;
            int node;
            juce::Point<int> target;
            LineCurve::Node expected;
            int entry;
            float level;
        };

        // Targets convert as x / xScale and 1 - y / 240, so (150, 90) becomes (67.3, 0.625). Pixel
        // 460 would be input 206, but node 2 stops at its right neighbour's 157.5. Table lines run
        // between truncated inputs: from (52.5, 0.5) to (157.5, 0.75) there are 105 steps, so
        // entry 53 is one step of 0.25 / 105 above 0.5. For the first node the line falls by 0.5
        // over 52 steps.
        const std::vector<Case> cases {
            { "interior, freely", 1, { 150, 90 }, { 150.0f / xScale, 0.625f }, 67, 0.625f },
            { "interior, far right", 2, { 460, 120 }, { 157.5f, 0.5f }, 157, 0.5f }, // its right neighbour's input
            { "interior, far left", 2, { 5, 120 }, { 52.5f, 0.5f }, 53, 0.5f + 0.25f / 105.0f },
            { "interior, above the top", 2, { 234, -50 }, { 105, 1 }, 105, 1 },
            { "interior, below the bottom", 2, { 234, 400 }, { 105, 0 }, 105, 0 },
            { "last node", 4, { 300, 120 }, { 210, 0.5f }, 210, 0.5f }, // input stays 210 exactly
            { "first node", 0, { 100, 60 }, { 0, 0.75f }, 1, 0.75f - 0.5f / 52.0f },
        };

        for (const auto& c : cases)
        {
            SCOPED_TRACE (c.name);
            curve.reset();
            // Turns the node's position back into a pixel. Truncation may shift it by a pixel,
            // which still falls well inside the hit square.
            const auto press = juce::Point<float> (node (c.node).x * xScale, 240.0f - node (c.node).y * 240.0f).toInt();
            const auto tableBefore = table();

            graph.mouseDown (mouseEvent (graph, press));
            graph.mouseDrag (mouseEvent (graph, c.target));
            expectNodes (diagonal); // the first drag event never moves a node

            // The same target is sent again because only the second drag event moves the node.
            graph.mouseDrag (mouseEvent (graph, c.target));
            EXPECT_NEAR (node (c.node).x, c.expected.x, tolerance);
            EXPECT_NEAR (node (c.node).y, c.expected.y, tolerance);
            EXPECT_EQ (table(), tableBefore); // not rebuilt while dragging

            // The release is what rebuilds the table, so the entry can be checked only after it.
            graph.mouseUp (mouseEvent (graph, c.target));
            EXPECT_NEAR (curve.table()[c.entry], c.level, tolerance);
        }

        EXPECT_EQ (node (4).x, 210.0f);
    }

    // The drag event at y = 60 is the first and moves nothing; the one at y = 120 sets the level
    // to 1 - 120 / 240 = 0.5.
    TEST_F (LineCurveEditorTest, DraggingTheLastNodeDownSetsTheLastEntry)
    {
        graph.mouseDown (mouseEvent (graph, { 468, 0 }));
        graph.mouseDrag (mouseEvent (graph, { 468, 60 }));
        graph.mouseDrag (mouseEvent (graph, { 468, 120 }));
        graph.mouseUp (mouseEvent (graph, { 468, 120 }));

        // Compared exactly, because table lines run between truncated inputs: a value just below
        // 210 would truncate to 209.
        EXPECT_EQ (node (4).x, 210.0f);
        EXPECT_NEAR (curve.table()[210], 0.5f, tolerance);
    }

    TEST_F (LineCurveEditorTest, ADragAwayFromEveryNodeOnlyUpdatesTheReadout)
    {
        struct Step
        {
            juce::Point<int> pointer;
            const char* readout;
        };

        // This press hits no node, so the drags that follow have nothing to move.
        graph.mouseDown (mouseEvent (graph, { 300, 200 }));

        // Pixel 700 gives input 314.1, shown as 314. Level 1 - 20 / 240 = 0.9167 is shown as
        // 0.916: the text is cut after three decimals, not rounded.
        for (const auto& step :
             { Step { { 100, 60 }, "In 44, Out 0.75" }, Step { { 234, 120 }, "In 105, Out 0.5" }, Step { { -20, 300 }, "In -8, Out -0.25" }, // not clamped
               Step { { 700, 20 }, "In 314, Out 0.916" } })
        {
            graph.mouseDrag (mouseEvent (graph, step.pointer));
            EXPECT_EQ (graph.positionLabel.getText(), step.readout);
        }

        graph.mouseUp (mouseEvent (graph, { 700, 20 }));
        expectNodes (diagonal);

        // One pixel more in height, because JUCE calls resized() only when the size really
        // changes. The new layout puts the readout back to its initial text.
        graph.setSize (editorWidth, editorHeight + 1);
        EXPECT_EQ (graph.positionLabel.getText(), "pos");
    }

    TEST_F (LineCurveEditorTest, TheFirstDragEventUpdatesTheReadoutButNotTheNode)
    {
        // Presses exactly on node 1, so the node stays put because the drag event is the first one
        // and not because the press missed.
        graph.mouseDown (mouseEvent (graph, { 117, 180 }));
        graph.mouseDrag (mouseEvent (graph, { 150, 120 }));

        EXPECT_EQ (graph.positionLabel.getText(), "In 67, Out 0.5");
        expectNodes (diagonal);
    }

    // ---- double-click

    TEST_F (LineCurveEditorTest, DoubleClicksAddAndRemoveWithinTheLimits)
    {
        struct Case
        {
            const char* name;
            // The number of nodes the curve is reset to before the double-click.
            int count;
            juce::Point<int> point;
            Nodes expected;
        };

        // Matches what resetWithNodes (9) produces: steps of 26.25 in input and 0.125 in level.
        const Nodes nineEven = [] {
            Nodes n;
            for (int k = 0; k < 9; ++k)
                n.push_back ({ (float) k * 210.0f / 8.0f, (float) k / 8.0f });
            return n;
        }();

        // Pixel (29, 100) is input 13.0 and level 140 / 240 = 0.583. The input lies between 0 and
        // 26.25, so the new node goes in at index 1.
        Nodes tenAfterInsert = nineEven;
        tenAfterInsert.insert (tenAfterInsert.begin() + 1, { 29.0f / xScale, 140.0f / 240.0f });

        // A double-click on an interior node removes it, while the two end nodes stay. Elsewhere
        // in the graph it adds a node, unless a neighbour is too close in x alone: 227 is 7 pixels
        // from node 2's column at 234 and is accepted, 228 is 6 away and is refused although it
        // lies 90 pixels above the node.
        const std::vector<Case> cases {
            { "first node", 5, { 1, 238 }, diagonal },
            { "last node", 5, { 466, 2 }, diagonal },
            { "button strip", 5, { 500, 120 }, diagonal },
            { "interior node", 5, { 234, 120 }, { { 0, 0 }, { 52.5f, 0.25f }, { 157.5f, 0.75f }, { 210, 1 } } },
            { "between two nodes", 5, { 175, 60 }, { { 0, 0 }, { 52.5f, 0.25f }, { 175.0f / xScale, 0.75f }, { 105, 0.5f }, { 157.5f, 0.75f }, { 210, 1 } } },
            { "just beyond nodeRadius",
              5,
              { 227, 60 },
              { { 0, 0 }, { 52.5f, 0.25f }, { 227.0f / xScale, 0.75f }, { 105, 0.5f }, { 157.5f, 0.75f }, { 210, 1 } } },
            { "within nodeRadius, off the node", 5, { 228, 30 }, diagonal },
            { "two nodes, on the last", 2, { 466, 2 }, { { 0, 0 }, { 210, 1 } } },
            { "nine nodes", 9, { 29, 100 }, tenAfterInsert },
        };

        for (const auto& c : cases)
        {
            SCOPED_TRACE (c.name);
            // Also wipes out the previous case's edit, so the cases don't depend on their order.
            resetWithNodes (c.count);

            doubleClick (c.point);

            expectNodes (c.expected);

            for (size_t k = 1; k < c.expected.size(); ++k) // the table follows the new nodes
            {
                // A table line ends at its node's truncated input, so the node at 52.5 is checked
                // at entry 52.
                const int entry = (int) c.expected[k].x;
                EXPECT_NEAR (curve.table()[entry], c.expected[k].y, 1.0e-3f) << "node " << k;
            }
        }
    }

    // With ten nodes the spacing is 468 / 9 = 52 pixels, so x = 26 is 26 pixels from both
    // neighbours. Closeness can't be the reason for the refusal here, only the node count.
    TEST_F (LineCurveEditorTest, TenNodesTakeNoMore)
    {
        resetWithNodes (10);
        const auto before = nodes();

        doubleClick ({ 26, 100 }); // halfway between the first two nodes

        ASSERT_EQ (curve.numNodes(), 10);

        for (size_t k = 0; k < before.size(); ++k)
            EXPECT_EQ (node ((int) k).x, before[k].x);
    }

    TEST_F (LineCurveEditorTest, RemovingANodeRebuildsTheTable)
    {
        // Removes node 2. Entry 105 then moves from 0.5 to about 0.5024, a change far larger than
        // the tolerance, so a table that was not rebuilt would fail.
        doubleClick ({ 234, 120 });

        // One straight line from (52.5, 0.25) to (157.5, 0.75), built from entry 52 to 157.
        EXPECT_NEAR (curve.table()[105], 0.25f + 53.0f * 0.5f / 105.0f, tolerance);
        EXPECT_NEAR (curve.table()[157], 0.75f, tolerance);
    }

    // ---- buttons

    TEST_F (LineCurveEditorTest, ButtonsInvertFlipAndReset)
    {
        // Inverting replaces each level by 1 minus itself and leaves the inputs alone.
        graph.buttonClicked (&graph.invertButton);
        expectNodes ({ { 0, 1 }, { 52.5f, 0.75f }, { 105, 0.5f }, { 157.5f, 0.25f }, { 210, 0 } });

        // Makes the curve lopsided before the flip. Without this, flipping the inverted diagonal
        // would give the plain diagonal, the same as a reset.
        curve.moveNode (1, 30.0f, 0.75f);
        graph.buttonClicked (&graph.flipButton);
        // A flip turns input x into 210 - x and reverses the node order, so node 1 at 30 becomes
        // node 3 at 180.
        expectNodes ({ { 0, 0 }, { 52.5f, 0.25f }, { 105, 0.5f }, { 180, 0.75f }, { 210, 1 } });

        graph.buttonClicked (&graph.resetButton);
        expectNodes (diagonal);
        EXPECT_NEAR (curve.table()[105], 0.5f, tolerance);
    }

    // ---- following the model

    // The curve belongs to the model: a preset load, the panel or this editor may change it, and
    // the editor shows every change.
    TEST_F (LineCurveEditorTest, RepaintsWhenItsCurveChangesWhoeverChangesIt)
    {
        // Works on a copy of the slots, so the curve itself changes only when setNodes is called.
        const auto moved = [this] {
            auto slots = curve.nodeArray();
            slots[2].y = 0.9f;
            return slots;
        };
        // Input 20 lies between node 0 at 0 and node 1 at 52.5, so inserting at index 1 keeps the
        // inputs in ascending order.
        const LineCurve::Node inserted { 20.0f, 0.5f };

        // Rebuilding the table is listed too, although it moves no node: the editor has to repaint
        // for it as well.
        expectARepaintAfterEach (graph, curve,
                                 {
                                     { "reset", [this] { curve.reset(); } },
                                     { "flip", [this] { curve.flip(); } },
                                     { "invert", [this] { curve.invert(); } },
                                     { "new nodes", [this, moved] { curve.setNodes (5, moved()); } },
                                     { "rebuilt table", [this] { curve.recalcGraphMap(); } },
                                     { "node moved", [this] { curve.moveNode (2, 100.0f, 0.1f); } },
                                     { "node inserted", [this, inserted] { curve.insertNode (1, inserted); } },
                                     { "node removed", [this] { curve.removeNode (1); } },
                                 });
    }

    TEST_F (LineCurveEditorTest, AnEditorThatIsGoneNoLongerListens)
    {
        {
            // The inner scope destroys this editor right after the change, before the curve's
            // pending message has been dispatched.
            LineCurveEditor second { curve };
            curve.invert();
        }

        curve.dispatchPendingMessages(); // must not reach the second editor
        // A second change, made after the editor is gone, covers a new message as well as the one
        // left pending. It also undoes the inversion.
        curve.reset();
        curve.dispatchPendingMessages();
        expectNodes (diagonal);
    }

    // ---- drawing

    TEST_F (LineCurveEditorTest, TheCurveIsDrawnAsBarsUnderGreenNodes)
    {
        const auto image = render (graph, "line-graph");
        const juce::Colour bar { 225, 235, 255 };

        // Pixel 112 is entry 50. Its bar is 0.24 * 240, about 57 pixels high, so it starts near y
        // = 183: row 235 is inside it and row 100 is above.
        EXPECT_EQ (colourAt (image, { 112, 235 }), bar);                  // entry 50, level 0.24
        EXPECT_EQ (colourAt (image, { 112, 100 }), juce::Colours::white); // above it
        EXPECT_EQ (colourAt (image, { 399, 230 }), bar);                  // entry 179
        EXPECT_EQ (colourAt (image, { 233, 119 }), juce::Colours::green); // node 2's dot
        // Lies in the strip below the readout, which ends at y = 144, so only the background
        // shows.
        EXPECT_EQ (colourAt (image, { 540, 200 }), juce::Colours::lightgrey);
        EXPECT_EQ (colourAt (image, { 0, 100 }), juce::Colours::grey); // the frame

        // Four pixels left of node 2's centre and three above, still inside its dot. The same
        // offset is probed again after the move, at (230, 197).
        EXPECT_EQ (colourAt (image, { 230, 117 }), juce::Colours::green);

        graph.mouseDown (mouseEvent (graph, { 234, 120 }));
        // Sent twice, since the first drag event would leave the node at y = 120.
        graph.mouseDrag (mouseEvent (graph, { 234, 200 }));
        graph.mouseDrag (mouseEvent (graph, { 234, 200 }));
        graph.mouseUp (mouseEvent (graph, { 234, 200 }));
        // Adds a node 59 pixels left of node 2's column, so the second image shows both a moved
        // and an inserted node.
        doubleClick ({ 175, 60 });

        const auto edited = render (graph, "line-graph-edited");
        EXPECT_EQ (colourAt (edited, { 230, 117 }), juce::Colours::white); // node 2 has moved down
        EXPECT_EQ (colourAt (edited, { 230, 197 }), juce::Colours::green);
    }
}

} // namespace padloom
