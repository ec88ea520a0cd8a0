/*
 * Draws strokes on a MapperCurveEditor through its mouse handlers and checks the curve's table
 * entry by entry, along with the buttons, repaints and rendered bars. The press itself writes
 * nothing; the first drag event writes the one entry under the pointer, and each later one fills
 * the entries between the previous position and the new one. No release is sent here: a new press
 * is what separates one stroke from the next. The helpers at the top turn an entry and a value
 * into a pixel, so the cases can be written in table terms.
 */
#include <algorithm>
#include <map>
#include <vector>

#include <gtest/gtest.h>

#include "EditorTestSupport.h"
#include "ui/MapperCurveEditor.h"

namespace padloom
{

namespace
{
    using namespace editortest;

    // At 585 x 240 the graph is 468 pixels wide: pixel x lies over entry x * 210 / 468, and pixel
    // y over the value (1 - y / 240) * 128 - 0.5, truncated.
    constexpr int graphWidth = 468;

    // Adding 209 makes the integer division round up. Entry 10 starts at 4680 / 210 = 22.3, so
    // this gives 23; column 22 would still map to entry 9.
    int xOfEntry (int entry)
    {
        return (entry * graphWidth + 209) / 210;
    } // the entry's first pixel column

    // Inverts the value formula by trying rows from the top and returns the first that fits: value
    // 100 gives y = 50. One row is worth 128 / 240 = 0.53, less than a whole value, so each value
    // from 0 to 127 has a row.
    int yOfValue (int value)
    {
        for (int y = 0; y <= editorHeight; ++y)
            if ((int) ((1.0 - y / (double) editorHeight) * 128.0 - 0.5) == value)
                return y;

        // Records a failure without stopping the test; the 0 only gives the caller a row to go on
        // with.
        ADD_FAILURE() << "no pixel row draws " << value;
        return 0;
    }

    juce::Point<int> pointOf (int entry, int value)
    {
        return { xOfEntry (entry), yOfValue (value) };
    }

    // Rounds down where xOfEntry rounds up, so the two can differ by a column: for entry 150 this
    // gives 334 and xOfEntry gives 335. Use this one for probing drawn bars and the other for
    // placing the pointer.
    int barX (int entry)
    {
        return (int) ((float) entry * (float) graphWidth / 210.0f);
    } // a bar's left column

    class DragMapperViewTest : public ::testing::Test
    {
    protected:
        // Needs to come before any event, as the pixel helpers assume this size.
        DragMapperViewTest() { mapper.setSize (editorWidth, editorHeight); }

        // Returns a copy, which tests take before a stroke and edit into the table they expect
        // after it.
        std::vector<float> table() const { return entriesOf (curve.table()); }

        void press (juce::Point<int> p) { mapper.mouseDown (mouseEvent (mapper, p)); }
        void drag (juce::Point<int> p) { mapper.mouseDrag (mouseEvent (mapper, p)); }

        // Has to stay first, so that JUCE is running for the editor's whole life. The curve comes
        // before the editor that refers to it.
        juce::ScopedJuceInitialiser_GUI gui;
        MapperCurve curve;
        MapperCurveEditor mapper { curve };
    };

    TEST_F (DragMapperViewTest, ButtonsSitInTheStrip)
    {
        expectPlacedAndVisible (mapper, {
                                            { &mapper.invertButton, { 480, 12, 93, 24 } },
                                            { &mapper.flipButton, { 480, 48, 93, 24 } },
                                            { &mapper.resetButton, { 480, 84, 93, 24 } },
                                        });

        EXPECT_EQ (mapper.resetButton.getTooltip(), "Reset Graph to X=Y");
    }

    TEST_F (DragMapperViewTest, APressWithoutMovementWritesNothing)
    {
        const auto before = table();
        press ({ 100, 100 });
        EXPECT_EQ (table(), before);
    }

    TEST_F (DragMapperViewTest, TheFirstDragOfAStrokeWritesOneEntry)
    {
        press (pointOf (10, 0));
        drag (pointOf (10, 0));
        // Taken after the first stroke, so it already holds that stroke's entry 10 and the
        // comparison shows the second stroke alone.
        auto expected = table();

        // The new press breaks the link to entry 10. Without that, the drag would draw a line over
        // the 90 entries up to 100.
        press (pointOf (100, 100));
        drag (pointOf (100, 100));

        expected[100] = 100.0f;
        EXPECT_EQ (table(), expected); // nothing filled between entry 10 and entry 100
    }

    TEST_F (DragMapperViewTest, AFastStrokeFillsTheSkippedEntries)
    {
        struct Case
        {
            const char* name;
            int fromEntry, fromValue, toEntry, toValue;
            // The entries the second drag event should write, with their values. The start entry
            // is listed only when the stroke ends on it too.
            std::map<int, float> written;
        };

        // The value changes by the same step per entry and is truncated when stored: 0 to 10 over
        // three entries runs 3.33, 6.67, 10 and stores 3, 6, 10. Going down from 90 to 10 over
        // four entries, the step is -20.
        const std::vector<Case> cases {
            { "left to right",
              10,
              0,
              20,
              100,
              { { 11, 10 }, { 12, 20 }, { 13, 30 }, { 14, 40 }, { 15, 50 }, { 16, 60 }, { 17, 70 }, { 18, 80 }, { 19, 90 }, { 20, 100 } } },
            { "right to left",
              20,
              0,
              10,
              100,
              { { 19, 10 }, { 18, 20 }, { 17, 30 }, { 16, 40 }, { 15, 50 }, { 14, 60 }, { 13, 70 }, { 12, 80 }, { 11, 90 }, { 10, 100 } } },
            { "fractional steps are truncated", 30, 0, 33, 10, { { 31, 3 }, { 32, 6 }, { 33, 10 } } },
            { "downwards", 40, 90, 44, 10, { { 41, 70 }, { 42, 50 }, { 43, 30 }, { 44, 10 } } },
            // The running sum reaches only 0.9999999 after twelve steps of 1/12; the entry under
            // the pointer still takes the pointer's value.
            { "the last entry takes the pointer's value",
              10,
              0,
              22,
              1,
              { { 11, 0 }, { 12, 0 }, { 13, 0 }, { 14, 0 }, { 15, 0 }, { 16, 0 }, { 17, 0 }, { 18, 0 }, { 19, 0 }, { 20, 0 }, { 21, 0 }, { 22, 1 } } },
            { "the same entry again", 50, 90, 50, 20, { { 50, 20 } } },
        };

        for (const auto& c : cases)
        {
            SCOPED_TRACE (c.name);
            curve.reset();
            press (pointOf (c.fromEntry, c.fromValue));
            drag (pointOf (c.fromEntry, c.fromValue));
            auto expected = table();
            // Makes sure the stroke really begins at the intended value; otherwise the values
            // filled in later would mean nothing.
            ASSERT_EQ (expected[(size_t) c.fromEntry], (float) c.fromValue);

            drag (pointOf (c.toEntry, c.toValue));

            for (const auto& [entry, value] : c.written)
                expected[(size_t) entry] = value;

            const int low = std::min (c.fromEntry, c.toEntry);
            const int high = std::max (c.fromEntry, c.toEntry);

            for (int i = 0; i < CurveTable::size; ++i)
            {
                // Compares the entries outside the stroke, which must be untouched, and those
                // listed as written. Within the stroke only the start entry can be passed over.
                if (i < low || i > high || c.written.count (i) > 0)
                {
                    EXPECT_EQ (curve.table()[i], expected[(size_t) i]) << "entry " << i;
                }
            }
        }
    }

    TEST_F (DragMapperViewTest, ThePointerIsHeldWithinTheGraph)
    {
        struct Case
        {
            const char* name;
            juce::Point<int> pointer;
            int entry;
            float value;
        };

        // A pointer outside is moved to the nearest edge: y = -30 counts as 0 and gives 127.5,
        // stored as 127, while y = 300 counts as 240 and gives 0. Row 120 gives 63.5, stored as
        // 63. Column 467 is entry 209.55, so the last column writes entry 209.
        const std::vector<Case> cases {
            { "above the top edge", { xOfEntry (50), -30 }, 50, 127 },
            { "on the top edge", { xOfEntry (60), 0 }, 60, 127 },
            { "below the bottom edge", { xOfEntry (70), 300 }, 70, 0 },
            { "left of the graph", { -15, 120 }, 0, 63 },
            { "last column", { 467, 120 }, 209, 63 },
        };

        for (const auto& c : cases)
        {
            SCOPED_TRACE (c.name);
            curve.reset();
            // Taken after the reset and changed in one place, so the comparison also catches a
            // stray write to another entry.
            auto expected = table();
            expected[(size_t) c.entry] = c.value;

            press (c.pointer);
            drag (c.pointer);

            EXPECT_EQ (table(), expected);
        }
    }

    TEST_F (DragMapperViewTest, DraggingOverTheStripWritesNothing)
    {
        const auto before = table();

        // Starts at 468, the first column past the graph. The second drag event is there because a
        // stroke that had begun would now fill or overwrite entries.
        for (const int x : { graphWidth, 500, 584, 700 })
        {
            press ({ x, 100 });
            drag ({ x, 100 });
            drag ({ x, 10 });
        }

        EXPECT_EQ (table(), before);
        // Column 468 would map to entry 210, one past what the graph's own columns reach, so that
        // entry is checked by name.
        EXPECT_EQ (curve.table()[210], before[210]);
    }

    TEST_F (DragMapperViewTest, ButtonsInvertFlipAndReset)
    {
        mapper.buttonClicked (&mapper.invertButton);
        // Inverting turns a value v into 128 - v, so 0 becomes 128 and 127 becomes 1.
        EXPECT_EQ (curve[0], 128.0f);
        EXPECT_EQ (curve[209], 1.0f);

        // The second inversion restores the original values, so the flip is checked on the rising
        // curve, where the values at entries 0 and 209 trade places.
        mapper.buttonClicked (&mapper.invertButton);
        mapper.buttonClicked (&mapper.flipButton);
        EXPECT_EQ (curve[0], 127.0f);
        EXPECT_EQ (curve[209], 0.0f);

        mapper.buttonClicked (&mapper.resetButton);
        EXPECT_EQ (curve[0], 0.0f);
        // The reset curve holds i * 128 / 210 truncated: 64 at entry 105, and 127.39 cut to 127 at
        // entry 209.
        EXPECT_EQ (curve[105], 64.0f);
        EXPECT_EQ (curve[209], 127.0f);
    }

    // The curve belongs to the model: a preset load or this editor may change it, and the editor
    // shows every change.
    TEST_F (DragMapperViewTest, RepaintsWhenItsCurveChangesWhoeverChangesIt)
    {
        expectARepaintAfterEach (mapper, curve,
                                 {
                                     { "reset", [this] { curve.reset(); } },
                                     { "flip", [this] { curve.flip(); } },
                                     { "invert", [this] { curve.invert(); } },
                                     { "one entry", [this] { curve.set (40, 12.0f); } },
                                     { "a line", [this] { curve.drawLine (40, 60, 100.0f); } },
                                     { "a stroke",
                                       [this] {
                                           // Goes through the editor's own handlers. The first
                                           // drag event writes entry 20 and the second fills on to
                                           // entry 40.
                                           press (pointOf (20, 127));
                                           drag (pointOf (20, 127));
                                           drag (pointOf (40, 127));
                                       } },
                                 });
    }

    TEST_F (DragMapperViewTest, TheCurveIsDrawnAsGreyBars)
    {
        const auto image = render (mapper, "drag-mapper");
        const juce::Colour bar { 200, 200, 200 };

        // Value 91 makes a bar of about 91 / 128 * 240 = 170 pixels, with its top near y = 69, so
        // row 230 is inside it and row 30 is above.
        EXPECT_EQ (colourAt (image, { barX (150), 230 }), bar);                 // value 91
        EXPECT_EQ (colourAt (image, { barX (150), 30 }), juce::Colours::white); // above it
        EXPECT_EQ (colourAt (image, { 540, 200 }), juce::Colours::lightgrey);
        EXPECT_EQ (colourAt (image, { 0, 100 }), juce::Colours::grey);

        // A stroke along the top from entry 20 to entry 40.
        press (pointOf (20, 127));
        // Writes entry 20 and sets the starting point; the next drag event fills 21 to 40 at the
        // same value.
        drag (pointOf (20, 127));
        drag (pointOf (40, 127));

        const auto drawn = render (mapper, "drag-mapper-drawn");
        // Entry 30 was never under the pointer, so its tall bar comes from the filling. Entry 50
        // lies past the stroke and keeps its value of 30, far below row 5.
        EXPECT_EQ (colourAt (drawn, { barX (30), 5 }), bar);
        EXPECT_EQ (colourAt (drawn, { barX (50), 5 }), juce::Colours::white);
    }
}

} // namespace padloom
