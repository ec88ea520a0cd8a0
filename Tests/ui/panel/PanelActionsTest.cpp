/*
 * Operates the panel's boxes and buttons and checks what reaches the settings model, the engine,
 * the MIDI ports and the neighbouring controls. The tests share a fixture that builds a panel with
 * no controller on the bus. Table-driven tests name a control by an accessor that is applied to
 * the current panel at the moment of use, so a row still works after the panel is rebuilt. Pad
 * touches are queued on a HID double and handled by a direct service pass, so the test decides
 * when the engine acts. Captures of MIDI or printed text must be set up before the action they are
 * to record.
 */
#include <algorithm>
#include <functional>
#include <vector>

#include "support/CapturedStdout.h"
#include "PanelTestSupport.h"
#include "support/MidiCapture.h"
#include "support/MpeReceiver.h"
#include "support/LedTablePatterns.h"

namespace padloom
{

// What each control does to the model, the engine and the other controls.
namespace
{
    using Panel = MainPanel;

    // Starts each test with a built panel and adds short access to the two note tables and a way
    // to hold pad 0 without the engine thread.
    class PanelActionsTest : public PanelFixture
    {
    protected:
        // The bus is empty, so nothing connects while the panel is built. Tests that need a fresh
        // model for each row call build again themselves.
        PanelActionsTest() { build (Bus::empty); }

        // Both accessors return references to the live tables. To compare before and after an
        // action, take a copy with entries first.
        NoteLayout::PadTable& isoNotes() { return model().isoLayout.isoNote; }
        NoteLayout::PadTable& arbNotes() { return model().freeLayout.freeNote; }

        // A touch of pad 0, decoded and handled by one service pass on this thread. The controller
        // is attached after the panel was built and connected without starting the engine thread,
        // so the test sees the engine's state between its own passes.
        void touchPadZero()
        {
            // A negative handle means that no controller is attached yet. Later touches in the
            // same test reuse the attached one, so the device is connected once and not again for
            // each touch.
            if (controller < 0)
            {
                controller = HidDouble::attach (L"1");
                engine().device().connect (0);
            }

            // The report must be queued before the pass, because the pass is what reads it. A
            // reading of 100 on pad 0 leaves the engine with a pressure above zero, which the
            // callers assert.
            HidDouble::queueInput (controller, HidDouble::MantaReport().pad (0, 100));
            engine().servicePass();
        }
    };

    // Copies a table into a vector, which gives a snapshot that later changes cannot reach, and
    // lets EXPECT_EQ compare and print whole tables. The table needs a size member and an index
    // operator.
    template <typename Table>
    std::vector<int> entries (const Table& table)
    {
        std::vector<int> values;

        for (int i = 0; i < table.size; ++i)
            values.push_back (table[i]);

        return values;
    }

    //==============================================================================================
    struct Choice
    {
        const char* what;
        // An accessor and not a reference: it is given the panel when the row is used.
        PanelMember<juce::ComboBox> box;
        int itemId;
        // Returning double lets one column hold ints, floats and yes-or-no checks. A comparison
        // that holds arrives as 1, so such rows expect 1.
        std::function<double (const Settings&)> setting;
        // Compared exactly. A thin value is therefore written as a float: 0.2f widened to double
        // equals the stored float widened the same way, while a plain 0.2 would not.
        double expected;
    };

    // Works through the rows on one panel, so each choice is made on top of the ones before it.
    TEST_F (PanelActionsTest, EachSettingBoxWritesItsModelField)
    {
        // Rows of one box are ordered so that each asks for a different item than the last.
        // Polyphonic, item 1, comes after both mono rows, and poly aftertouch, item 1, after the
        // three other modes. In the multi-channel count the item id is the count itself and not
        // the position: the third item has id 4 and stores 4.
        const std::vector<Choice> choices {
            { "channel 5", inRegion<&Panel::topBar, &TopBar::channelBox>, 5, [] (auto& m) { return m.channel.load(); }, 5 },
            { "expression channel 16", inRegion<&Panel::expressionSettings, &ExpressionSettings::expChanBox>, 16, [] (auto& m) { return m.expressionChannel; },
              16 },
            { "mono legato", inRegion<&Panel::topBar, &TopBar::polyMonoBox>, 2, [] (auto& m) { return m.polyMono.load() == Settings::PolyMono::monoLegato; },
              1 },
            { "mono retrigger", inRegion<&Panel::topBar, &TopBar::polyMonoBox>, 3,
              [] (auto& m) { return m.polyMono.load() == Settings::PolyMono::monoRetrigger; }, 1 },
            { "polyphonic", inRegion<&Panel::topBar, &TopBar::polyMonoBox>, 1, [] (auto& m) { return m.polyMono.load() == Settings::PolyMono::polyphonic; },
              1 },
            { "thin 0.2", inRegion<&Panel::expressionSettings, &ExpressionSettings::thinBox>, 2, [] (auto& m) { return m.thin.load(); }, 0.2f },
            { "thin 0", inRegion<&Panel::expressionSettings, &ExpressionSettings::thinBox>, 1, [] (auto& m) { return m.thin.load(); }, 0.0f },
            { "thin 8", inRegion<&Panel::expressionSettings, &ExpressionSettings::thinBox>, 7, [] (auto& m) { return m.thin.load(); }, 8.0f },
            { "poll 6 ms", inRegion<&Panel::topBar, &TopBar::pollIntervalBox>, 6, [] (auto& m) { return m.pollInterval.load(); }, 6 },
            { "hi-res on", inRegion<&Panel::expressionSettings, &ExpressionSettings::hiresBox>, 2, [] (auto& m) { return m.highResolutionController.load(); },
              1 },
            { "expression routed to exp out", inRegion<&Panel::expressionSettings, &ExpressionSettings::exprOutBox>, 2,
              [] (auto& m) { return m.expressionOnExpPort; }, 1 },
            { "CC one channel", inRegion<&Panel::expressionSettings, &ExpressionSettings::expressionModeBox>, 2,
              [] (auto& m) { return m.expressionMode.load() == Settings::ExpressionMode::oneController; }, 1 },
            { "multi-channel CC", inRegion<&Panel::expressionSettings, &ExpressionSettings::expressionModeBox>, 3,
              [] (auto& m) { return m.expressionMode.load() == Settings::ExpressionMode::controllerPerNote; }, 1 },
            { "expression off", inRegion<&Panel::expressionSettings, &ExpressionSettings::expressionModeBox>, 4,
              [] (auto& m) { return m.expressionMode.load() == Settings::ExpressionMode::expressionOff; }, 1 },
            { "poly aftertouch", inRegion<&Panel::expressionSettings, &ExpressionSettings::expressionModeBox>, 1,
              [] (auto& m) { return m.expressionMode.load() == Settings::ExpressionMode::polyAftertouch; }, 1 },
            { "third item of the multi-channel count", inRegion<&Panel::expressionSettings, &ExpressionSettings::numMultiChannelsBox>, 4,
              [] (auto& m) { return m.numMultiChannels.load(); }, 4 },
            { "sixteen channels", inRegion<&Panel::expressionSettings, &ExpressionSettings::numMultiChannelsBox>, 16,
              [] (auto& m) { return m.numMultiChannels.load(); }, 16 },
        };

        for (const auto& choice : choices)
        {
            choose (choice.box (*panel), choice.itemId);
            // The description is added to the failure text, since the values alone would not tell
            // which row failed.
            EXPECT_EQ (choice.setting (model()), choice.expected) << choice.what;
        }
    }

    // Goes through all eight items of each box, because the controller numbers are not in a
    // regular sequence that a few samples could stand for.
    TEST_F (PanelActionsTest, ControllerBoxesMapTheirItemsToControllerNumbers)
    {
        struct Mapping
        {
            PanelMember<juce::ComboBox> box;
            // A pointer to the model's member, so that one loop can read three different settings.
            SettingsMember<SharedValue<int>> setting;
            std::vector<int> controllers;
        };
        // The position in a list gives the item: entry 5, counted from 0, belongs to item 6 and is
        // controller 10. The lists differ in item 8, which is controller 5 for the sliders and -1
        // for the pressure controller.
        const std::vector<Mapping> mappings {
            { inRegion<&Panel::expressionSettings, &ExpressionSettings::slider0Box>, &Settings::slider0CC, { 1, 2, 3, 4, 7, 10, 11, 5 } },
            { inRegion<&Panel::expressionSettings, &ExpressionSettings::slider1Box>, &Settings::slider1CC, { 1, 2, 3, 4, 7, 10, 11, 5 } },
            { inRegion<&Panel::expressionSettings, &ExpressionSettings::ccToUseBox>, &Settings::ccToUse, { 1, 2, 3, 4, 7, 10, 11, -1 } },
        };

        for (const auto& mapping : mappings)
        {
            for (size_t i = 0; i < mapping.controllers.size(); ++i)
            {
                // Item ids start at 1, as JUCE keeps 0 for no selection, hence the offset from the
                // list index.
                choose (mapping.box (*panel), (int) i + 1);
                EXPECT_EQ ((model().*mapping.setting).load(), mapping.controllers[i]) << "item " << i + 1;
            }
        }
    }

    // The routing is held in two places, the model and the MIDI ports, and both must change on one
    // choice. Switching on first makes the later false a result of the second choice and not of
    // the starting state.
    TEST_F (PanelActionsTest, RoutingBoxSetsTheModelAndTheMidiPortsTogether)
    {
        choose (panel->expressionSettings.exprOutBox, 2);
        EXPECT_TRUE (model().expressionOnExpPort);
        EXPECT_TRUE (instrument->midiIO.useExpOut.load());

        choose (panel->expressionSettings.exprOutBox, 1);
        EXPECT_FALSE (model().expressionOnExpPort);
        EXPECT_FALSE (instrument->midiIO.useExpOut.load());
    }

    // The MPE boxes write the zone's settings and the synthesiser is told each change; the button
    // tells it again; the routing box has no say in the mode, which plays on the main port.
    TEST_F (PanelActionsTest, TheMpeControlsConfigureTheZone)
    {
        // Listens on the ports before the mode is chosen, so that it receives the configuration
        // sent by that choice.
        MpeReceiver synth (instrument->midiIO);
        // Routes expression to the second port first. The false checked below is then the work of
        // the MPE mode, and the true at the end shows that the box's choice was kept meanwhile.
        choose (panel->expressionSettings.exprOutBox, 2);
        choose (panel->expressionSettings.expressionModeBox, 5);
        EXPECT_EQ (synth.memberChannels(), 15);
        // With 15 members the zone's channels run from 2 to 16, so 16 is the last member. With 6
        // members, as chosen further down, the last one is 7.
        EXPECT_EQ (synth.bendRange (16), 48);
        EXPECT_FALSE (instrument->midiIO.useExpOut.load());
        EXPECT_FALSE (panel->expressionSettings.exprOutBox.isEnabled());

        choose (panel->expressionSettings.mpeMembersBox, 6);
        // Here the item id is the range plus one: item 13 stores 12 semitones. In the members box
        // the id is the count, so item 6 stores 6.
        choose (panel->expressionSettings.mpeBendRangeBox, 13);
        EXPECT_EQ (model().mpeMemberChannels.load(), 6);
        EXPECT_EQ (model().mpeBendRange.load(), 12);
        EXPECT_EQ (synth.memberChannels(), 6);
        EXPECT_EQ (synth.bendRange (7), 12);

        // Counted after the box changes, which send configurations of their own, so that the
        // difference of one belongs to the button alone.
        const int told = synth.configurations();
        click (panel->expressionSettings.mpeConfigButton);
        EXPECT_EQ (synth.configurations(), told + 1);

        // Leaving the mode ends the zone and gives the routing back to its box.
        choose (panel->expressionSettings.expressionModeBox, 2);
        EXPECT_EQ (synth.memberChannels(), 0);
        EXPECT_TRUE (instrument->midiIO.useExpOut.load());
    }

    // The hi-res box follows the chosen controller. Item 6 stores controller 10 and leaves the box
    // enabled; item 8, the one that stores -1, disables it.
    TEST_F (PanelActionsTest, ChannelPressureClosesTheHiResBoxAndAControllerOpensIt)
    {
        choose (panel->expressionSettings.expressionModeBox, 2);

        choose (panel->expressionSettings.ccToUseBox, 6);
        EXPECT_TRUE (panel->expressionSettings.hiresBox.isEnabled());
        EXPECT_EQ (model().ccToUse.load(), 10);

        choose (panel->expressionSettings.ccToUseBox, 8);
        EXPECT_FALSE (panel->expressionSettings.hiresBox.isEnabled());
    }

    //==============================================================================================
    // The held pad's next reading goes out as pressure alone: its note sounds on.
    TEST_F (PanelActionsTest, SettingsThatChangeHowPressureIsSentResendItAndKeepTheNotes)
    {
        // The choices are wrapped in functions because they must run in the middle of each round,
        // while the pad is held. The panel is not rebuilt between rounds, so an earlier choice,
        // such as mono legato from the first, still applies in the later ones.
        const std::vector<std::pair<const char*, std::function<void()>>> resets {
            { "poly/mono", [this] { choose (panel->topBar.polyMonoBox, 2); } },
            { "thin", [this] { choose (panel->expressionSettings.thinBox, 3); } },
            { "hi-res", [this] { choose (panel->expressionSettings.hiresBox, 2); } },
            { "routing", [this] { choose (panel->expressionSettings.exprOutBox, 2); } },
        };

        for (const auto& [what, reset] : resets)
        {
            // Each round needs a pad that is already held, or there would be no note for the
            // changed setting to keep.
            touchPadZero();
            ASSERT_GT (engine().getMaxPadPressure(), 0) << what;

            // Created after the touch, so the note that the touch started is not among the
            // captured bytes.
            MidiCapture capture (instrument->midiIO);
            reset();
            // A reading of 0 is still a held pad here: it brings one aftertouch message and no
            // note off. The release is the report further down that does not set the pad at all.
            HidDouble::queueInput (controller, HidDouble::MantaReport().pad (0, 0));
            engine().servicePass();

            const auto sent = capture.bytes();
            // An assertion that stops the test, because the next line indexes the first message.
            ASSERT_EQ (sent.size(), 1u) << what;
            // The mask removes the channel from the status byte, so 0xa0 and 0xa3 both count as
            // polyphonic aftertouch.
            EXPECT_EQ (sent[0][0] & 0xf0, 0xa0) << what; // the aftertouch, and no note on or off

            // Lets go of the pad once the bytes have been read, so that the next round begins with
            // a new press and the release is not counted.
            HidDouble::queueInput (controller, HidDouble::MantaReport());
            engine().servicePass();
        }
    }

    TEST_F (PanelActionsTest, PanicForgetsTheHeldPads)
    {
        touchPadZero();
        // Without a pressure above zero beforehand, the zero after the click would prove nothing.
        ASSERT_GT (engine().getMaxPadPressure(), 0);

        click (panel->topBar.allNotesOffButton);
        EXPECT_EQ (engine().getMaxPadPressure(), 0);
    }

    // Mono legato is chosen before the touch so that the held pad is entered in the list. Changing
    // to the other mono mode, item 3, must then empty it.
    TEST_F (PanelActionsTest, PolyMonoChoiceEmptiesTheHeldPads)
    {
        choose (panel->topBar.polyMonoBox, 2);
        touchPadZero();
        ASSERT_EQ (engine().heldPads().size(), 1);

        choose (panel->topBar.polyMonoBox, 3);

        EXPECT_TRUE (engine().heldPads().isEmpty());
        EXPECT_EQ (model().polyMono.load(), Settings::PolyMono::monoRetrigger);
    }

    TEST_F (PanelActionsTest, PanicSendsAllNotesOffOnEveryChannelOfTheMainOutput)
    {
        // Starts before the routing is changed. As the whole capture is compared, the test also
        // requires that choosing the routing sends nothing itself.
        MidiCapture capture (instrument->midiIO);
        choose (panel->expressionSettings.exprOutBox, 2);

        click (panel->topBar.allNotesOffButton);

        std::vector<MidiCapture::Bytes> expected;

        // One control change per channel, in ascending order: the status runs from 0xb0 to 0xbf,
        // 123 is the MIDI controller for all notes off, and its value is 0. The vectors are
        // compared element by element, so the order and the total of 16 messages count too.
        for (int channel = 0; channel < 16; ++channel)
            expected.push_back ({ 0xb0 + channel, 123, 0 });

        EXPECT_EQ (capture.bytesOn (MidiIO::Port::main), expected);
        EXPECT_TRUE (capture.bytesOn (MidiIO::Port::exp).empty());
    }

    // The button is lit when the setting is off: fast velocity false goes with toggle state true
    // and the Manta text. The first click gives false, so the setting starts as true, and the
    // second click brings it back.
    TEST_F (PanelActionsTest, VelocityModeButtonTogglesTheSettingAndItsText)
    {
        click (panel->topBar.fastVelButton);
        EXPECT_FALSE (model().fastVelocity.load());
        EXPECT_EQ (panel->topBar.fastVelButton.getButtonText(), "Manta Vel Mode");
        EXPECT_TRUE (panel->topBar.fastVelButton.getToggleState());

        click (panel->topBar.fastVelButton);
        EXPECT_TRUE (model().fastVelocity.load());
        EXPECT_EQ (panel->topBar.fastVelButton.getButtonText(), "Fast Vel Mode");
        EXPECT_FALSE (panel->topBar.fastVelButton.getToggleState());
    }

    //==============================================================================================
    struct LedCopy
    {
        const char* what;
        int itemId;
        // Which of the three tables the item copies. A table whose flag is false must keep its
        // contents.
        bool pitchClass, pad, midiNote;
    };

    // The title item cannot be chosen: the box always shows it.
    const LedCopy ledCopies[] = {
        { "by Pitch Class", 2, true, false, false },
        { "by Pad", 3, false, true, false },
        { "by Midi Note number", 4, false, false, true },
        { "All 3 setting types", 5, true, true, true },
    };

    // Tries both directions with all four items, and checks the tables that must not change as
    // well as those that must.
    TEST_F (PanelActionsTest, CopyBoxesCopyTheChosenLedTablesAndReturnToTheirTitle)
    {
        struct Direction
        {
            PanelMember<juce::ComboBox> box;
            bool isoToFree;
            const char* title;
        };
        const Direction directions[] = {
            { inRegion<&Panel::layoutSettings, &LayoutSettings::copyLedsIsoToFreeBox>, true, "Copy LEDs iso->free" },
            { inRegion<&Panel::layoutSettings, &LayoutSettings::copyLedsFreeToIsoBox>, false, "Copy LEDs free->iso" },
        };

        for (const auto& direction : directions)
        {
            for (const auto& copy : ledCopies)
            {
                auto& iso = model().isoLayout;
                auto& arb = model().freeLayout;
                // The two layouts are different types, so both branches are cast to their common
                // base to let the conditional yield one reference. These refer to the live
                // layouts, and the target therefore shows the copy once it is made.
                auto& from = direction.isoToFree ? (NoteLayout&) iso : (NoteLayout&) arb;
                auto& to = direction.isoToFree ? (NoteLayout&) arb : (NoteLayout&) iso;
                // Painted anew in each round, because the round before has made some tables equal.
                // Source and target get different patterns so that a copied table can be told from
                // a kept one.
                paintLedTables (from, 0);
                paintLedTables (to, 1);
                // The mode belongs to the target and is not copied. The comparison of resolved
                // LEDs with the pad table below also depends on it.
                to.settingMode = LedSettingMode::byPad;
                // Snapshots of the target, taken after painting and before the choice, for the
                // tables that the item leaves alone.
                const auto before = entries (to.pitchClassLeds);
                const auto padsBefore = entries (to.padLeds);
                const auto notesBefore = entries (to.midiNoteLeds);
                // Cleared so that the request found afterwards can only come from the copy.
                model().ledRefreshRequest = Settings::noRefresh;
                SCOPED_TRACE (juce::String (direction.title) + " " + copy.what);

                choose (direction.box (*panel), copy.itemId);

                EXPECT_EQ (entries (to.pitchClassLeds), copy.pitchClass ? entries (from.pitchClassLeds) : before);
                EXPECT_EQ (entries (to.padLeds), copy.pad ? entries (from.padLeds) : padsBefore);
                EXPECT_EQ (entries (to.midiNoteLeds), copy.midiNote ? entries (from.midiNoteLeds) : notesBefore);
                EXPECT_EQ (to.settingMode.load(), LedSettingMode::byPad);

                // The target was refreshed: its resolved LEDs follow its pad table.
                for (int pad = 0; pad < NoteLayout::numPads; ++pad)
                    EXPECT_EQ (to.resolvedLeds[pad], to.padLeds[pad]);

                EXPECT_EQ (model().ledRefreshRequest.load(), Settings::refreshAllPads);
                // Item 1 is the title. Going back to it lets the same copy be chosen twice in a
                // row, since a JUCE box reports a choice only when the selected item changes.
                EXPECT_EQ (direction.box (*panel).getSelectedId(), 1);
                EXPECT_EQ (direction.box (*panel).getText(), direction.title);
            }
        }
    }

    // The free layout takes over the notes as they sound after transposition, while its LED
    // tables, painted with a pattern beforehand, stay as they were.
    TEST_F (PanelActionsTest, CopyNotesGivesTheFreeLayoutTheTransposedIsomorphicNotes)
    {
        auto& arb = model().freeLayout;
        paintLedTables (arb, 2);
        const auto pitchClasses = entries (arb.pitchClassLeds);
        const auto pads = entries (arb.padLeds);

        // Showing the isomorphic layout first makes it the one that the semitone button moves. The
        // copy comes last so that it includes the shift.
        click (panel->editorArea.isoLayoutButton);
        click (panel->layoutSettings.semitoneUpButton);
        click (panel->layoutSettings.copyNotesButton);

        EXPECT_EQ (entries (arbNotes()), entries (isoNotes()));
        // The isomorphic layout starts with note 30 on pad 0, and one semitone up gives 31. This
        // fixed number rules out two tables that agree but were never transposed.
        EXPECT_EQ (arbNotes()[0], 31);
        EXPECT_EQ (entries (arb.pitchClassLeds), pitchClasses);
        EXPECT_EQ (entries (arb.padLeds), pads);
    }

    //==============================================================================================
    struct Transposition
    {
        const char* what;
        // Clicked in this order before the transposition. An empty list tests the panel as it was
        // built.
        std::vector<PanelMember<juce::TextButton>> shown;
        PanelMember<juce::TextButton> button;
        int semitones;
        bool freeLayoutMoves;
    };

    // The curve editors have no notes of their own, so showing one leaves the target of the
    // buttons at the layout shown before it. In the free-then-curve case the semitone button still
    // lowers the free layout by 1.
    TEST_F (PanelActionsTest, TranspositionButtonsMoveTheLayoutShownLast)
    {
        const std::vector<Transposition> cases {
            { "at start", {}, inRegion<&Panel::layoutSettings, &LayoutSettings::octaveDownButton>, -12, false },
            { "isomorphic shown",
              { inRegion<&Panel::editorArea, &EditorArea::isoLayoutButton> },
              inRegion<&Panel::layoutSettings, &LayoutSettings::octaveUpButton>,
              12,
              false },
            { "free shown",
              { inRegion<&Panel::editorArea, &EditorArea::freeLayoutButton> },
              inRegion<&Panel::layoutSettings, &LayoutSettings::octaveUpButton>,
              12,
              true },
            { "free, then a curve shown",
              { inRegion<&Panel::editorArea, &EditorArea::freeLayoutButton>, inRegion<&Panel::editorArea, &EditorArea::lineGraphButton> },
              inRegion<&Panel::layoutSettings, &LayoutSettings::semitoneDownButton>,
              -1,
              true },
            { "isomorphic, then the drag mapper",
              { inRegion<&Panel::editorArea, &EditorArea::freeLayoutButton>, inRegion<&Panel::editorArea, &EditorArea::isoLayoutButton>,
                inRegion<&Panel::editorArea, &EditorArea::dragMapperButton> },
              inRegion<&Panel::layoutSettings, &LayoutSettings::semitoneUpButton>,
              1,
              false },
        };

        for (const auto& transposition : cases)
        {
            // A new panel and model for each case, so that neither the last shown layout nor
            // earlier shifts carry over.
            build (Bus::empty);
            SCOPED_TRACE (transposition.what);

            for (auto button : transposition.shown)
                click (button (*panel));

            // Both layouts are copied after the editor clicks and before the transposition, one to
            // measure the shift and the other to show that it stayed still.
            const auto iso = entries (isoNotes());
            const auto arb = entries (arbNotes());

            click (transposition.button (*panel));

            const auto& moved = transposition.freeLayoutMoves ? arb : iso;
            // The branches return vectors by value, and binding the result to a const reference
            // keeps it alive to the end of the round.
            const auto& now = transposition.freeLayoutMoves ? entries (arbNotes()) : entries (isoNotes());

            // Each pad must move by the same amount: an octave down takes pad 0 of the isomorphic
            // layout from 30 to 18.
            for (int pad = 0; pad < NoteLayout::numPads; ++pad)
                EXPECT_EQ (now[(size_t) pad], moved[(size_t) pad] + transposition.semitones) << "pad " << pad;

            // Picks the opposite layout from the one above, which must be unchanged.
            EXPECT_EQ (transposition.freeLayoutMoves ? entries (isoNotes()) : entries (arbNotes()), transposition.freeLayoutMoves ? iso : arb);
        }
    }

    //==============================================================================================
    struct Shown
    {
        PanelMember<juce::TextButton> button;
        const char* help;
    };

    // Besides showing the chosen editor, a click must hide the other three and release their
    // buttons, so all four pairs are checked after each click.
    TEST_F (PanelActionsTest, EachEditModeButtonShowsItsEditorAndPointsTheEngineAtIt)
    {
        auto& m = model();
        const std::vector<Shown> editors {
            { inRegion<&Panel::editorArea, &EditorArea::dragMapperButton>, "drag to draw" },
            { inRegion<&Panel::editorArea, &EditorArea::isoLayoutButton>, "click to set LEDs. Use upleft & upright to specify isomorphic layout" },
            { inRegion<&Panel::editorArea, &EditorArea::freeLayoutButton>, "left click for leds, right click for semis, middle or shift click for 8ves" },
            { inRegion<&Panel::editorArea, &EditorArea::lineGraphButton>, "double click to add or remove points" },
        };
        // This list, the buttons and the modes below are read with one shared index and must keep
        // the same order: line graph, drag mapper, isomorphic, free.
        const std::vector<juce::Component*> components { &panel->editorArea.lineCurveEditor, &panel->editorArea.mapperCurveEditor,
                                                         &panel->editorArea.isoLayoutEditor, &panel->editorArea.freeLayoutEditor };
        const std::vector<juce::TextButton*> buttons { &panel->editorArea.lineGraphButton, &panel->editorArea.dragMapperButton,
                                                       &panel->editorArea.isoLayoutButton, &panel->editorArea.freeLayoutButton };
        using Mode = Settings::EditMode;
        const std::vector<Mode> modes { Mode::lineGraphEditor, Mode::dragMapperEditor, Mode::isoLayoutEditor, Mode::freeLayoutEditor };

        for (const auto& editor : editors)
        {
            auto& button = editor.button (*panel);
            click (button);
            // Finds the button by its address and turns the iterator into that index. The
            // isomorphic button gives 2, which selects the third component and the third mode. A
            // button missing from the list would give 4, past the end of the other two.
            const auto mode = std::find (buttons.begin(), buttons.end(), &button) - buttons.begin();
            SCOPED_TRACE (editor.help);

            EXPECT_EQ (m.editMode, modes[(size_t) mode]);
            EXPECT_EQ (panel->statusLabel.getText(), editor.help);

            for (size_t i = 0; i < components.size(); ++i)
            {
                EXPECT_EQ (isShown (*components[i]), (long) i == mode) << "editor " << i;
                EXPECT_EQ (buttons[i]->getToggleState(), (long) i == mode) << "button " << i;
            }

            EXPECT_EQ (components[(size_t) mode]->getBounds(), panel->editorArea.getEditorBounds());
        }
    }

    // Each click may change the curve or the layout but not both, so after each one the other half
    // is checked for its earlier value. The active curve is compared as a pointer, which shows
    // that the engine reads the editor's own table and not one with equal contents.
    TEST_F (PanelActionsTest, CurveAndLayoutAreChosenIndependently)
    {
        auto& m = model();

        click (panel->editorArea.dragMapperButton);
        EXPECT_EQ (m.activeCurve.load(), &m.mapperCurve.table());
        EXPECT_EQ (&m.activeLayout(), &m.isoLayout);

        click (panel->editorArea.freeLayoutButton);
        EXPECT_EQ (&m.activeLayout(), &m.freeLayout);
        EXPECT_TRUE (m.freeLayoutActive());
        EXPECT_EQ (m.activeCurve.load(), &m.mapperCurve.table());

        click (panel->editorArea.lineGraphButton);
        EXPECT_EQ (m.activeCurve.load(), &m.lineCurve.table());
        EXPECT_EQ (&m.activeLayout(), &m.freeLayout);
        EXPECT_TRUE (m.freeLayoutActive());

        click (panel->editorArea.isoLayoutButton);
        EXPECT_EQ (&m.activeLayout(), &m.isoLayout);
        EXPECT_FALSE (m.freeLayoutActive());
        EXPECT_EQ (m.activeCurve.load(), &m.lineCurve.table());
    }

    TEST_F (PanelActionsTest, ShowingALayoutRefreshesItAndShowingTheLineGraphRebuildsItsCurve)
    {
        auto& m = model();
        // Written straight into the model, past the panel. The by-pad mode set next makes this
        // entry decide the resolved LED of pad 3.
        m.freeLayout.padLeds.set (3, 2);
        m.freeLayout.settingMode = LedSettingMode::byPad;
        m.ledRefreshRequest = Settings::noRefresh;

        click (panel->editorArea.freeLayoutButton);
        EXPECT_EQ (m.freeLayout.resolvedLeds[3], 2);
        EXPECT_EQ (m.ledRefreshRequest.load(), Settings::refreshAllPads);

        auto nodes = m.lineCurve.nodeArray();
        // Node 1 is put at position 210 with height 0.5, so entry 210 of the rebuilt table must be
        // 0.5, within a small tolerance for float arithmetic.
        nodes[1] = { 210.0f, 0.5f };
        m.lineCurve.setNodes (2, nodes);
        click (panel->editorArea.lineGraphButton);
        EXPECT_NEAR (m.lineCurve.table()[210], 0.5f, 1e-4f);
    }

    TEST_F (PanelActionsTest, ClickingTheShownEditorsButtonShowsItAgain)
    {
        // With no controller attached, this click replaces the status text. The help text can then
        // come back only if the editor's button acts although its editor is already shown.
        click (panel->topBar.connectButton);
        ASSERT_EQ (panel->statusLabel.getText(), "Could not find an attached Manta.");

        click (panel->editorArea.lineGraphButton);

        EXPECT_TRUE (panel->editorArea.lineGraphButton.getToggleState());
        EXPECT_EQ (panel->statusLabel.getText(), "double click to add or remove points");
    }

    //==============================================================================================
    // Only code can bring such values (presets are screened at load); each is reported and the
    // panel goes on.
    TEST_F (PanelActionsTest, SettingErrorsAreReportedAndTheApplicationGoesOn)
    {
        struct Error
        {
            const char* name;
            std::function<void (Settings&)> spoil;
        };
        // None of these values is on offer: 5 belongs to the sliders' lists but not to that of the
        // pressure controller, and 6 is in none of the three.
        const std::vector<Error> errors {
            { "thin mode error", [] (Settings& m) { m.thin = 0.3f; } },
            { "CC setting error", [] (Settings& m) { m.ccToUse = 5; } },
            { "CC setting error", [] (Settings& m) { m.slider0CC = 6; } },
        };

        for (const auto& error : errors)
        {
            // Rebuilt for each row, so that the value spoiled in one row cannot cause the message
            // expected in the next.
            build (Bus::empty);
            error.spoil (model());

            // Capturing covers just the load. The text is taken before the check, so that a
            // failure message is not captured itself.
            CapturedStdout::start();
            panel->loadGuiFromModel();
            const auto printed = CapturedStdout::take();

            // Looks for the name anywhere in the output, which leaves the rest of the wording
            // free.
            EXPECT_NE (printed.find (error.name), std::string::npos) << printed;
        }
    }
}

} // namespace padloom
