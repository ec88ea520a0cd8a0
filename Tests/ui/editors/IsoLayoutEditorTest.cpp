/*
 * Checks the editor that shows an isomorphic layout held in Settings, and the traffic between the
 * two in both directions. Presses and box selections go from the editor into the layout, which
 * updates its tables and leaves an LED refresh request in the settings. Changes made to the layout
 * elsewhere come back as a change message that updates the boxes and repaints. Assigning a field
 * such as layout.settingMode skips these side effects, while setters such as setUpLeft bring them
 * about, so a test's choice between them matters.
 */
#include <cmath>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "EditorTestSupport.h"
#include "model/Settings.h"
#include "ui/IsoLayoutEditor.h"

namespace padloom
{

namespace
{
    using namespace editortest;

    // At 585 x 240: padSize 41 (the height limits it), hexagon radius 20, rows 39 pixels apart.
    constexpr int padSize = 41;

    // y counts from the top of the editor, so the bottom row has the greatest value.
    struct PadCentre
    {
        int pad;
        int x;
        int y;
    };

    // The row is pad / 8 and the column is pad % 8. Pad 47 is row 5, column 7; odd rows start at x
    // = 43, so x = 43 + 7 * 41 = 330 and y = 217 - 5 * 39 = 22.
    const std::vector<PadCentre> someCentres {
        { 0, 23, 217 },                    // bottom left
        { 7, 310, 217 },                   // bottom right
        { 8, 43, 178 },                    // row 1, half a pad to the right
        { 20, 187, 139 }, { 47, 330, 22 }, // top right
    };

    // The editor works on the layout inside data, so data is declared before it and outlives it.
    // The JUCE initialiser comes first because it has to outlive both.
    class IsoLayoutEditorTest : public ::testing::Test
    {
    protected:
        IsoLayoutEditorTest()
        {
            iso.setSize (editorWidth, editorHeight);
            // Discards a request raised while the editor was being sized, so that tests see the
            // ones they cause.
            data.ledRefreshRequest = Settings::noRefresh;
        }

        juce::Point<int> centreOf (int pad) const { return iso.pads.centre (pad).toInt(); }

        void click (int pad, juce::ModifierKeys mods = leftButton) { iso.mouseDown (mouseEvent (iso, centreOf (pad), mods)); }

        // Returns a copy, so a test can keep the codes from before a press and compare them
        // afterwards. Resizing to 48 limits it to the pads of the grid.
        std::vector<int> resolvedCodes() const
        {
            auto codes = entriesOf (layout.resolvedLeds);
            codes.resize (48);
            return codes;
        }

        juce::ScopedJuceInitialiser_GUI gui;
        Settings data;
        IsoLayout& layout = data.isoLayout;
        IsoLayoutEditor iso { layout, data.tuning };
    };

    // ---- layout

    TEST_F (IsoLayoutEditorTest, ControlsSitInTheColumnRightOfTheGrid)
    {
        EXPECT_EQ (iso.getBounds(), juce::Rectangle<int> (0, 0, 585, 240));
        EXPECT_EQ (iso.pads.padSize(), padSize);
        // Eight pads of 41 plus the 20 pixels by which odd rows are shifted make 348.
        EXPECT_EQ (iso.pads.gridWidth(), 348);

        // Rows start at y = 8 and follow every 26 pixels, a control height of 21 plus a gap of 5.
        // The settings and LED boxes and the button span both columns, from 356 to 575.
        expectPlacedAndVisible (iso, {
                                         { &iso.upLeftLabel, { 356, 8, 109, 21 } },
                                         { &iso.upRightLabel, { 466, 8, 109, 21 } },
                                         { &iso.upLeftBox, { 356, 34, 73, 21 } },
                                         { &iso.upRightBox, { 466, 34, 73, 21 } },
                                         { &iso.settingModeBox, { 356, 60, 219, 21 } },
                                         { &iso.ledModeBox, { 356, 86, 219, 21 } },
                                         { &iso.clearButton, { 356, 112, 219, 21 } },
                                     });
    }

    TEST_F (IsoLayoutEditorTest, ControlsCarryTheirTextsAndInitialSelections)
    {
        EXPECT_EQ (iso.upLeftLabel.getText(), "Up Left");
        EXPECT_EQ (iso.upRightLabel.getText(), "Up Right");
        EXPECT_EQ (iso.clearButton.getButtonText(), "Clear");
        EXPECT_EQ (iso.clearButton.getTooltip(), "turn all LEDs off in current layout mode (no undo)");
        EXPECT_EQ (iso.upLeftBox.getTooltip(), "Defines the isomorphic layout by setting the interval in semitones from any pad to the one on its upper left.");
        EXPECT_EQ (iso.upRightBox.getTooltip(),
                   "Defines the isomorphic layout by setting the interval in semitones from any pad to the one on its upper right.");
        EXPECT_EQ (iso.settingModeBox.getTooltip(), "Set and track LEDs by pad , note or pitch class");
        EXPECT_EQ (iso.ledModeBox.getTooltip(), "Manta LED mode - affects leds sent to Manta, not those set/stored on computer ");

        // The item at index i stands for the interval 12 - i and has id i + 1, so 0 semitones
        // would be at index 12 with id 13.
        for (auto* box : { &iso.upLeftBox, &iso.upRightBox })
        {
            // Stops the test on a wrong count, since the checks below read up to index 24.
            ASSERT_EQ (box->getNumItems(), 25);
            EXPECT_EQ (box->getItemText (0), "12");
            EXPECT_EQ (box->getItemId (0), 1);
            EXPECT_EQ (box->getItemText (17), "-5");
            EXPECT_EQ (box->getItemId (17), 18);
            EXPECT_EQ (box->getItemText (24), "-12");
            EXPECT_EQ (box->getItemId (24), 25);
        }

        // The order matters because ids are tied to modes: 1, 2 and 3 select pitch class, pad and
        // MIDI note. Reordering the texts alone would make a selection do something other than
        // what it says.
        const juce::StringArray settingItems { "LEDs by Pitch Class", "LEDs by Pad", "LEDs by Midi Note number" };
        const juce::StringArray ledItems { "Red and Yellow", "Red Only (yellow on touch)", "yellow on touch only" };

        for (int i = 0; i < 3; ++i)
        {
            EXPECT_EQ (iso.settingModeBox.getItemText (i), settingItems[i]);
            EXPECT_EQ (iso.settingModeBox.getItemId (i), i + 1);
            EXPECT_EQ (iso.ledModeBox.getItemText (i), ledItems[i]);
            EXPECT_EQ (iso.ledModeBox.getItemId (i), i + 1);
        }

        EXPECT_EQ (iso.upLeftBox.getSelectedId(), 8);  // 5
        EXPECT_EQ (iso.upRightBox.getSelectedId(), 6); // 7
        EXPECT_EQ (iso.settingModeBox.getSelectedId(), 1);
        EXPECT_EQ (iso.ledModeBox.getSelectedId(), 1);
    }

    // ---- hit testing

    TEST_F (IsoLayoutEditorTest, AClickAtAPadCentreHitsThatPad)
    {
        for (const auto& c : someCentres)
        {
            EXPECT_EQ (iso.pads.centre (c.pad), juce::Point<float> ((float) c.x, (float) c.y)) << "pad " << c.pad;

            // Pressing at the literal coordinates, not at pads.centre, keeps this check of the hit
            // test independent of the centre computed by the code under test.
            iso.mouseDown (mouseEvent (iso, { c.x, c.y }));
            EXPECT_EQ (iso.clickedPad, c.pad);
        }
    }

    // Corners at the top and bottom, flat sides left and right: 40 pixels high, 2 x 20 x cos 30 wide.
    TEST_F (IsoLayoutEditorTest, PadsAreHexagonsWithACornerAtTheTop)
    {
        // The sides lie 20 x cos 30 = 17.3 pixels from the centre. A press at x = 43 in this row
        // is 20 from pad 0 and 21 from pad 1, so it falls between them, as the next test needs.
        const auto bounds = iso.pads.hexagon (0).getBounds();

        EXPECT_NEAR (bounds.getY(), 197.0f, 1.0e-3f);
        EXPECT_NEAR (bounds.getHeight(), 40.0f, 1.0e-3f);
        EXPECT_NEAR (bounds.getCentreX(), 23.0f, 1.0e-3f);
        EXPECT_NEAR (bounds.getWidth(), 40.0f * std::cos (juce::MathConstants<float>::pi / 6.0f), 1.0e-3f);
    }

    TEST_F (IsoLayoutEditorTest, AClickBesideEveryPadChangesNoTable)
    {
        // By pad, a false hit would leave a mark in padLeds, which starts at 0 throughout.
        // Assigning the mode does not refresh, so the codes copied next are still those by pitch
        // class.
        layout.settingMode = LedSettingMode::byPad;
        const auto before = resolvedCodes();

        // between pads 0 and 1, right of the grid, and in the gap above row 0
        for (const auto point : { juce::Point<int> (43, 217), juce::Point<int> (400, 200), juce::Point<int> (3, 237) })
        {
            iso.mouseDown (mouseEvent (iso, point));
            EXPECT_EQ (iso.clickedPad, -1) << point.toString();
        }

        EXPECT_EQ (resolvedCodes(), before);
        EXPECT_EQ (data.ledRefreshRequest.load(), Settings::noRefresh);

        for (int pad = 0; pad < 50; ++pad)
            EXPECT_EQ (layout.padLeds[pad], 0);
    }

    TEST_F (IsoLayoutEditorTest, AnEditorNeverSizedHitsNoPad)
    {
        // A second editor on the fixture's layout, so a false hit would show in the same tables
        // that are checked below.
        IsoLayoutEditor unsized { layout, data.tuning };
        layout.settingMode = LedSettingMode::byPad;
        // The centre of pad 0, had this editor been given the usual size.
        unsized.mouseDown (mouseEvent (unsized, { 23, 217 }));

        EXPECT_EQ (unsized.clickedPad, -1);
        EXPECT_EQ (layout.padLeds[0], 0);
    }

    // Pads only overlap when they are tiny: at a height of 20 they are 4 pixels across.
    TEST_F (IsoLayoutEditorTest, APointSharedByTwoPadsSelectsTheLowerNumber)
    {
        iso.setSize (editorWidth, 20);
        layout.settingMode = LedSettingMode::byPad;
        const juce::Point<int> shared { 6, 12 };

        // If one of these fails, the point is no longer shared and the checks on the lower number
        // would mean nothing, so the test stops.
        ASSERT_TRUE (iso.pads.hexagon (8).contains (shared.toFloat()));
        ASSERT_TRUE (iso.pads.hexagon (16).contains (shared.toFloat()));

        iso.mouseDown (mouseEvent (iso, shared));

        EXPECT_EQ (iso.clickedPad, 8);
        EXPECT_EQ (layout.padLeds[8], 1);
        EXPECT_EQ (layout.padLeds[16], 0);
    }

    // ---- the LED click

    TEST_F (IsoLayoutEditorTest, EveryPressIsAnLedClickWhateverTheButton)
    {
        // In this mode pad 3 has an entry of its own that starts at 0. The presses take it through
        // 1, 2, 0 and 1, so one button that did nothing would leave 0.
        layout.settingMode = LedSettingMode::byPad;

        for (const auto mods : { leftButton, rightButton, middleButton, shiftKey.withFlags (juce::ModifierKeys::leftButtonModifier) })
            click (3, mods);

        EXPECT_EQ (layout.padLeds[3], 1);  // four steps round the cycle of three
        EXPECT_EQ (layout.isoNote[3], 36); // notes never change here
    }

    // A click hands the hit pad to the layout: the editor's layout ends as a twin layout does
    // after the same pad's LED advance, in every setting mode, and the engine gets the same request.
    TEST_F (IsoLayoutEditorTest, AClickAdvancesTheLedOfTheHitPad)
    {
        // A separate Settings gives the twin its own tables and its own refresh request, with no
        // editor attached.
        Settings twinModel;
        auto& twin = twinModel.isoLayout;

        // Both layouts get the same non-default codes. Pad 6 holds note 42, so by MIDI note its
        // click has to wrap from 2 to 0.
        for (auto* l : { &layout, &twin })
        {
            l->pitchClassLeds.set (1, 1);
            l->midiNoteLeds.set (42, 2);
        }

        for (const auto mode : { LedSettingMode::byPad, LedSettingMode::byMidiNote, LedSettingMode::byPitchClass })
        {
            // The tables are not reset between modes, so a later mode starts from what the earlier
            // ones left, which has to be the same in both layouts.
            layout.setSettingMode (mode);
            twin.setSettingMode (mode);

            // Pad 3 comes twice, so its entry is also advanced from a code that a click produced.
            // Pads 0 and 6 hold F#, notes 30 and 42, so by pitch class they advance one entry in
            // turn.
            for (const int pad : { 0, 3, 6, 47, 3 })
            {
                SCOPED_TRACE ("mode " + std::to_string ((int) mode) + " pad " + std::to_string (pad));
                // Cleared on both sides, so the last check compares what this one step asked for
                // and not a mixture with earlier requests.
                data.ledRefreshRequest = Settings::noRefresh;
                twinModel.ledRefreshRequest = Settings::noRefresh;

                click (pad);
                twin.advanceLedOfPad (pad);

                EXPECT_EQ (iso.clickedPad, pad);
                // Whole tables are compared, so a write to an entry that the click should leave
                // alone is caught too.
                EXPECT_EQ (entriesOf (layout.pitchClassLeds), entriesOf (twin.pitchClassLeds));
                EXPECT_EQ (entriesOf (layout.padLeds), entriesOf (twin.padLeds));
                EXPECT_EQ (entriesOf (layout.midiNoteLeds), entriesOf (twin.midiNoteLeds));
                EXPECT_EQ (entriesOf (layout.resolvedLeds), entriesOf (twin.resolvedLeds));
                EXPECT_EQ (data.ledRefreshRequest.load(), twinModel.ledRefreshRequest.load());
            }
        }
    }

    // ---- boxes and the button

    TEST_F (IsoLayoutEditorTest, IntervalBoxesRecomputeTheLayout)
    {
        // Ids count down through the intervals: id 25 is 13 - 25 = -12, and id 1 below is 12.
        iso.upLeftBox.setSelectedId (25, juce::sendNotificationSync); // -12
        EXPECT_EQ (layout.upLeft, -12);
        EXPECT_EQ (data.ledRefreshRequest.load(), Settings::refreshAllPads);

        // The first box left a full refresh pending, which would hide a second box that asked for
        // nothing.
        data.ledRefreshRequest = Settings::noRefresh;
        iso.upRightBox.setSelectedId (1, juce::sendNotificationSync); // 12
        EXPECT_EQ (layout.upRight, 12);
        EXPECT_EQ (data.ledRefreshRequest.load(), Settings::refreshAllPads);

        // The step along a row is upRight - upLeft = 24, so pad 7 holds 30 + 168 = 198. The row
        // offsets 12 and -12 cancel in pairs, which leaves 42 at the start of row 5 and 42 + 168 =
        // 210 at its end.
        EXPECT_EQ (layout.isoNote[7], 198);
        EXPECT_EQ (layout.isoNote[47], 210);
    }

    TEST_F (IsoLayoutEditorTest, SettingAndLedModeBoxesSetTheirModes)
    {
        // Tells the two sources apart: by pad, pad 9 shows this 2, while pad 3 loses the red it
        // had through its pitch class.
        layout.padLeds.set (9, 2);

        iso.settingModeBox.setSelectedId (2, juce::sendNotificationSync);
        EXPECT_EQ (layout.settingMode.load(), LedSettingMode::byPad);
        EXPECT_EQ (data.ledRefreshRequest.load(), Settings::refreshAllPads);
        EXPECT_EQ (layout.resolvedLeds[9], 2);
        EXPECT_EQ (layout.resolvedLeds[3], 0);

        iso.settingModeBox.setSelectedId (3, juce::sendNotificationSync);
        EXPECT_EQ (layout.settingMode.load(), LedSettingMode::byMidiNote);

        // Runs from 3 down to 1 because id 1 is selected at the start and JUCE reports no change
        // when the selected item is chosen again. Starting with 1, the first step would raise no
        // request.
        const std::pair<int, LedDisplayMode> ledModes[] = {
            { 3, LedDisplayMode::yellowOnTouchOnly },
            { 2, LedDisplayMode::redOnly },
            { 1, LedDisplayMode::redAndYellow },
        };

        for (const auto& [itemId, mode] : ledModes)
        {
            data.ledRefreshRequest = Settings::noRefresh;
            iso.ledModeBox.setSelectedId (itemId, juce::sendNotificationSync);
            EXPECT_EQ (layout.ledDisplayMode.load(), mode) << itemId;
            EXPECT_EQ (data.ledRefreshRequest.load(), Settings::refreshAllPads) << itemId;
        }
    }

    TEST_F (IsoLayoutEditorTest, ClearTurnsOffTheTableOfTheSettingMode)
    {
        // A mark in a table that does not belong to the current mode, by pitch class, so Clear has
        // to leave it alone.
        layout.padLeds.set (4, 1);
        iso.buttonClicked (&iso.clearButton);

        // Covers the twelve pitch classes and the two entries that follow them.
        for (int pc = 0; pc < 14; ++pc)
            EXPECT_EQ (layout.pitchClassLeds[pc], 0);

        EXPECT_EQ (layout.padLeds[4], 1);
        // Pad 4 is off here although its own entry is still 1, because the pitch class table alone
        // feeds the resolved codes in this mode.
        EXPECT_EQ (resolvedCodes(), std::vector<int> (48, 0));
        EXPECT_EQ (data.ledRefreshRequest.load(), Settings::refreshAllPads);
    }

    TEST_F (IsoLayoutEditorTest, LoadBoxesFromModelSelectsWithoutTouchingTheTables)
    {
        // Assigned directly, as if read from a saved state. Recomputing with these intervals would
        // give pad 1 the note 30 + 7 = 37, so the 32 checked below shows that filling the boxes
        // changed no notes.
        layout.upLeft = -3;
        layout.upRight = 4;
        layout.settingMode = LedSettingMode::byMidiNote;
        layout.ledDisplayMode = LedDisplayMode::yellowOnTouchOnly;

        iso.loadBoxesFromModel();

        EXPECT_EQ (iso.upLeftBox.getSelectedId(), 16);
        EXPECT_EQ (iso.upRightBox.getSelectedId(), 9);
        EXPECT_EQ (iso.settingModeBox.getSelectedId(), 3);
        EXPECT_EQ (iso.ledModeBox.getSelectedId(), 3);
        EXPECT_EQ (layout.isoNote[1], 32); // the loaded table stands until an interval box changes
        EXPECT_EQ (data.ledRefreshRequest.load(), Settings::noRefresh);
    }

    // ---- following the layout

    // A change made without the editor, on the message thread or on the engine thread (a device
    // button), reaches the editor through the layout's change message: its boxes follow and it
    // paints again.
    TEST_F (IsoLayoutEditorTest, TheEditorFollowsChangesMadeElsewhere)
    {
        // These setters announce the change, unlike a plain assignment. The message is delivered
        // later, so the boxes still show the old values on the next check.
        layout.setUpLeft (-3);
        layout.setLedDisplayMode (LedDisplayMode::redOnly);
        EXPECT_EQ (iso.upLeftBox.getSelectedId(), 8); // not yet: the message is on its way
        // Delivers the waiting message at once, since the test runs no message loop. One delivery
        // has to bring both boxes up to date.
        layout.dispatchPendingMessages();
        EXPECT_EQ (iso.upLeftBox.getSelectedId(), 16);
        EXPECT_EQ (iso.ledModeBox.getSelectedId(), 2);

        // A device button transposes on the engine thread.
        expectARepaintAfterEach (iso, layout,
                                 {
                                     { "transposed on another thread", [this] { std::thread ([this] { data.transpose (1); }).join(); } },
                                 });
    }

    // ---- drawing

    TEST_F (IsoLayoutEditorTest, PadsAreDrawnInTheColoursOfTheirCodes)
    {
        const auto image = render (iso, "iso-editor");

        // Just below the note text, inside the hexagon.
        auto padColour = [&] (int pad) { return colourAt (image, centreOf (pad) + juce::Point<int> (0, 13)); };

        EXPECT_EQ (padColour (3), juce::Colour (0xffff0000));                // C, red
        EXPECT_EQ (padColour (9), juce::Colour (0xffffd700));                // Eb, gold
        EXPECT_EQ (padColour (0), juce::Colour (0xff808080));                // F#, off
        // The border has the same grey as a pad that is off, so it is sampled in the corner, away
        // from the pads.
        EXPECT_EQ (colourAt (image, { 0, 0 }), juce::Colour (0xff808080));   // border
        EXPECT_EQ (colourAt (image, { 200, 2 }), juce::Colour (0xffd3d3d3)); // background

        // The note text is drawn in light grey inside pad 0's square.
        int textPixels = 0;

        // A window of 31 by 19 pixels around pad 0's centre. It lies wholly inside the hexagon,
        // which matters because the background has the colour of the text and would be counted
        // too.
        for (int y = 217 - 9; y <= 217 + 9; ++y)
            for (int x = 23 - 15; x <= 23 + 15; ++x)
                if (colourAt (image, { x, y }) == juce::Colour (0xffd3d3d3))
                    ++textPixels;

        EXPECT_GT (textPixels, 10);
    }

    TEST_F (IsoLayoutEditorTest, AnUnknownCodeCannotBeDrawn)
    {
        // Codes run from 0 to 2 and a click wraps round within them, so an invalid one has to be
        // planted directly in the table that painting reads.
        layout.resolvedLeds.set (5, 3);
        // Painting into an image in memory needs no window, and calling paint directly lets the
        // exception reach the test.
        juce::Image image (juce::Image::ARGB, editorWidth, editorHeight, true);
        juce::Graphics g (image);

        EXPECT_THROW (iso.paint (g), std::invalid_argument);
    }
}

} // namespace padloom
