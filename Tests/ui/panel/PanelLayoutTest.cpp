/*
 * Compares a newly built panel with tables of expected rectangles, item lists, button states and
 * child orders, so a wanted change to the panel usually means a change to a table row. Each test
 * gets its own panel from the fixture, and resizing or clicking in one test cannot reach another.
 * Rectangles are compared in the panel's coordinates, which the helpers work out from the nested
 * regions. The tables of boxes and buttons hold accessors that are called with the panel, while
 * the bounds table holds pointers into it and is rebuilt for each size.
 */
#include <vector>

#include "PanelTestSupport.h"

namespace padloom
{

// How the panel is built: its controls with their items, texts and states, its layout at two
// sizes, and its painting.
namespace
{
    class PanelLayoutTest : public PanelFixture
    {
    protected:
        // GoogleTest constructs the fixture anew for every test, so each one starts from the
        // opening size and the default settings, with nothing clicked.
        PanelLayoutTest() { build (Bus::empty); }
    };

    using Panel = MainPanel;

    // Where a control is in the panel, whichever region holds it.
    juce::Rectangle<int> boundsInPanel (Panel& panel, juce::Component& control)
    {
        // getBounds() is relative to the parent, so the parent is the source space; passing the
        // control itself would count its offset twice. At 600 x 600 the top bar sits at (7, 7) and
        // channelBox at (8, 8) inside it, which gives (15, 15). For statusLabel, a direct child of
        // the panel, the bounds come back unchanged.
        return panel.getLocalArea (control.getParentComponent(), control.getBounds());
    }

    // One control with its expected rectangles, both in panel coordinates rather than in those of
    // the region that holds it.
    struct Bounds
    {
        // Printed when a comparison fails, since the rectangles alone would not tell which control
        // is wrong.
        const char* name;
        // Not owned: it points into the panel given to controlBounds, so a row must not outlive
        // that panel.
        juce::Component* control;
        juce::Rectangle<int> at600x600;
        juce::Rectangle<int> at1000x800;
    };

    // At 1000 x 800: m = 25, h = 40, c = 119.05, rowH = 27, narrow = 106, wide = 277.
    std::vector<Bounds> controlBounds (Panel& p)
    {
        // Columns in the top bar start at m + n * c with the fraction dropped. At width 1000,
        // fileBox is at 25 + 119.05 = 144.05, so 144, and connectButton at 25 + 6 * 119.05 =
        // 739.3, so 739. At width 600, m is 15 and c is 71.43, and pollIntervalBox is at 15 + 2 *
        // 71.43 = 157.86, so 157, not 158. Rows in a region are h apart: 157, 197, 237 at height
        // 800 and 112, 142, 172 at height 600, where h is 30.
        return {
            { "channelBox", &p.topBar.channelBox, { 15, 15, 63, 22 }, { 25, 25, 106, 27 } },
            { "fileBox", &p.topBar.fileBox, { 86, 15, 63, 22 }, { 144, 25, 106, 27 } },
            { "pollIntervalBox", &p.topBar.pollIntervalBox, { 157, 15, 63, 22 }, { 263, 25, 106, 27 } },
            { "fastVelButton", &p.topBar.fastVelButton, { 229, 15, 135, 22 }, { 382, 25, 225, 27 } },
            { "allNotesOffButton", &p.topBar.allNotesOffButton, { 372, 15, 63, 22 }, { 620, 25, 106, 27 } },
            { "connectButton", &p.topBar.connectButton, { 443, 15, 135, 22 }, { 739, 25, 225, 27 } },
            { "polyMonoBox", &p.topBar.polyMonoBox, { 15, 45, 135, 22 }, { 25, 65, 225, 27 } },
            { "expressionSettingsLabel", &p.expressionSettings.title, { 15, 82, 214, 22 }, { 25, 117, 357, 27 } },
            { "layoutSettingsLabel", &p.layoutSettings.title, { 345, 82, 247, 22 }, { 575, 117, 414, 27 } },
            { "slider0Box", &p.expressionSettings.slider0Box, { 15, 112, 166, 22 }, { 25, 157, 277, 27 } },
            { "slider1Box", &p.expressionSettings.slider1Box, { 15, 142, 166, 22 }, { 25, 197, 277, 27 } },
            { "expressionModeBox", &p.expressionSettings.expressionModeBox, { 15, 172, 166, 22 }, { 25, 237, 277, 27 } },
            { "ccToUseBox", &p.expressionSettings.ccToUseBox, { 15, 202, 166, 22 }, { 25, 277, 277, 27 } },
            { "numMultiChannelsBox", &p.expressionSettings.numMultiChannelsBox, { 15, 232, 166, 22 }, { 25, 317, 277, 27 } },
            { "thinBox", &p.expressionSettings.thinBox, { 15, 262, 166, 22 }, { 25, 357, 277, 27 } },
            { "expChanBox", &p.expressionSettings.expChanBox, { 188, 172, 95, 22 }, { 314, 237, 159, 27 } },
            { "hiresBox", &p.expressionSettings.hiresBox, { 188, 202, 95, 22 }, { 314, 277, 159, 27 } },
            { "exprOutBox", &p.expressionSettings.exprOutBox, { 188, 262, 95, 22 }, { 314, 357, 159, 27 } },
            { "mpeMembersBox", &p.expressionSettings.mpeMembersBox, { 188, 112, 95, 22 }, { 314, 157, 159, 27 } },
            { "mpeBendRangeBox", &p.expressionSettings.mpeBendRangeBox, { 188, 142, 95, 22 }, { 314, 197, 159, 27 } },
            { "mpeConfigButton", &p.expressionSettings.mpeConfigButton, { 188, 232, 95, 22 }, { 314, 317, 159, 27 } },
            { "semitoneDownButton", &p.layoutSettings.semitoneDownButton, { 345, 112, 63, 22 }, { 575, 157, 106, 27 } },
            { "semitoneUpButton", &p.layoutSettings.semitoneUpButton, { 416, 112, 63, 22 }, { 694, 157, 106, 27 } },
            { "octaveDownButton", &p.layoutSettings.octaveDownButton, { 345, 142, 63, 22 }, { 575, 197, 106, 27 } },
            { "octaveUpButton", &p.layoutSettings.octaveUpButton, { 416, 142, 63, 22 }, { 694, 197, 106, 27 } },
            { "copyNotesButton", &p.layoutSettings.copyNotesButton, { 345, 172, 206, 22 }, { 575, 237, 344, 27 } },
            { "copyLedsFreeToIsoBox", &p.layoutSettings.copyLedsFreeToIsoBox, { 345, 202, 206, 22 }, { 575, 277, 344, 27 } },
            { "copyLedsIsoToFreeBox", &p.layoutSettings.copyLedsIsoToFreeBox, { 345, 232, 206, 22 }, { 575, 317, 344, 27 } },
            { "lineGraphButton", &p.editorArea.lineGraphButton, { 7, 301, 127, 22 }, { 12, 404, 213, 27 } },
            { "dragMapperButton", &p.editorArea.dragMapperButton, { 134, 301, 127, 22 }, { 225, 404, 213, 27 } },
            { "isoLayoutButton", &p.editorArea.isoLayoutButton, { 262, 301, 127, 22 }, { 438, 404, 213, 27 } },
            { "freeLayoutButton", &p.editorArea.freeLayoutButton, { 390, 301, 127, 22 }, { 651, 404, 213, 27 } },
            { "statusLabel", &p.statusLabel, { 15, 570, 570, 30 }, { 25, 760, 950, 40 } },
        };
    }

    // The three painted panels are their regions; the editor's area is where the editor region
    // places the editor.
    using PanelArea = juce::Rectangle<int> (*) (Panel&);

    // The regions are direct children of the panel, so their own bounds are already in panel
    // coordinates and need no conversion, here and in the next two functions.
    juce::Rectangle<int> topPanel (Panel& p)
    {
        return p.topBar.getBounds();
    }

    juce::Rectangle<int> expressionPanel (Panel& p)
    {
        return p.expressionSettings.getBounds();
    }

    juce::Rectangle<int> layoutPanel (Panel& p)
    {
        return p.layoutSettings.getBounds();
    }

    // getEditorBounds() answers in the region's coordinates, hence the conversion. The result
    // starts one pixel below the row of editor buttons: at 600 x 600 these end at 301 + 22 = 323
    // and the editor starts at 324.
    juce::Rectangle<int> editorArea (Panel& p)
    {
        return p.getLocalArea (&p.editorArea, p.editorArea.getEditorBounds());
    }

    struct Area
    {
        // A function, not a stored rectangle, because the regions move with every resize; it is
        // called after setSize to read the current place.
        PanelArea rectangle;
        juce::Rectangle<int> at600x600;
        juce::Rectangle<int> at1000x800;
    };

    // Holds no pointer into a panel, so one table can serve every test. The top band and the
    // panels under it leave one pixel between them: 7 + 67 = 74 against 75 at height 600, and 12 +
    // 92 = 104 against 105 at height 800.
    const std::vector<Area> areas {
        { topPanel, { 7, 7, 585, 67 }, { 12, 12, 975, 92 } },
        { expressionPanel, { 7, 75, 317, 217 }, { 12, 105, 529, 292 } },
        { layoutPanel, { 333, 75, 259, 217 }, { 556, 105, 433, 292 } },
        { editorArea, { 7, 324, 585, 240 }, { 12, 432, 975, 320 } },
    };

    // The panel opens at 600 x 600; the second size is set afterwards.
    TEST_F (PanelLayoutTest, EveryBoundFollowsTheFormulasAtBothSizes)
    {
        // The first pass below sets this same size, and JUCE lays nothing out again when the size
        // is unchanged. That pass therefore checks the layout made while the panel was built,
        // which holds only if the panel really opened at 600 x 600.
        ASSERT_EQ (panel->getBounds(), juce::Rectangle<int> (0, 0, 600, 600));

        struct Size
        {
            int width, height;
            // The status font is 0.6 of the label's height: 30 * 0.6 = 18 at height 600 and 40 *
            // 0.6 = 24 at height 800.
            float statusFontHeight;
        };
        const Size sizes[] = { { 600, 600, 18.0f }, { 1000, 800, 24.0f } };

        for (const auto& size : sizes)
        {
            // JUCE runs resized() inside setSize, for the regions too, so the bounds can be read
            // at once without running the message loop.
            panel->setSize (size.width, size.height);
            // Compares addresses, so size has to stay a reference into the array. A copy would
            // have another address, and both passes would then be compared with the 1000 x 800
            // values.
            const bool first = &size == sizes;
            SCOPED_TRACE (size.width);

            // EXPECT rather than ASSERT, so that one run lists every misplaced control instead of
            // stopping at the first.
            for (const auto& expected : controlBounds (*panel))
                EXPECT_EQ (boundsInPanel (*panel, *expected.control), first ? expected.at600x600 : expected.at1000x800) << expected.name;

            for (const auto& expected : areas)
                EXPECT_EQ (expected.rectangle (*panel), first ? expected.at600x600 : expected.at1000x800);

            EXPECT_FLOAT_EQ (panel->statusLabel.getFont().getHeight(), size.statusFontHeight);
            // The line graph editor is the one shown at the start, and it has to fill the editor's
            // area exactly, without a margin of its own.
            EXPECT_EQ (boundsInPanel (*panel, panel->editorArea.lineCurveEditor), editorArea (*panel));
        }
    }

    // Each section title fits its text and stays inside its panel at every size the window takes.
    TEST_F (PanelLayoutTest, SectionTitlesReadWholeInsideTheirPanels)
    {
        const std::pair<juce::Label*, PanelArea> titles[] = {
            { &panel->expressionSettings.title, expressionPanel },
            { &panel->layoutSettings.title, layoutPanel },
        };

        // Each width is tried because positions and widths are cut to whole pixels: a title could
        // fit at one width and be a pixel short at the next. The height stays at 600.
        for (int width = 500; width <= 1200; ++width)
        {
            panel->setSize (width, 600);

            for (const auto& [label, area] : titles)
            {
#if JUCE_MAJOR_VERSION >= 8
                // JUCE 8 measures text through GlyphArrangement, earlier versions through the
                // font. Neither branch ends in a semicolon, because the border added after the
                // #endif completes the expression for both. The border counts because a label
                // draws its text inside it.
                const auto textWidth = juce::GlyphArrangement::getStringWidth (label->getFont(), label->getText())
#else
                const auto textWidth = label->getFont().getStringWidthFloat (label->getText())
#endif
                                       + (float) label->getBorderSize().getLeftAndRight();
                SCOPED_TRACE (label->getText() + " at width " + juce::String (width));

                // A label narrower than its text and border would squeeze the text or cut it short
                // with an ellipsis.
                EXPECT_LE (textWidth, (float) label->getWidth());
                const auto bounds = boundsInPanel (*panel, *label);
                // The height is cut to 1, so this checks the label's left and right ends and its
                // top edge, not its bottom. Touching the panel's right edge still counts as
                // inside: at 600 x 600 the layout title ends at 345 + 247 = 592, just where its
                // panel ends, 333 + 259 = 592.
                EXPECT_TRUE (area (*panel).contains (bounds.withHeight (1))) << bounds.toString();
            }
        }
    }

    TEST_F (PanelLayoutTest, ResizingReplacesAConnectionMessageWithTheEditorsHelp)
    {
        click (panel->topBar.connectButton);
        // Proves that the message is really there before the resize. Without it, the last check
        // could pass on a help text that had been standing there all along.
        ASSERT_EQ (panel->statusLabel.getText(), "Could not find an attached Manta.");

        // The size has to differ from the opening 600 x 600, as setting the same size again would
        // not call resized().
        panel->setSize (700, 650);

        // This is the help of the line graph editor, which is the one shown here because the test
        // has not switched editors.
        EXPECT_EQ (panel->statusLabel.getText(), "double click to add or remove points");
    }

    //==============================================================================================
    struct BoxInventory
    {
        // Called with the panel to get the box, so a row names a member without needing a panel
        // when it is written.
        PanelMember<juce::ComboBox> box;
        juce::StringArray items;
        // Ids rise by one from here. They start at 2 for numMultiChannelsBox, so that there the id
        // equals the number of channels in the text.
        int firstItemId;
        // An id, not an index. In mpeBendRangeBox the ids 1 to 97 stand for bends 0 to 96, so 49
        // selects "bend 48"; the id cannot equal the bend, since JUCE keeps id 0 for "nothing
        // selected".
        int selectedId;
        bool enabled;
        // Also serves as the trace text in the loop, because the boxes have no names to tell them
        // apart.
        const char* tooltip;
    };

    // Both ends are included: ("bend ", 0, 96, "") gives 97 items. If first is greater than last,
    // the list is empty.
    juce::StringArray numbered (const char* prefix, int first, int last, const char* suffix)
    {
        juce::StringArray items;

        for (int n = first; n <= last; ++n)
            items.add (prefix + juce::String (n) + suffix);

        return items;
    }

    TEST_F (PanelLayoutTest, EveryBoxStartsWithItsItemsSelectionStateAndTooltip)
    {
        const juce::StringArray copyChoices { "by Pitch Class", "by Pad", "by Midi Note number", "All 3 setting types" };
        // The title is itself the first item, with id 1, and the box rests on it; the four choices
        // follow as ids 2 to 5.
        const auto copyItems = [&copyChoices] (const char* title) {
            juce::StringArray items { title };
            items.addArray (copyChoices);
            return items;
        };

        // The disabled rows belong together. The expression mode starts at id 1, "Poly
        // Aftertouch", and under it the channel, CC, resolution, multi channel, output and MPE
        // boxes are all off, while thinBox stays on. Another starting mode would change several
        // rows at once.
        const std::vector<BoxInventory> boxes {
            { inRegion<&Panel::topBar, &TopBar::channelBox>, numbered ("ch ", 1, 16, ""), 1, 1, true, "Sets base midi channel" },
            // Poly aftertouch sends on no expression channel, so the box starts disabled.
            { inRegion<&Panel::expressionSettings, &ExpressionSettings::expChanBox>, numbered ("ch ", 1, 16, ""), 1, 1, false, "Sets expression midi channel" },
            { inRegion<&Panel::expressionSettings, &ExpressionSettings::thinBox>,
              { "0", "0.2", "0.5", "1", "2", "4", "8" },
              1,
              4,
              true,
              "Amount change for a new message to be sent. based on 0-127 msb" },
            { inRegion<&Panel::topBar, &TopBar::pollIntervalBox>, numbered ("", 1, 6, "ms"), 1, 1, true,
              "How often to check the manta for new events. Shorter times = more cpu." },
            { inRegion<&Panel::expressionSettings, &ExpressionSettings::slider0Box>,
              { "Sli1 CC1 Modwh", "Sli1 CC2 Breath", "Sli1 CC3 Undef", "Sli1 CC4 Foot", "Sli1 CC7 Vol", "Sli1 CC10 Pan", "Sli1 CC11 Exp", "Sli1 CC5 Porta" },
              1,
              2,
              true,
              "Which CC number to attribute to top slider" },
            { inRegion<&Panel::expressionSettings, &ExpressionSettings::slider1Box>,
              { "Sli2 CC1 Mod", "Sli2 CC2 Breath", "Sli2 CC3 Undef", "Sli2 CC4 Foot", "Sli2 CC7 Vol", "Sli2 CC10 Pan", "Sli2 CC11 Exp", "Sli2 CC5 Porta" },
              1,
              8,
              true,
              "Which CC number to attribute to lower slider" },
            { inRegion<&Panel::topBar, &TopBar::polyMonoBox>, { "Polyphonic", "Mono Legato", "Mono Retrig" }, 1, 1, true, "poly/monophonic mode" },
            { inRegion<&Panel::expressionSettings, &ExpressionSettings::expressionModeBox>,
              { "Poly Aftertouch", "CC one channel", "Multi channel CC", "Off", "MPE" },
              1,
              1,
              true,
              "send pad coverage data as" },
            { inRegion<&Panel::expressionSettings, &ExpressionSettings::mpeMembersBox>, numbered ("", 1, 15, " MPE ch"), 1, 15, false,
              "How many member channels the MPE zone has, after its manager channel 1" },
            { inRegion<&Panel::expressionSettings, &ExpressionSettings::mpeBendRangeBox>, numbered ("bend ", 0, 96, ""), 1, 49, false,
              "Pitch bend range of the MPE member channels, in semitones" },
            { inRegion<&Panel::expressionSettings, &ExpressionSettings::ccToUseBox>,
              { "Pad CC1 Mod", "Pad CC2 Breath", "Pad CC3 Undef", "Pad CC4 Foot", "Pad CC7 Vol", "Pad CC10 Pan", "Pad CC11 Exp", "Pad Chan Press" },
              1,
              8,
              false,
              "Which CC number to send pad coverage data as" },
            { inRegion<&Panel::expressionSettings, &ExpressionSettings::hiresBox>, { "7bit CC", "14bit CC" }, 1, 1, false, "hi res controllers?" },
            { inRegion<&Panel::expressionSettings, &ExpressionSettings::numMultiChannelsBox>, numbered ("", 2, 16, " channel multi"), 2, 8, false,
              "How many channels to use in multi channel expression mode" },
            { inRegion<&Panel::expressionSettings, &ExpressionSettings::exprOutBox>,
              { "Normal", "Exp Out" },
              1,
              1,
              false,
              "Exp Out sends expression messages to alternate midi output for separate processing.  Doesn't apply to PolyAfter" },
            { inRegion<&Panel::topBar, &TopBar::fileBox>, { "file", "save", "load" }, 1, 1, true, "save and load settings" },
            { inRegion<&Panel::layoutSettings, &LayoutSettings::copyLedsIsoToFreeBox>, copyItems ("Copy LEDs iso->free"), 1, 1, true,
              "copy LED settings from iso layout to free layout" },
            { inRegion<&Panel::layoutSettings, &LayoutSettings::copyLedsFreeToIsoBox>, copyItems ("Copy LEDs free->iso"), 1, 1, true,
              "copy LED settings from free layout to iso layout" },
        };

        for (const auto& expected : boxes)
        {
            auto& box = expected.box (*panel);
            SCOPED_TRACE (expected.tooltip);

            // Ends the test on a wrong count, since the loop below runs over the box's items and
            // indexes the expected list with the same number.
            ASSERT_EQ (box.getNumItems(), expected.items.size());

            for (int i = 0; i < box.getNumItems(); ++i)
            {
                EXPECT_EQ (box.getItemText (i), expected.items[i]);
                EXPECT_EQ (box.getItemId (i), expected.firstItemId + i);
            }

            EXPECT_EQ (box.getSelectedId(), expected.selectedId);
            EXPECT_EQ (box.isEnabled(), expected.enabled);
            EXPECT_EQ (box.getTooltip(), expected.tooltip);
            EXPECT_TRUE (box.getName().isEmpty());
            // isVisible() reads the component's own flag, not whether it is on screen, so it can
            // be true without an open window.
            EXPECT_TRUE (box.isVisible());
        }
    }

    struct ButtonInventory
    {
        PanelMember<juce::TextButton> button;
        const char* text;
        const char* tooltip;
        bool togglesOnClick;
        // 0 means no group. Buttons that share another number and a parent switch each other off,
        // so one editor button at most is on.
        int radioGroup;
        bool toggledOn;
    };

    TEST_F (PanelLayoutTest, EveryButtonStartsWithItsTextTooltipAndState)
    {
        // The four editor buttons form group 1, and the line graph's is the one that starts on.
        // fastVelButton also toggles but has group 0, so clicking it leaves the editor buttons
        // alone. The others are plain push buttons.
        const std::vector<ButtonInventory> buttons {
            { inRegion<&Panel::editorArea, &EditorArea::lineGraphButton>, "Exp Graph", "edit expression mapping on a line graph", true, 1, true },
            { inRegion<&Panel::editorArea, &EditorArea::dragMapperButton>, "Exp Graph 2", "edit expression mapping on a drag mapper", true, 1, false },
            { inRegion<&Panel::editorArea, &EditorArea::isoLayoutButton>, "Isomorphic Layout", "activate and set the iso note layout and attached led settings",
              true, 1, false },
            { inRegion<&Panel::editorArea, &EditorArea::freeLayoutButton>, "Free Layout", "activate and set the free note layout and attached led settings",
              true, 1, false },
            { inRegion<&Panel::topBar, &TopBar::fastVelButton>, "Fast Vel Mode",
              "Fast Vel mode uses first pad touch value as velocity. Manta Vel mode calculates a velocity based on first 2 pad values, so adds 6ms latency.",
              true, 0, false },
            { inRegion<&Panel::layoutSettings, &LayoutSettings::semitoneDownButton>, "-1", "transpose down a semitone", false, 0, false },
            { inRegion<&Panel::layoutSettings, &LayoutSettings::semitoneUpButton>, "+1", "transpose up a semitone", false, 0, false },
            { inRegion<&Panel::layoutSettings, &LayoutSettings::octaveDownButton>, "-12", "transpose down an octave", false, 0, false },
            { inRegion<&Panel::layoutSettings, &LayoutSettings::octaveUpButton>, "+12", "transpose up an octave", false, 0, false },
            { inRegion<&Panel::topBar, &TopBar::allNotesOffButton>, "Panic", "send allnotesoff", false, 0, false },
            { inRegion<&Panel::topBar, &TopBar::connectButton>, "Connect", "connect to manta", false, 0, false },
            { inRegion<&Panel::layoutSettings, &LayoutSettings::copyNotesButton>, "Copy notes Iso->Free",
              "copy the current iso note layout to the arbitrary note layout", false, 0, false },
            { inRegion<&Panel::expressionSettings, &ExpressionSettings::mpeConfigButton>, "MPE Config", "tell the synthesiser the MPE zone again", false, 0,
              false },
        };

        for (const auto& expected : buttons)
        {
            auto& button = expected.button (*panel);
            SCOPED_TRACE (expected.text);

            EXPECT_EQ (button.getButtonText(), expected.text);
            EXPECT_EQ (button.getTooltip(), expected.tooltip);
            EXPECT_EQ (button.getClickingTogglesState(), expected.togglesOnClick);
            EXPECT_EQ (button.getRadioGroupId(), expected.radioGroup);
            EXPECT_EQ (button.getToggleState(), expected.toggledOn);
            EXPECT_TRUE (button.isVisible());

            if (expected.radioGroup != 0)
            {
                // Makes the button draw its lower edge as joined to what lies beneath it, here the
                // editor.
                EXPECT_TRUE (button.isConnectedOnBottom());
                EXPECT_EQ (button.findColour (juce::TextButton::buttonOnColourId), juce::Colours::lightblue);
            }
        }

        auto& fastVelocity = panel->topBar.fastVelButton;
        EXPECT_EQ (fastVelocity.findColour (juce::TextButton::buttonOnColourId), juce::Colours::lightblue);
        EXPECT_EQ (fastVelocity.findColour (juce::TextButton::buttonColourId), juce::Colours::lightgoldenrodyellow);
        EXPECT_EQ (fastVelocity.findColour (juce::TextButton::textColourOnId), juce::Colours::black);
        EXPECT_EQ (fastVelocity.findColour (juce::TextButton::textColourOffId), juce::Colours::black);

        auto& connect = panel->topBar.connectButton;
        // Connect does not toggle when clicked, so this colour appears when code sets the toggle
        // state, not from the click itself.
        EXPECT_EQ (connect.findColour (juce::TextButton::buttonOnColourId), juce::Colours::lightgreen);
        EXPECT_EQ (connect.findColour (juce::TextButton::textColourOnId), juce::Colours::black);
        EXPECT_EQ (connect.findColour (juce::TextButton::textColourOffId), juce::Colours::black);
    }

    TEST_F (PanelLayoutTest, LabelsTooltipsAndLookAndFeel)
    {
        EXPECT_EQ (panel->expressionSettings.title.getText(), "Expression Settings");
        EXPECT_EQ (panel->layoutSettings.title.getText(), "Layout and LED Settings");
        EXPECT_EQ (panel->statusLabel.getJustificationType(), juce::Justification::centred);
        // Without a parent, JUCE puts the tooltip on the desktop as a window of its own. It can
        // then reach past the panel's edges, and it does not count among the panel's children in
        // the stacking test.
        EXPECT_EQ (panel->tooltipWindow.getParentComponent(), nullptr);

        // getLookAndFeel() returns the base type, which has no colour scheme. The cast gives null
        // for any other look and feel, so the assertion must come before the pointer is used.
        auto* lookAndFeel = dynamic_cast<juce::LookAndFeel_V4*> (&panel->getLookAndFeel());
        ASSERT_NE (lookAndFeel, nullptr);
        const auto light = juce::LookAndFeel_V4::getLightColourScheme();
        using UI = juce::LookAndFeel_V4::ColourScheme::UIColour;

        // JUCE's own default for this class is a dark scheme, so a panel that left the scheme
        // alone would fail here.
        for (auto colour : { UI::windowBackground, UI::widgetBackground, UI::defaultText, UI::highlightedFill })
            EXPECT_EQ (lookAndFeel->getCurrentColourScheme().getUIColour (colour), light.getUIColour (colour));
    }

    // The panel stacks its regions and the status line, and each region its controls.
    TEST_F (PanelLayoutTest, ChildrenAreStackedInTheOrderTheyWereAdded)
    {
        auto& top = panel->topBar;
        auto& expression = panel->expressionSettings;
        auto& layout = panel->layoutSettings;
        auto& editors = panel->editorArea;

        // Children run from back to front: a later one paints over an earlier one and is offered
        // the mouse first. The editor region lists a single editor, the one shown at the start.
        const std::vector<std::pair<juce::Component*, std::vector<juce::Component*>>> stacks {
            { panel.get(), { &top, &expression, &layout, &editors, &panel->statusLabel } },
            { &top,
              { &top.channelBox, &top.pollIntervalBox, &top.polyMonoBox, &top.fileBox, &top.fastVelButton, &top.allNotesOffButton, &top.connectButton,
                &top.presetSlotControls } },
            { &expression,
              { &expression.expChanBox, &expression.thinBox, &expression.slider0Box, &expression.slider1Box, &expression.numMultiChannelsBox,
                &expression.expressionModeBox, &expression.ccToUseBox, &expression.hiresBox, &expression.exprOutBox, &expression.mpeMembersBox,
                &expression.mpeBendRangeBox, &expression.mpeConfigButton, &expression.title } },
            { &layout,
              { &layout.semitoneDownButton, &layout.semitoneUpButton, &layout.octaveDownButton, &layout.octaveUpButton, &layout.copyNotesButton,
                &layout.copyLedsIsoToFreeBox, &layout.copyLedsFreeToIsoBox, &layout.tuningControls, &layout.title } },
            { &editors,
              { &editors.lineGraphButton, &editors.dragMapperButton, &editors.isoLayoutButton, &editors.freeLayoutButton, &editors.lineCurveEditor } },
        };

        for (const auto& [parent, order] : stacks)
        {
            // An equal count rules out an extra child that the order check would miss, and keeps
            // the loop from asking for a child that does not exist.
            ASSERT_EQ ((size_t) parent->getNumChildComponents(), order.size());

            for (size_t i = 0; i < order.size(); ++i)
                EXPECT_EQ (parent->getChildComponent ((int) i), order[i]) << "child " << i;
        }
    }

    TEST_F (PanelLayoutTest, PaintsTheBackgroundAndTheThreePanels)
    {
        // Paints into an image without needing a window. At scale 1.0 an image pixel is a panel
        // coordinate, so the sample points can be read against the 600 x 600 bounds.
        const auto image = panel->createComponentSnapshot (panel->getLocalBounds(), true, 1.0f);

        struct Sample
        {
            juce::Point<int> where;
            juce::Colour colour;
        };
        // (2, 2) lies outside the top band, which starts at 7. (596, 298) is right of the panels,
        // which end at 592, and below their end at 75 + 217 = 292, but above the editor buttons at
        // 301. (300, 100) is past the expression title's end at 229. (560, 100) is inside the
        // layout title's label, x 345 to 592, so it shows the panel's colour as long as the label
        // paints nothing there. Moving a control can put it over a sample.
        const Sample samples[] = {
            { { 2, 2 }, juce::Colours::palegoldenrod },      { { 596, 298 }, juce::Colours::palegoldenrod },
            { { 190, 55 }, juce::Colours::lightgrey },       // top band, between the poly/mono box and the preset slots
            { { 300, 100 }, juce::Colours::lightsteelblue }, // expression panel, beside its title
            { { 560, 100 }, juce::Colours::lightblue },      // layout panel, beside its title
        };

        // Compared as text, so that a failure prints the two colours as readable hex values.
        for (const auto& sample : samples)
            EXPECT_EQ (image.getPixelAt (sample.where.x, sample.where.y).toString(), sample.colour.toString()) << sample.where.toString();
    }
}

} // namespace padloom
