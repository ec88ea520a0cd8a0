/*
 * Drives the free layout editor with made-up mouse presses, box selections and a rendered image,
 * then reads the results back from the layout model. A press runs through the editor into the
 * layout's note and LED tables and ends as a value in the settings' LED refresh request. Nothing
 * here consumes that request, so tests put it back to noRefresh between actions they measure
 * separately. The layout starts with LEDs set by pitch class, where C is red.
 */
#include <vector>

#include <gtest/gtest.h>

#include "EditorTestSupport.h"
#include "model/Settings.h"
#include "ui/FreeLayoutEditor.h"

namespace padloom
{

namespace
{
    using namespace editortest;

    constexpr int notePad = 29; // row 3, column 5: note 60 in the default free layout

    // Lets the press table look up the LED a stepped note should show. Note 60 belongs to entry 3,
    // the one the tests below use for C.
    int pitchClassOf (int note)
    {
        return NoteLayout::pitchClassOf (note);
    }

    // Members are built in declaration order: JUCE has to be initialised before the editor exists,
    // and the settings have to exist before the layout reference and the editor that work on them.
    // Destruction runs the other way, so the editor goes before its model.
    class FreeEditorViewTest : public ::testing::Test
    {
    protected:
        FreeEditorViewTest()
        {
            arb.setSize (editorWidth, editorHeight);
            // Fills the resolved codes from the default tables, so the test pad, a C, starts out
            // red (2).
            layout.refresh();
            // Sizing the editor asks for a full refresh, so this reset has to come last, or the
            // tests that expect noRefresh would fail.
            data.ledRefreshRequest = Settings::noRefresh;
        }

        // Half: -1 the pad's upper half, 0 its centre line, 1 its lower half.
        void press (int pad, int half, juce::ModifierKeys mods)
        {
            const auto centre = arb.pads.centre (pad).toInt();
            // Screen y grows downwards, so -1 lands 8 pixels above the centre and 1 lands 8 below
            // it. Both points still hit the same pad.
            arb.mouseDown (mouseEvent (arb, centre + juce::Point<int> (0, 8 * half), mods));
        }

        juce::ScopedJuceInitialiser_GUI gui;
        Settings data;
        FreeLayout& layout = data.freeLayout;
        FreeLayoutEditor arb { layout, data.tuning };
    };

    // ---- layout

    TEST_F (FreeEditorViewTest, ControlsSitInTheColumnRightOfTheGrid)
    {
        EXPECT_EQ (arb.getBounds(), juce::Rectangle<int> (0, 0, 585, 240));
        EXPECT_EQ (arb.pads.padSize(), 41);

        // The column ends at 356 + 219 = 575, ten pixels short of the right edge. Its rows are 26
        // apart, and the help label starts two rows below the button, at 60 + 52 = 112.
        expectPlacedAndVisible (arb, {
                                         { &arb.settingModeBox, { 356, 8, 219, 21 } },
                                         { &arb.ledModeBox, { 356, 34, 219, 21 } },
                                         { &arb.clearButton, { 356, 60, 219, 21 } },
                                         { &arb.helpLabel, { 356, 112, 219, 108 } }, // five control heights
                                     });
    }

    TEST_F (FreeEditorViewTest, EveryLayoutAsksForAFullLedRefresh)
    {
        // The size has to differ from the fixture's, because JUCE calls resized() for a real
        // change of size and not for a repeated one.
        arb.setSize (500, 200);
        EXPECT_EQ (data.ledRefreshRequest.load(), Settings::refreshAllPads);
    }

    TEST_F (FreeEditorViewTest, ControlsCarryTheirTexts)
    {
        EXPECT_EQ (arb.helpLabel.getText(), "Left click to change LEDs. Use upper or lower half of each pad to raise / lower pitch. "
                                            "Right Click for semitones, middle or shift click for 8ves");
        // getItemText and getItemId take an index from 0, while ids start at 1 because JUCE uses 0
        // for no selection. The item at index 2 therefore has id 3.
        EXPECT_EQ (arb.settingModeBox.getItemText (2), "LEDs by Midi Note");
        EXPECT_EQ (arb.settingModeBox.getItemId (2), 3);
        EXPECT_EQ (arb.ledModeBox.getItemText (1), "Red Only (yellow on touch)");
        EXPECT_EQ (arb.clearButton.getButtonText(), "Clear");
        EXPECT_EQ (arb.settingModeBox.getSelectedId(), 1);
        EXPECT_EQ (arb.ledModeBox.getSelectedId(), 1);
    }

    // ---- the press table

    TEST_F (FreeEditorViewTest, PressesStepTheNoteByButtonKeyAndHalf)
    {
        // note is stored in the test pad before the press and expected is read back after it; half
        // has the same meaning as in press().
        struct Case
        {
            const char* name;
            juce::ModifierKeys mods;
            int half;
            int note;
            int expected;
        };

        // The right button steps by 1. The middle button or shift steps by 12 and wins when the
        // right button is held too. The upper half adds; the lower half and the centre line
        // subtract. A step that would leave 0 to 127 is refused, not clamped: 120 + 12 = 132
        // leaves 120 and 5 - 12 = -7 leaves 5, while 115 + 12 = 127 is just allowed.
        const std::vector<Case> cases {
            { "right, upper", rightButton, -1, 60, 61 },
            { "right, lower", rightButton, 1, 60, 59 },
            { "right, on the centre line", rightButton, 0, 60, 59 },
            { "right with ctrl, upper", rightButton.withFlags (juce::ModifierKeys::ctrlModifier), -1, 60, 61 },
            { "middle, upper", middleButton, -1, 60, 72 },
            { "middle, lower", middleButton, 1, 60, 48 },
            { "middle with right, upper", middleButton.withFlags (juce::ModifierKeys::rightButtonModifier), -1, 60, 72 },
            { "shift left, upper", shiftKey.withFlags (juce::ModifierKeys::leftButtonModifier), -1, 60, 72 },
            { "shift left, lower", shiftKey.withFlags (juce::ModifierKeys::leftButtonModifier), 1, 60, 48 },
            { "shift right, lower", shiftKey.withFlags (juce::ModifierKeys::rightButtonModifier), 1, 60, 48 },
            { "shift left, upper, to 127", shiftKey.withFlags (juce::ModifierKeys::leftButtonModifier), -1, 115, 127 },
            { "right, upper, 127 refused", rightButton, -1, 127, 127 },
            { "right, lower, 0 refused", rightButton, 1, 0, 0 },
            { "shift, upper, 120 refused", shiftKey.withFlags (juce::ModifierKeys::leftButtonModifier), -1, 120, 120 },
            { "middle, lower, 5 refused", middleButton, 1, 5, 5 },
        };

        for (const auto& c : cases)
        {
            SCOPED_TRACE (c.name);
            // The note and the request carry over from the previous case, so both are set again to
            // keep the cases independent.
            layout.freeNote.set (notePad, c.note);
            data.ledRefreshRequest = Settings::noRefresh;

            press (notePad, c.half, c.mods);

            EXPECT_EQ (arb.clickedPad, notePad);
            EXPECT_EQ (layout.freeNote[notePad], c.expected);
            // A refused step still refreshes.
            EXPECT_EQ (data.ledRefreshRequest.load(), Settings::refreshAllPads);
            // The LED has to follow the new note: at 61 the pad no longer reads the entry of C but
            // that of the next pitch class.
            EXPECT_EQ (layout.resolvedLeds[notePad], layout.pitchClassLeds[pitchClassOf (c.expected)]);
        }

        // Runs after the whole table, so a write by one of the presses into another pad's LED
        // entry shows up here.
        for (int pad = 0; pad < 48; ++pad)
        {
            if (pad != notePad)
            {
                EXPECT_EQ (layout.padLeds[pad], 0);
            }
        }
    }

    TEST_F (FreeEditorViewTest, TheLeftButtonAloneChangesOnlyLeds)
    {
        for (const int half : { -1, 1 })
        {
            // A click cycles the code 0, 1, 2, 0. Entry 3 goes back to 2 in both rounds, since
            // otherwise the second press would start from 0 and give 1.
            layout.pitchClassLeds.set (3, 2);
            layout.refresh();

            press (notePad, half, leftButton); // C

            EXPECT_EQ (layout.freeNote[notePad], 60);
            EXPECT_EQ (layout.pitchClassLeds[3], 0);
            EXPECT_EQ (layout.resolvedLeds[notePad], 0);
        }

        layout.settingMode = LedSettingMode::byPad;
        // The presses above left a full refresh behind. Clearing it shows what a press by pad asks
        // for, which is the number of the one pad it changed.
        data.ledRefreshRequest = Settings::noRefresh;
        press (notePad, 0, leftButton);
        EXPECT_EQ (layout.padLeds[notePad], 1);
        EXPECT_EQ (layout.resolvedLeds[notePad], 1);
        EXPECT_EQ (data.ledRefreshRequest.load(), notePad);
    }

    TEST_F (FreeEditorViewTest, APressBesideEveryPadChangesNothing)
    {
        // An untouched layout supplies the expected notes, so the test needs no copy of the
        // default table.
        const FreeLayout defaults;

        // The list sends semitone steps, octave steps and the LED click through the same miss.
        for (const auto mods : { rightButton, middleButton, leftButton, shiftKey.withFlags (juce::ModifierKeys::rightButtonModifier) })
        {
            arb.mouseDown (mouseEvent (arb, { 43, 217 }, mods)); // between pads 0 and 1
            EXPECT_EQ (arb.clickedPad, -1);
        }

        // Grid pads are 0 to 47; the two entries after them have to keep their defaults as well.
        for (int pad = 0; pad < 50; ++pad)
        {
            EXPECT_EQ (layout.freeNote[pad], defaults.freeNote[pad]) << pad;
            EXPECT_EQ (layout.padLeds[pad], 0) << pad;
        }

        EXPECT_EQ (layout.pitchClassLeds[3], 2);
        EXPECT_EQ (data.ledRefreshRequest.load(), Settings::noRefresh);
    }

    // ---- boxes and the button

    TEST_F (FreeEditorViewTest, BoxesAndClearWorkAsInEveryLayoutEditor)
    {
        // sendNotificationSync runs the change handler inside the call, so the model can be
        // checked on the next line.
        arb.settingModeBox.setSelectedId (3, juce::sendNotificationSync);
        EXPECT_EQ (layout.settingMode.load(), LedSettingMode::byMidiNote);
        EXPECT_EQ (data.ledRefreshRequest.load(), Settings::refreshAllPads);

        data.ledRefreshRequest = Settings::noRefresh;
        arb.ledModeBox.setSelectedId (2, juce::sendNotificationSync);
        EXPECT_EQ (layout.ledDisplayMode.load(), LedDisplayMode::redOnly);
        EXPECT_EQ (data.ledRefreshRequest.load(), Settings::refreshAllPads);

        // The first selection switched the mode to by MIDI note, so Clear has to empty that table
        // and leave the pitch class table alone. Entry 129 lies past the highest MIDI note, 127,
        // and has to be emptied too.
        layout.midiNoteLeds.set (60, 1);
        layout.midiNoteLeds.set (129, 2);
        layout.pitchClassLeds.set (5, 1);
        arb.buttonClicked (&arb.clearButton);

        for (int note = 0; note < 130; ++note)
            EXPECT_EQ (layout.midiNoteLeds[note], 0);

        EXPECT_EQ (layout.pitchClassLeds[5], 1);
    }

    TEST_F (FreeEditorViewTest, LoadBoxesFromModelSelectsWithoutNotifying)
    {
        // Stored directly, with no refresh. By pad the test pad would resolve to 0, so the 2 found
        // at the end shows that loading the boxes did not refresh either.
        layout.settingMode = LedSettingMode::byPad;
        layout.ledDisplayMode = LedDisplayMode::redOnly;
        arb.loadBoxesFromModel();

        EXPECT_EQ (arb.settingModeBox.getSelectedId(), 2);
        EXPECT_EQ (arb.ledModeBox.getSelectedId(), 2);
        EXPECT_EQ (data.ledRefreshRequest.load(), Settings::noRefresh);
        EXPECT_EQ (layout.resolvedLeds[notePad], 2); // not refreshed: still by pitch class
    }

    // ---- drawing

    TEST_F (FreeEditorViewTest, PadsAreDrawnInTheFreeEditorsColours)
    {
        const auto image = render (arb, "free-editor");
        // Samples 13 pixels below the centre, clear of the note text, so the pixel shows the pad's
        // fill.
        auto padColour = [&] (int pad) { return colourAt (image, arb.pads.centre (pad).toInt() + juce::Point<int> (0, 13)); };

        EXPECT_EQ (padColour (3), juce::Colour (0xffcd5c5c));  // 48, C: indian red
        EXPECT_EQ (padColour (12), juce::Colour (0xffdaa520)); // 51, Eb: goldenrod
        EXPECT_EQ (padColour (0), juce::Colour (0xff808080));  // 42, F#: off

        // Counts white pixels in a window of 31 by 19 around pad 0's centre at (23, 217). The low
        // threshold proves that text was drawn without tying the test to the exact shapes of a
        // font.
        int textPixels = 0;

        for (int y = 217 - 9; y <= 217 + 9; ++y)
            for (int x = 23 - 15; x <= 23 + 15; ++x)
                if (colourAt (image, { x, y }) == juce::Colours::white)
                    ++textPixels;

        EXPECT_GT (textPixels, 10);
    }
}

} // namespace padloom
