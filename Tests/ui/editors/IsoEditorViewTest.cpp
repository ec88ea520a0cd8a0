/*
 * Exercises the isomorphic layout editor that lives inside MantaData: control placement, hit
 * testing, LED clicks, boxes, the clear button and painting. A press is turned from a point into a
 * pad; the setting mode and the pad's note then pick an entry in one LED table, and the result
 * spreads to the resolved codes and to ledRefreshRequest. By default notes start at 30 on pad 0
 * and rise by 7 to the upper right and 5 to the upper left, hence by 2 to the right. Tests often
 * assign model fields directly, so they call refresh or fillIsoNoteMap themselves where the
 * derived tables have to match.
 */
#include <cmath>
#include <functional>
#include <vector>

#include <gtest/gtest.h>

#include "EditorTestSupport.h"
#include "model/MantaData.h"

namespace
{
    using namespace editortest;

    // At 585 x 240: padSize 41 (the height limits it), hexagon radius 20, rows 39 pixels apart.
    constexpr int padSize = 41;

    // Expected centre of a pad in pixels. y counts from the top, so row 0 at the bottom has the
    // largest value.
    struct PadCentre { int pad; int x; int y; };

    // Pads are numbered from the bottom left, eight to a row. Centres are 41 apart within a row,
    // and odd rows are shifted right by 20. Pad 20 is row 2, column 4, so x = 23 + 4 * 41 = 187
    // and y = 217 - 2 * 39 = 139.
    const std::vector<PadCentre> someCentres {
        { 0, 23, 217 },     // bottom left
        { 7, 310, 217 },    // bottom right
        { 8, 43, 178 },     // row 1, half a pad to the right
        { 20, 187, 139 },
        { 47, 330, 22 },    // top right
    };

    // The editor is a member of the data object, so the fixture reaches it by reference and the
    // two share one lifetime. The JUCE initialiser is declared first because the data contains GUI
    // components, which have to be built after JUCE starts and destroyed before it shuts down.
    class IsoEditorViewTest : public ::testing::Test
    {
    protected:
        IsoEditorViewTest()
        {
            iso.setSize (editorWidth, editorHeight);
            // Comes after setSize, so that a request raised during set-up is not mistaken for one
            // raised by a test.
            data.ledRefreshRequest = MantaData::noRefresh;
        }

        juce::Point<int> centreOf (int pad) const    { return iso.pads.centre (pad).toInt(); }

        void click (int pad, juce::ModifierKeys mods = leftButton)
        {
            iso.mouseDown (mouseEvent (iso, centreOf (pad), mods));
        }

        // Cuts the copied table down to the 48 pads of the grid, so comparisons ignore what
        // follows them.
        std::vector<int> resolvedCodes() const
        {
            auto codes = entriesOf (iso.resolvedLedArray);
            codes.resize (48);
            return codes;
        }

        juce::ScopedJuceInitialiser_GUI gui;
        MantaData data;
        IsoEditor& iso = data.isoEditor;
    };

    // ---- layout

    TEST_F (IsoEditorViewTest, ControlsSitInTheColumnRightOfTheGrid)
    {
        EXPECT_EQ (iso.getBounds(), juce::Rectangle<int> (0, 0, 585, 240));
        EXPECT_EQ (iso.pads.padSize(), padSize);
        // Eight pads of 41 are 328, and the shift of the odd rows adds 20. The controls start 8
        // pixels further right, at 356.
        EXPECT_EQ (iso.pads.gridWidth(), 348);

        // The paired columns are 109 wide with one pixel between them: 356 + 109 + 1 = 466. The
        // right one ends at 575, where the full-width controls end too.
        expectPlacedAndVisible (iso, {
            { &iso.upLeftLabel,    { 356, 8, 109, 21 } },
            { &iso.upRightLabel,   { 466, 8, 109, 21 } },
            { &iso.upLeftBox,      { 356, 34, 73, 21 } },
            { &iso.upRightBox,     { 466, 34, 73, 21 } },
            { &iso.settingModeBox, { 356, 60, 219, 21 } },
            { &iso.ledModeBox,     { 356, 86, 219, 21 } },
            { &iso.clearButton,    { 356, 112, 219, 21 } },
        });
    }

    TEST_F (IsoEditorViewTest, ControlsCarryTheirTextsAndInitialSelections)
    {
        EXPECT_EQ (iso.upLeftLabel.getText(), "Up Left");
        EXPECT_EQ (iso.upRightLabel.getText(), "Up Right");
        EXPECT_EQ (iso.clearButton.getButtonText(), "Clear");
        EXPECT_EQ (iso.clearButton.getTooltip(), "turn all LEDs off in current layout mode (no undo)");
        EXPECT_EQ (iso.upLeftBox.getTooltip(), "Defines the isomorphic layout by setting the interval in semitones from any pad to the one on its upper left.");
        EXPECT_EQ (iso.upRightBox.getTooltip(), "Defines the isomorphic layout by setting the interval in semitones from any pad to the one on its upper right.");
        EXPECT_EQ (iso.settingModeBox.getTooltip(), "Set and track LEDs by pad , note or pitch class");
        EXPECT_EQ (iso.ledModeBox.getTooltip(), "Manta LED mode - affects leds sent to Manta, not those set/stored on computer ");

        // Items run down from 12 to -12, so the index is 12 - interval and the id is 13 -
        // interval: -5 sits at index 17 with id 18. Other tests rely on this to pick an interval
        // by its id.
        for (auto* box : { &iso.upLeftBox, &iso.upRightBox })
        {
            // Asserted rather than expected, because indexes up to 24 are read next.
            ASSERT_EQ (box->getNumItems(), 25);
            EXPECT_EQ (box->getItemText (0), "12");
            EXPECT_EQ (box->getItemId (0), 1);
            EXPECT_EQ (box->getItemText (17), "-5");
            EXPECT_EQ (box->getItemId (17), 18);
            EXPECT_EQ (box->getItemText (24), "-12");
            EXPECT_EQ (box->getItemId (24), 25);
        }

        const juce::StringArray settingItems { "LEDs by Pitch Class", "LEDs by Pad", "LEDs by Midi Note number" };
        const juce::StringArray ledItems { "Red and Yellow", "Red Only (yellow on touch)", "yellow on touch only" };

        for (int i = 0; i < 3; ++i)
        {
            EXPECT_EQ (iso.settingModeBox.getItemText (i), settingItems[i]);
            EXPECT_EQ (iso.settingModeBox.getItemId (i), i + 1);
            EXPECT_EQ (iso.ledModeBox.getItemText (i), ledItems[i]);
            EXPECT_EQ (iso.ledModeBox.getItemId (i), i + 1);
        }

        EXPECT_EQ (iso.upLeftBox.getSelectedId(), 8);    // 5
        EXPECT_EQ (iso.upRightBox.getSelectedId(), 6);   // 7
        EXPECT_EQ (iso.settingModeBox.getSelectedId(), 1);
        EXPECT_EQ (iso.ledModeBox.getSelectedId(), 1);
    }

    // ---- hit testing

    TEST_F (IsoEditorViewTest, AClickAtAPadCentreHitsThatPad)
    {
        for (const auto& c : someCentres)
        {
            // These centres fall on whole pixels, so turning them into integer mouse positions
            // loses nothing.
            EXPECT_EQ (iso.pads.centre (c.pad), juce::Point<float> ((float) c.x, (float) c.y)) << "pad " << c.pad;

            iso.mouseDown (mouseEvent (iso, { c.x, c.y }));
            EXPECT_EQ (iso.clickedPad, c.pad);
        }
    }

    // Corners at the top and bottom, flat sides left and right: 40 pixels high, 2 x 20 x cos 30 wide.
    TEST_F (IsoEditorViewTest, PadsAreHexagonsWithACornerAtTheTop)
    {
        // With its centre at y = 217 and a radius of 20, the hexagon reaches from 197 to 237. Its
        // width is about 34.6, which leaves a gap of about 6.4 between neighbours 41 apart.
        const auto bounds = iso.pads.hexagon (0).getBounds();

        EXPECT_NEAR (bounds.getY(), 197.0f, 1.0e-3f);
        EXPECT_NEAR (bounds.getHeight(), 40.0f, 1.0e-3f);
        EXPECT_NEAR (bounds.getCentreX(), 23.0f, 1.0e-3f);
        EXPECT_NEAR (bounds.getWidth(), 40.0f * std::cos (juce::MathConstants<float>::pi / 6.0f), 1.0e-3f);
    }

    TEST_F (IsoEditorViewTest, AClickBesideEveryPadChangesNoTable)
    {
        iso.settingMode = LayoutEditor::byPad;
        // The mode was changed without a refresh, so these are still the codes by pitch class. An
        // unwanted refresh during a miss would turn them into the pad table's zeros and fail the
        // comparison.
        const auto before = resolvedCodes();

        // between pads 0 and 1, right of the grid, and in the gap above row 0
        for (const auto point : { juce::Point<int> (43, 217), juce::Point<int> (400, 200), juce::Point<int> (3, 237) })
        {
            iso.mouseDown (mouseEvent (iso, point));
            EXPECT_EQ (iso.clickedPad, -1) << point.toString();
        }

        EXPECT_EQ (resolvedCodes(), before);
        EXPECT_EQ (data.ledRefreshRequest.load(), MantaData::noRefresh);

        for (int pad = 0; pad < 50; ++pad)
            EXPECT_EQ (iso.padLedArray[pad], 0);
    }

    TEST_F (IsoEditorViewTest, AnEditorNeverSizedHitsNoPad)
    {
        IsoEditor unsized;
        unsized.settingMode = LayoutEditor::byPad;
        // This point is the centre of pad 0 at the usual size, but an editor that was never laid
        // out has no pad there to hit.
        unsized.mouseDown (mouseEvent (unsized, { 23, 217 }));

        EXPECT_EQ (unsized.clickedPad, -1);
        EXPECT_EQ (unsized.padLedArray[0], 0);
    }

    // Pads only overlap when they are tiny: at a height of 20 they are 4 pixels across.
    TEST_F (IsoEditorViewTest, APointSharedByTwoPadsSelectsTheLowerNumber)
    {
        iso.setSize (editorWidth, 20);
        iso.settingMode = LayoutEditor::byPad;
        const juce::Point<int> shared { 6, 12 };

        // Proves the overlap first. If the geometry changed so that the hexagons no longer met at
        // this point, the test would stop here instead of passing without meaning.
        ASSERT_TRUE (iso.pads.hexagon (8).contains (shared.toFloat()));
        ASSERT_TRUE (iso.pads.hexagon (16).contains (shared.toFloat()));

        iso.mouseDown (mouseEvent (iso, shared));

        EXPECT_EQ (iso.clickedPad, 8);
        EXPECT_EQ (iso.padLedArray[8], 1);
        EXPECT_EQ (iso.padLedArray[16], 0);
    }

    // ---- the LED click in each setting mode

    TEST_F (IsoEditorViewTest, EveryPressIsAnLedClickWhateverTheButton)
    {
        iso.settingMode = LayoutEditor::byPad;

        // The pad starts at 0 and goes 1, 2, 0, 1, so a single ignored button would leave it at 0.
        for (const auto mods : { leftButton, rightButton, middleButton, shiftKey.withFlags (juce::ModifierKeys::leftButtonModifier) })
            click (3, mods);

        EXPECT_EQ (iso.padLedArray[3], 1);   // four steps round the cycle of three
        EXPECT_EQ (iso.isoNote[3], 36);      // notes never change here
    }

    TEST_F (IsoEditorViewTest, TheLedClickAdvancesWhatTheSettingModeTracks)
    {
        // Counts pitch classes from A: 45 gives 48 % 12 = 0, and C at 36 gives 39 % 12 = 3. This
        // works for the default notes, 30 to 75; a negative sum would give a negative remainder in
        // C++.
        auto pitchClass = [] (int note) { return (note + 3) % 12; };

        // trackedCode reads the table entry that a click on pad advances in this mode. changesWith
        // tells whether a pad holding note shares that entry and so has to change colour too.
        struct Case
        {
            const char* name;
            int mode;
            int pad;
            bool onlyThePad;   // by pad the engine is told the one pad, else every pad
            std::function<int (const IsoEditor&)> trackedCode;
            std::function<bool (int note, int clickedNote)> changesWith;
        };

        const std::vector<Case> cases {
            { "by pad", LayoutEditor::byPad, 5, true,
              [] (const IsoEditor& e) { return e.padLedArray[5]; },
              [] (int, int) { return false; } },
            { "by MIDI note", LayoutEditor::byMidiNote, 6, false,   // note 42, also on pad 16
              [] (const IsoEditor& e) { return e.midiNoteLedArray[42]; },
              [] (int note, int clickedNote) { return note == clickedNote; } },
            { "by pitch class", LayoutEditor::byPitchClass, 3, false,   // C, red by default
              [] (const IsoEditor& e) { return e.pitchClassLedArray[3]; },
              [pitchClass] (int note, int clickedNote) { return pitchClass (note) == pitchClass (clickedNote); } },
        };

        for (const auto& c : cases)
        {
            SCOPED_TRACE (c.name);
            iso.settingMode = c.mode;
            // The mode was stored without side effects, so the resolved codes are rebuilt before
            // they serve as a starting point. Otherwise they would still reflect the previous
            // case's mode.
            iso.refresh();
            const int clickedNote = iso.isoNote[c.pad];

            // Three clicks take the entry once round its cycle, including the step from 2 back to
            // 0.
            for (int round = 0; round < 3; ++round)
            {
                const auto before = resolvedCodes();
                const int expectedCode = (c.trackedCode (iso) + 1) % 3;
                // A request left pending would be merged with the next one, so it is cleared in
                // each round to show what this click asks for.
                data.ledRefreshRequest = MantaData::noRefresh;

                click (c.pad);

                EXPECT_EQ (c.trackedCode (iso), expectedCode);
                EXPECT_EQ (data.ledRefreshRequest.load(), c.onlyThePad ? c.pad : MantaData::refreshAllPads);

                for (int pad = 0; pad < 48; ++pad)
                {
                    // The clicked pad is named separately because by pad it shares its entry with
                    // no other. By MIDI note, pads 6 and 16 both hold 42 and take the new code
                    // together, while the rest have to keep theirs.
                    const bool changes = pad == c.pad || c.changesWith (iso.isoNote[pad], clickedNote);
                    EXPECT_EQ (iso.resolvedLedArray[pad], changes ? expectedCode : before[(size_t) pad]) << "pad " << pad;
                }
            }
        }
    }

    TEST_F (IsoEditorViewTest, ClickingACPadWithTheDefaultsTurnsEveryCOff)
    {
        // C starts at red, code 2, so one click wraps it to 0. With the default intervals C lies
        // on exactly three pads, one each in rows 0, 2 and 4.
        click (3);   // note 36

        for (const int pad : { 3, 19, 35 })   // 36, 48, 60
            EXPECT_EQ (iso.resolvedLedArray[pad], 0) << "pad " << pad;

        EXPECT_EQ (iso.pitchClassLedArray[3], 0);
        EXPECT_EQ (iso.resolvedLedArray[12], 2);   // A (45) stays red
    }

    // Intervals of -12 and 12 put notes far outside both lookups; such a pad has no entry to
    // advance, and no table index outside the tables is ever touched.
    TEST_F (IsoEditorViewTest, AClickOnAPadWithoutAnEntryChangesNothing)
    {
        struct Case { int mode; int pad; };

        for (const auto& c : { Case { LayoutEditor::byMidiNote, 7 },       // 198
                               Case { LayoutEditor::byPitchClass, 15 } })  // -150, no pitch class
        {
            IsoEditor far;
            // Points the standalone editor at data, so that a request sent by mistake would be
            // seen below.
            far.mantaData = &data;
            // The two intervals differ by 24, so notes move by 24 per pad along a row: pad 7
            // reaches 30 + 7 * 24 = 198. With the signs swapped, pad 8 is 30 - 12 = 18 and pad 15
            // is 18 - 7 * 24 = -150.
            far.upLeft = c.mode == LayoutEditor::byMidiNote ? -12 : 12;
            far.upRight = c.mode == LayoutEditor::byMidiNote ? 12 : -12;
            far.settingMode = c.mode;
            // The intervals were assigned directly rather than through the boxes, so the note
            // table has to be computed here.
            far.fillIsoNoteMap();
            far.setSize (editorWidth, editorHeight);
            data.ledRefreshRequest = MantaData::noRefresh;

            far.mouseDown (mouseEvent (far, far.pads.centre (c.pad).toInt()));

            // The pad still counts as hit; it is the missing table entry that stops the click from
            // changing anything.
            EXPECT_EQ (far.clickedPad, c.pad);
            EXPECT_EQ (far.resolvedLedArray[c.pad], 0);
            EXPECT_EQ (data.ledRefreshRequest.load(), MantaData::noRefresh);

            for (int i = 0; i < 130; ++i)
                EXPECT_EQ (far.midiNoteLedArray[i], 0) << i;

            EXPECT_EQ (far.pitchClassLedArray[0], 2);   // the defaults stand
        }
    }

    TEST_F (IsoEditorViewTest, AClickWithAnUnknownSettingModeThrows)
    {
        // settingMode holds a plain integer here, so a value outside the three modes can be
        // stored. The click has to throw instead of falling through to one of the tables.
        iso.settingMode = 7;
        EXPECT_THROW (click (0), std::invalid_argument);
    }

    // ---- boxes and the button

    TEST_F (IsoEditorViewTest, IntervalBoxesRecomputeTheLayout)
    {
        iso.upLeftBox.setSelectedId (25, juce::sendNotificationSync);   // -12
        EXPECT_EQ (iso.upLeft, -12);
        EXPECT_EQ (data.ledRefreshRequest.load(), MantaData::refreshAllPads);

        // Cleared so that the second box has to raise a request of its own.
        data.ledRefreshRequest = MantaData::noRefresh;
        iso.upRightBox.setSelectedId (1, juce::sendNotificationSync);   // 12
        EXPECT_EQ (iso.upRight, 12);
        EXPECT_EQ (data.ledRefreshRequest.load(), MantaData::refreshAllPads);

        // A row now rises by 12 - (-12) = 24 per pad. Going up, the rows alternately add 12 and
        // -12, so pad 40 holds 42 and pad 47 holds 42 + 7 * 24 = 210. Notes above 127 are kept,
        // not clipped, and 198 is named as F# in octave 198 / 12 = 16.
        EXPECT_EQ (iso.isoNote[7], 198);
        EXPECT_EQ (LayoutEditor::getNoteNameFromNumber (198) + juce::String (LayoutEditor::getOctaveFromNumber (198)), "F#16");
        EXPECT_EQ (iso.isoNote[47], 210);
    }

    TEST_F (IsoEditorViewTest, SettingAndLedModeBoxesRefresh)
    {
        // Pad 9 gets a colour in the pad table, while pad 3 is red through its pitch class alone.
        // After the switch to by pad, 9 has to show 2 and 3 has to drop to 0.
        iso.padLedArray.set (9, 2);

        iso.settingModeBox.setSelectedId (2, juce::sendNotificationSync);
        EXPECT_EQ (iso.settingMode.load(), LayoutEditor::byPad);
        EXPECT_EQ (data.ledRefreshRequest.load(), MantaData::refreshAllPads);
        EXPECT_EQ (iso.resolvedLedArray[9], 2);
        EXPECT_EQ (iso.resolvedLedArray[3], 0);

        data.ledRefreshRequest = MantaData::noRefresh;
        iso.ledModeBox.setSelectedId (3, juce::sendNotificationSync);
        // The stored LED mode counts from 0 while the item ids count from 1, so id 3 is kept as 2.
        EXPECT_EQ (iso.ledMantaMode.load(), 2);
        EXPECT_EQ (data.ledRefreshRequest.load(), MantaData::refreshAllPads);
    }

    TEST_F (IsoEditorViewTest, ClearTurnsOffTheTableOfTheSettingMode)
    {
        // The default mode is by pitch class, so Clear has to leave this entry of the pad table
        // standing, and it must not show in the resolved codes.
        iso.padLedArray.set (4, 1);
        iso.buttonClicked (&iso.clearButton);

        for (int pc = 0; pc < 14; ++pc)
            EXPECT_EQ (iso.pitchClassLedArray[pc], 0);

        EXPECT_EQ (iso.padLedArray[4], 1);
        EXPECT_EQ (resolvedCodes(), std::vector<int> (48, 0));
        EXPECT_EQ (data.ledRefreshRequest.load(), MantaData::refreshAllPads);
    }

    TEST_F (IsoEditorViewTest, LoadBoxesFromModelSelectsWithoutTouchingTheTables)
    {
        // A recomputed layout would put 30 + 4 - (-3) = 37 on pad 1, so the 32 found below shows
        // that no recomputation ran. The ids follow from 13 - interval: 16 for -3 and 9 for 4.
        iso.upLeft = -3;
        iso.upRight = 4;
        iso.settingMode = LayoutEditor::byMidiNote;
        iso.ledMantaMode = 2;

        iso.loadBoxesFromModel();

        EXPECT_EQ (iso.upLeftBox.getSelectedId(), 16);
        EXPECT_EQ (iso.upRightBox.getSelectedId(), 9);
        EXPECT_EQ (iso.settingModeBox.getSelectedId(), 3);
        EXPECT_EQ (iso.ledModeBox.getSelectedId(), 3);
        EXPECT_EQ (iso.isoNote[1], 32);   // the loaded table stands until an interval box changes
        EXPECT_EQ (data.ledRefreshRequest.load(), MantaData::noRefresh);
    }

    // ---- drawing

    TEST_F (IsoEditorViewTest, PadsAreDrawnInTheColoursOfTheirCodes)
    {
        const auto image = render (iso, "iso-editor");

        // Just below the note text, inside the hexagon.
        auto padColour = [&] (int pad) { return colourAt (image, centreOf (pad) + juce::Point<int> (0, 13)); };

        EXPECT_EQ (padColour (3), juce::Colour (0xffff0000));    // C, red
        EXPECT_EQ (padColour (9), juce::Colour (0xffffd700));    // Eb, gold
        EXPECT_EQ (padColour (0), juce::Colour (0xff808080));    // F#, off
        EXPECT_EQ (colourAt (image, { 0, 0 }), juce::Colour (0xff808080));         // border
        // The hexagons of the top row reach y = 2 at their corners, the nearest at x = 207, so
        // this point lies beside them.
        EXPECT_EQ (colourAt (image, { 200, 2 }), juce::Colour (0xffd3d3d3));       // background

        // The note text is drawn in light grey inside pad 0's square.
        int textPixels = 0;

        // The text has the same light grey as the background. The window stays inside the hexagon,
        // whose sides are vertical for 10 pixels above and below the centre and lie 17 pixels from
        // it, so no background pixel is counted.
        for (int y = 217 - 9; y <= 217 + 9; ++y)
            for (int x = 23 - 15; x <= 23 + 15; ++x)
                if (colourAt (image, { x, y }) == juce::Colour (0xffd3d3d3))
                    ++textPixels;

        EXPECT_GT (textPixels, 10);
    }

    TEST_F (IsoEditorViewTest, AnUnknownCodeCannotBeDrawn)
    {
        // Valid codes are 0, 1 and 2. Clicks wrap before 3, so the bad value is written straight
        // into the resolved table that paint reads.
        iso.resolvedLedArray.set (5, 3);
        juce::Image image (juce::Image::ARGB, editorWidth, editorHeight, true);
        juce::Graphics g (image);

        EXPECT_THROW (iso.paint (g), std::invalid_argument);
    }

    // A click by pad asks the engine to rewrite only that pad, but a request the engine has not
    // yet taken (a transposition's, say) is never narrowed by it.
    TEST_F (IsoEditorViewTest, APadClickCombinesWithARequestTheEngineHasNotTaken)
    {
        const int pad = 5;
        // The first value is pending before a click on pad 5 and the second is expected after it.
        // The request is a single integer that names one pad or the whole grid, so 5 on top of 6
        // has to widen to a full refresh.
        const std::pair<int, int> pendingAndAfter[] = {
            { MantaData::noRefresh, pad },
            { pad, pad },
            { 6, MantaData::refreshAllPads },
            { MantaData::refreshAllPads, MantaData::refreshAllPads },
        };

        iso.settingMode = LayoutEditor::byPad;
        iso.refresh();

        for (const auto& [pending, after] : pendingAndAfter)
        {
            // Overwrites what the refresh or the previous click left, so the order of the pairs
            // does not matter.
            data.ledRefreshRequest = pending;
            click (pad);
            EXPECT_EQ (data.ledRefreshRequest.load(), after) << "pending " << pending;
        }
    }
}
