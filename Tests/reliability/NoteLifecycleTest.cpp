/*
 * Plays a main panel and its engine by hand and checks that no note is left sounding and no
 * controller is left up. A test changes the pad and button values, and send() turns them into one
 * device report and runs one engine pass on the test's own thread. What the engine sends goes
 * through MidiIO to a ListeningSynth, whose state the checks read. Between reports the tests work
 * the panel's controls or break the connection. NoteScenarioTest does so from a table of fixed
 * sequences, RandomPlayTest from a seeded random generator with an MPE receiver listening as well.
 */
#include <array>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/CaseName.h"
#include "ui/panel/PanelTestSupport.h"
#include "support/HidDouble.h"
#include "support/ListeningSynth.h"
#include "support/MidiCapture.h"
#include "support/MpeReceiver.h"

namespace padloom
{

// Every note that starts also stops, whatever the player does meanwhile: the engine of a real main
// panel, driven report by report (its thread is not running), with the panel's own controls for
// everything else, heard by a synthesizer model on both ports.
namespace
{
    constexpr int playedPads = 6; // a hand's worth: enough for mono hand-overs and channel theft

    // The arrays pads and buttons are the surface as the player holds it, 0 meaning untouched.
    // They last from one report to the next, so a pad stays down until a test sets it to 0 and
    // sends again.
    class PlayedPanel : public PanelFixture
    {
    protected:
        // The device is attached before connect() looks for it. The synthesizer comes last, so
        // whatever is sent while connecting is not part of what it hears.
        PlayedPanel()
        {
            build (Bus::empty); // nothing attached: no engine thread
            controller = HidDouble::attach (L"7");
            connect();
            synth = std::make_unique<ListeningSynth> (instrument->midiIO);
        }

        // The panel goes first: the synthesizer hears it close.
        ~PlayedPanel() override
        {
            close();
            // Checked after the panel has closed, so that a handle used too late during the
            // shutdown counts as well.
            EXPECT_EQ (HidDouble::closedHandleUseCount(), 0);
        }

        // As the thread does when it starts; every maximum at full scale, so reading r decodes to
        // the pad value r + 128 and the tests speak in pad values.
        void connect()
        {
            engine().device().connect (0);
            std::array<int, 53> maxima;
            maxima.fill (210);
            engine().device().setMaxSensorValues (maxima.data());
            engine().onRun();
        }

        // One report of the whole surface, read by one pass.
        void send()
        {
            HidDouble::MantaReport report;

            // A report carries signed readings, so an untouched pad goes out as 0 - 128 = -128 and
            // the hardest press as 255 - 128 = 127. connect() set the maxima so that the engine
            // gets the pad values back.
            for (int pad = 0; pad < 48; ++pad)
                report.pad (pad, pads[(size_t) pad] - 128);

            for (int button = 0; button < 4; ++button)
                report.button (button, buttons[(size_t) button] - 128);

            HidDouble::queueInput (controller, report);
            // The pass runs here, on the test's thread, so the engine's reaction is complete when
            // send() returns and the checks need no waiting.
            engine().passSurvivingErrors();
        }

        // Twice, so that the Manta velocity mode's velocity event comes too.
        void press (int pad, int value)
        {
            pads[(size_t) pad] = value;
            send();
            send();
        }

        void release (int pad)
        {
            pads[(size_t) pad] = 0;
            send();
        }

        // The button is back up at the end, so the next call is a new press and not a continued
        // one.
        void deviceButton (int button)
        {
            buttons[(size_t) button] = 100;
            send();
            send();
            buttons[(size_t) button] = 0;
            send();
        }

        // At once, not as a posted message: random play clicks thousands of times.
        void click (juce::Button& button) { button.onClick(); }

        // A button that is already on sends no notification, so showing the editor that is open
        // does nothing.
        void showEditor (juce::Button& modeButton) { modeButton.setToggleState (true, juce::sendNotificationSync); }

        // Takes the engine through its exit and start by hand, in place of the thread. The pads
        // keep their values, so a finger that was down is still down in the first report after the
        // new connection.
        void disconnectAndConnect()
        {
            engine().onExit();
            connect();
        }

        // The failed read makes the pass return false, which the test takes as the engine giving
        // up; the exit and the new start follow as in a plain disconnection.
        void loseAndReconnect()
        {
            HidDouble::failNextRead (controller);
            EXPECT_FALSE (engine().passSurvivingErrors());
            engine().onExit();
            connect();
        }

        // What the panel's file box does with a chosen file.
        void loadPreset (const juce::File& file) { panel->presetLoaded (instrument->loadPreset (file)); }

        // Counts the fingers the test has on the surface, not what the engine believes, so that
        // the two can be checked against each other.
        int padsDown() const
        {
            int down = 0;

            for (int value : pads)
                down += value != 0 ? 1 : 0;

            return down;
        }

        // The cast cuts the fraction off, so a curve that gives 0.5 at 0 rests at 63, from 63.5. A
        // curve need not start at 0, so the controllers are not simply expected there.
        int restLevel() { return (int) (model().activeLevel (0) * 127.0f); }

        // Nothing sounds and the controllers of the one-controller and per-note modes are back at
        // the curve's level at 0.
        void expectSilenceAndRest (const std::string& when)
        {
            EXPECT_EQ (synth->soundingCount(), 0) << when;
            EXPECT_TRUE (synth->everyControllerAt (model().ccToUse, restLevel())) << when;
        }

        std::array<int, 48> pads {};
        std::array<int, 4> buttons {};
        std::unique_ptr<ListeningSynth> synth;
    };

    //==============================================================================================
    // Each of these left a note sounding, started one without a finger, or left a controller up.

    struct Scenario
    {
        std::string name;
        // Takes the base class, because the test class declared below needs Scenario as its
        // parameter type and so does not exist yet here.
        std::function<void (PlayedPanel&)> play; // ends with every pad lifted
    };

    // The using lines make the protected members of the fixture public, because the lambdas of the
    // table stand outside the class and call them through a reference.
    class NoteScenarioTest : public PlayedPanel, public ::testing::WithParamInterface<Scenario>
    {
    public:
        using PlayedPanel::choose;
        using PlayedPanel::click;
        using PlayedPanel::deviceButton;
        using PlayedPanel::disconnectAndConnect;
        using PlayedPanel::engine;
        using PlayedPanel::expectSilenceAndRest;
        using PlayedPanel::loadPreset;
        using PlayedPanel::loseAndReconnect;
        using PlayedPanel::model;
        using PlayedPanel::panel;
        using PlayedPanel::press;
        using PlayedPanel::release;
        using PlayedPanel::showEditor;
    };

    TEST_P (NoteScenarioTest, EndsWithNothingSoundingAndTheControllersAtRest)
    {
        GetParam().play (*this);
        expectSilenceAndRest ("at the end");
        // A silent synthesizer is not enough: a pad left in the engine's own list would still
        // count as held when the next note is played.
        EXPECT_TRUE (engine().heldPads().isEmpty());
    }

    constexpr int a = 0, b = 9;

    // Holds A, does something, moves and lifts A, then plays B once.
    std::function<void (PlayedPanel&)> whileHeld (std::function<void (NoteScenarioTest&)> setUp, std::function<void (NoteScenarioTest&)> meanwhile)
    {
        // Captures by copy, since the returned function runs long after the two arguments are
        // gone.
        return [=] (PlayedPanel& base) {
            // Valid because the scenarios are run only from NoteScenarioTest, which passes itself.
            auto& scenario = static_cast<NoteScenarioTest&> (base);
            setUp (scenario);
            scenario.press (a, 105);
            meanwhile (scenario);
            scenario.press (a, 150);
            scenario.release (a);
            scenario.expectSilenceAndRest ("once A is up");
            scenario.press (b, 100);
            scenario.release (b);
        };
    }

    // The numbers are item ids of the boxes. As the names in the table tell, 1, 2 and 3 in the
    // first are poly, legato and retrigger, and 3 in the second is multi-channel.
    auto settings (int polyMonoId, int expressionModeId, bool fastVelocity = true)
    {
        return [=] (NoteScenarioTest& scenario) {
            scenario.choose (scenario.panel->topBar.polyMonoBox, polyMonoId);
            scenario.choose (scenario.panel->expressionSettings.expressionModeBox, expressionModeId);

            // The button is a switch, so it is clicked only when the model differs from what is
            // wanted; a click in any case would turn a right setting wrong.
            if (fastVelocity != scenario.model().fastVelocity)
                scenario.click (scenario.panel->topBar.fastVelButton);
        };
    }

    // The middle steps change what a note was started with while it sounds: its number, channel,
    // port or mode. A lift that worked from the new settings would address a note that never
    // started and leave the old one sounding.
    INSTANTIATE_TEST_SUITE_P (
        Table, NoteScenarioTest,
        ::testing::Values (
            Scenario { "PanicWhileHeldInLegato", whileHeld (settings (2, 1), [] (auto& test) { test.click (test.panel->topBar.allNotesOffButton); }) },
            Scenario { "PanicWhileHeldInRetrigger", whileHeld (settings (3, 1), [] (auto& test) { test.click (test.panel->topBar.allNotesOffButton); }) },
            Scenario { "PanicWhileHeldPolyMultiChannel", whileHeld (settings (1, 3), [] (auto& test) { test.click (test.panel->topBar.allNotesOffButton); }) },
            Scenario { "ThinChangeWhileHeldInLegato",
                       whileHeld (settings (2, 1), [] (auto& test) { test.choose (test.panel->expressionSettings.thinBox, 6); }) },
            Scenario { "ThinChangeWhileHeldPolyMultiChannel",
                       whileHeld (settings (1, 3), [] (auto& test) { test.choose (test.panel->expressionSettings.thinBox, 2); }) },
            Scenario { "HiResChangeWhileHeldPoly", whileHeld (settings (1, 2), [] (auto& test) { test.choose (test.panel->expressionSettings.hiresBox, 2); }) },
            Scenario { "ExpOutChangeWhileHeldRetrigger",
                       whileHeld (settings (3, 2), [] (auto& test) { test.choose (test.panel->expressionSettings.exprOutBox, 2); }) },
            Scenario { "DeviceButtonTransposesWhileHeld", whileHeld (settings (1, 1), [] (auto& test) { test.deviceButton (1); }) },
            Scenario { "DeviceButtonTransposesWhileHeldMultiChannel", whileHeld (settings (1, 3), [] (auto& test) { test.deviceButton (3); }) },
            Scenario { "PanelTransposeWhileHeldInLegato",
                       whileHeld (settings (2, 1), [] (auto& test) { test.click (test.panel->layoutSettings.octaveDownButton); }) },
            Scenario { "LayoutEditWhileHeld", whileHeld (settings (1, 4, false),
                                                         [] (auto& test) {
                                                             // The map under the held pad is filled again, so the
                                                             // note off has to use the number kept from the press
                                                             // and not the one the map gives now.
                                                             test.model().isoLayout.isoBaseNote = 40;
                                                             test.model().isoLayout.fillIsoNoteMap();
                                                         }) },
            Scenario { "CopyNotesWhileTheFreeLayoutPlays", whileHeld (
                                                               [] (auto& test) {
                                                                   // This set-up does not go through settings(), so the
                                                                   // modes are those the panel opens with. Every pad of
                                                                   // the free layout gets note 40, which A and B
                                                                   // therefore share.
                                                                   test.model().freeLayout.freeNote.fill (40);
                                                                   test.showEditor (test.panel->editorArea.freeLayoutButton);
                                                               },
                                                               [] (auto& test) { test.click (test.panel->layoutSettings.copyNotesButton); }) },
            Scenario { "PresetLoadWhileHeld", whileHeld (settings (1, 1),
                                                         [] (auto& test) {
                                                             // The file is written while pad A maps to 90, and
                                                             // the map is then set to 20, so that loading visibly
                                                             // changes it back under the held pad. The temporary
                                                             // file is deleted at the end of the lambda, after it
                                                             // has been read.
                                                             const juce::TemporaryFile file (".manta");
                                                             test.model().isoLayout.isoNote.set (a, 90);
                                                             test.model().writePresetFile (file.getFile());
                                                             test.model().isoLayout.isoNote.set (a, 20);
                                                             test.loadPreset (file.getFile());
                                                         }) },
            Scenario { "PolyToRetriggerWithTwoHeld",
                       [] (PlayedPanel& base) {
                           // Written out instead of using whileHeld, because two notes have to be
                           // sounding when the mode changes to one that allows a single note. No
                           // pad moves between the change and the lifts, and both notes have to
                           // stop.
                           auto& test = static_cast<NoteScenarioTest&> (base);
                           test.press (a, 105);
                           test.press (b, 100);
                           test.choose (test.panel->topBar.polyMonoBox, 3);
                           test.release (a);
                           test.release (b);
                       } },
            Scenario { "LeavingMultiChannelWhileHeld",
                       whileHeld (settings (1, 3), [] (auto& test) { test.choose (test.panel->expressionSettings.expressionModeBox, 1); }) },
            Scenario { "BaseChannelChangeWhileHeld", whileHeld (settings (1, 2), [] (auto& test) { test.choose (test.panel->topBar.channelBox, 5); }) },
            Scenario { "DisconnectWhileHeld", whileHeld (settings (2, 3),
                                                         [] (auto& test) {
                                                             test.disconnectAndConnect();
                                                             // A is still down, but no report has been read since
                                                             // the new connection, so the silence has to come
                                                             // from the exit itself.
                                                             test.expectSilenceAndRest ("once disconnected");
                                                         }) },
            Scenario { "ControllerLostWhileHeld", whileHeld (settings (1, 2, false),
                                                             [] (auto& test) {
                                                                 test.loseAndReconnect();
                                                                 test.expectSilenceAndRest ("once the controller was lost");
                                                             }) },
            Scenario { "OneControllerLiftPoly", whileHeld (settings (1, 2), [] (auto&) {}) },
            Scenario { "OneControllerLiftLegato", whileHeld (settings (2, 2), [] (auto&) {}) },
            Scenario { "OneControllerLiftAtFullThinning",
                       whileHeld (settings (1, 2), [] (auto& test) { test.choose (test.panel->expressionSettings.thinBox, 7); }) },
            Scenario { "PerNoteControllerLift", whileHeld (settings (1, 3), [] (auto&) {}) }),
        CaseName());

    //==============================================================================================
    TEST_F (PlayedPanel, APanicSendsTheNoteOffOfEachSoundingNoteBeforeAllNotesOff)
    {
        // Note 60 and channel 4 are set so that the note off can be written down exactly: 0x83,
        // 60, 0.
        model().isoLayout.isoNote.set (a, 60);
        choose (panel->topBar.channelBox, 4);
        press (a, 105);

        // Created after the press, so it holds the panic's messages and not the note on. There are
        // 18: one note off, 16 times all notes off and one bend.
        MidiCapture capture { instrument->midiIO };
        click (panel->topBar.allNotesOffButton);

        std::vector<MidiCapture::Bytes> expected { { 0x83, 60, 0 } };

        for (int channel = 0; channel < 16; ++channel)
            expected.push_back ({ 0xb0 + channel, 123, 0 });

        expected.push_back ({ 0xe3, 0, 64 }); // then the bend of the channel played, centred
        EXPECT_EQ (capture.bytes(), expected);

        // Still held, the pad starts again with its next reading and stops with its lift.
        press (a, 150);
        EXPECT_EQ (synth->soundingCount(), 1);
        release (a);
        expectSilenceAndRest ("after the lift");
    }

    // The thread's own way out when the window closes.
    TEST_F (PlayedPanel, ClosingTheWindowWithPadsHeldStopsEveryNote)
    {
        choose (panel->expressionSettings.expressionModeBox, 3);
        press (a, 105);
        press (b, 100);
        // Without two notes sounding at this point, the check at the end would pass with nothing
        // having been stopped.
        ASSERT_EQ (synth->soundingCount(), 2);

        // The notes were started by passes on the test's thread; the engine's own thread begins
        // only now, and close() has to end it. The fixture's destructor calls close() a second
        // time, so it has to bear that as well.
        ASSERT_TRUE (engine().startThread());
        close();

        EXPECT_EQ (synth->soundingCount(), 0);
    }

    //==============================================================================================
    // Random play with every other thing the player can do thrown in. The settings start from one
    // combination of modes per case and wander from there, in and out of the MPE mode, whose
    // rules an MPE synthesiser on the main port checks throughout.

    struct PlayCase
    {
        // The item id in the poly/mono box, from 1 to 3; expressionMode is an id of the same kind,
        // from 1 to the number of modes.
        int polyMono;
        bool fastVelocity;
        int expressionMode;
    };

    class RandomPlayTest : public PlayedPanel, public ::testing::WithParamInterface<PlayCase>
    {
    protected:
        static constexpr int steps = 4200;

        // Both ends are included, so between (0, 99) has 100 equally likely results and chance
        // (80) is true for 0 to 79.
        int between (int low, int high) { return std::uniform_int_distribution<int> (low, high) (random); }
        bool chance (int percent) { return between (0, 99) < percent; }

        // Changes one or two pads in one report. A pad that is up goes down, as its new value is
        // at least 1; one that is down is lifted 40 times in 100 and otherwise moves. The same pad
        // may be picked twice, and then the second change stands.
        void touch()
        {
            for (int touched = between (1, 2); touched > 0; --touched)
            {
                int& value = pads[(size_t) between (0, playedPads - 1)];
                value = value != 0 && chance (40) ? 0 : between (1, 255);
            }

            send();
        }

        // Runs in about one step of five and picks one of 20 actions, so over 4200 steps each
        // comes up about 42 times. Pads may be held throughout; none of the actions lifts one.
        void doSomethingElse()
        {
            auto& p = *panel;

            switch (between (0, 19))
            {
                case 0: deviceButton (between (0, 3)); break;
                case 1:
                    click (*std::array<juce::Button*, 4> { &p.layoutSettings.semitoneUpButton, &p.layoutSettings.semitoneDownButton,
                                                           &p.layoutSettings.octaveUpButton, &p.layoutSettings.octaveDownButton }[(size_t) between (0, 3)]);
                    break;
                case 2:
                    model().isoLayout.upLeft = between (-12, 12);
                    model().isoLayout.setUpRight (between (-12, 12));
                    break;
                case 3:
                    model().freeLayout.freeNote.set (between (0, playedPads - 1), between (0, 127));
                    model().freeLayout.refresh();
                    break;
                case 4: showEditor (chance (50) ? p.editorArea.isoLayoutButton : p.editorArea.freeLayoutButton); break;
                case 5: click (p.layoutSettings.copyNotesButton); break;
                // Both files come from writePresets() and differ in their layout, so a load can
                // change the notes under pads that are held.
                case 6: loadPreset ((chance (50) ? presetA : presetB).getFile()); break;
                case 7: click (p.topBar.allNotesOffButton); break;
                case 8: choose (p.expressionSettings.thinBox, between (1, 7)); break;
                case 9: choose (p.expressionSettings.hiresBox, between (1, 2)); break;
                case 10: choose (p.expressionSettings.exprOutBox, between (1, 2)); break;
                case 11:
                    choose (p.topBar.polyMonoBox, between (1, 3));
                    // Notes started in poly may go on sounding after a change to a mono mode, so
                    // the limit of one note is put off until the new mode has started a note
                    // itself.
                    monoStarted = false;
                    break;
                case 12: choose (p.expressionSettings.expressionModeBox, between (1, (int) Settings::expressionModes.size())); break;
                case 13: choose (p.topBar.channelBox, between (1, 16)); break;
                case 14: choose (p.expressionSettings.numMultiChannelsBox, between (2, 16)); break;
                case 15:
                    disconnectAndConnect();
                    // Expected even with pads held: the exit has to silence them, and no report is
                    // read before this check.
                    expectSilenceAndRest ("after a disconnection");
                    break;
                case 16: choose (p.expressionSettings.mpeMembersBox, between (1, 15)); break;
                case 17: choose (p.expressionSettings.mpeBendRangeBox, between (1, 97)); break;
                case 18: click (p.expressionSettings.mpeConfigButton); break;
                default:
                    loseAndReconnect();
                    expectSilenceAndRest ("after a lost controller");
                    break;
            }
        }

        // Stores the same panel settings with two layouts, before the test chooses the modes of
        // its case. A failed ASSERT leaves only this function, but the loop of steps sees the
        // failure and does not start.
        void writePresets()
        {
            for (auto* preset : { &presetA, &presetB })
            {
                model().isoLayout.upLeft = between (-12, 12);
                model().isoLayout.fillIsoNoteMap();
                ASSERT_TRUE (model().writePresetFile (preset->getFile()));
            }
        }

        // Called after each step, whatever it did, with the number of the step in every message so
        // that a failure can be found in the sequence.
        void expectInvariants (int step)
        {
            const auto when = "step " + std::to_string (step);
            const int sounding = synth->soundingCount();

            if (padsDown() == 0)
                expectSilenceAndRest (when + ", every pad up");

            // Each sounding note needs a finger. Fewer notes than fingers is allowed, as in a mono
            // mode or when a note loses its channel to another.
            EXPECT_LE (sounding, padsDown()) << when;

            // In a mono mode one note sounds, once the mode has started one of its own.
            const bool mono = model().polyMono.load() != Settings::PolyMono::polyphonic;
            // A note on counted since the step began shows that the mono mode has taken over. From
            // then on this stays true until the poly/mono box is used again.
            monoStarted = monoStarted || (mono && synth->noteOnCount() > noteOnsBefore);

            if (mono && monoStarted)
            {
                EXPECT_LE (sounding, 1) << when;
            }

            const auto heldPads = engine().heldPads();
            // A sorted set keeps one of each value, so its size matches the engine's list only
            // when no pad is listed twice: 3, 5, 3 would give 2 against 3.
            juce::SortedSet<int> held;

            for (int pad : heldPads)
                held.add (pad);

            EXPECT_EQ (held.size(), heldPads.size()) << when;
        }

        std::mt19937 random;
        // As a member of the derived class it is destroyed before the destructor of PlayedPanel
        // closes the panel, so it judges the play and not the closing.
        MpeReceiver mpeSynth { instrument->midiIO };
        juce::TemporaryFile presetA { ".manta" };
        juce::TemporaryFile presetB { ".manta" };
        bool monoStarted = false;
        int noteOnsBefore = 0;
    };

    TEST_P (RandomPlayTest, EveryNoteStopsAndEveryControllerComesBackToRest)
    {
        const auto& c = GetParam();
        // Each case has its own fixed seed: poly/mono 2, fast velocity and expression mode 3 give
        // 1000 + 200 + 10 + 3 = 1213. A failing case can therefore be run again with the same
        // sequence.
        random.seed ((unsigned) (1000 + c.polyMono * 100 + c.fastVelocity * 10 + c.expressionMode));
        writePresets();
        choose (panel->topBar.polyMonoBox, c.polyMono);
        choose (panel->expressionSettings.expressionModeBox, c.expressionMode);
        choose (panel->expressionSettings.ccToUseBox, chance (50) ? 5 : 8); // controller 7, or channel pressure

        if (c.fastVelocity != model().fastVelocity)
            click (panel->topBar.fastVelButton);

        // Stops at the first step that fails, a failure inside the helpers included, since the
        // steps after it would only report the same stuck note again.
        for (int step = 0; step < steps && ! HasFailure(); ++step)
        {
            // Taken before the action, so that expectInvariants() can tell whether this step
            // started a note.
            noteOnsBefore = synth->noteOnCount();

            if (chance (80))
                touch();
            else
                doSomethingElse();

            expectInvariants (step);
        }

        // The loop may end with fingers down. One report with every pad at 0 lifts them all, and
        // the silence has to follow from that single pass.
        pads.fill (0);
        send();
        expectSilenceAndRest ("once every pad is up");
        EXPECT_EQ (mpeSynth.soundingMemberNotes(), 0);
        // Compared with an empty list rather than by its size, so that a failure prints the
        // violations themselves.
        EXPECT_EQ (mpeSynth.violations(), std::vector<std::string>());
    }

    // Three poly/mono settings times two velocity modes make six cases for each expression mode. A
    // mode added to Settings::expressionModes is covered without a change here.
    std::vector<PlayCase> everyModeCombination()
    {
        std::vector<PlayCase> cases;

        for (int polyMono = 1; polyMono <= 3; ++polyMono)
            for (bool fastVelocity : { true, false })
                for (int expressionMode = 1; expressionMode <= (int) Settings::expressionModes.size(); ++expressionMode)
                    cases.push_back ({ polyMono, fastVelocity, expressionMode });

        return cases;
    }

    // The names have to be unique and made of letters, digits and underscores, as GoogleTest
    // demands. The case 2, true, 3 becomes PolyMono2FastExpression3, so a failing case can be
    // picked out by its name.
    INSTANTIATE_TEST_SUITE_P (EveryMode, RandomPlayTest, ::testing::ValuesIn (everyModeCombination()), [] (const auto& mode) {
        const auto& c = mode.param;
        return "PolyMono" + std::to_string (c.polyMono) + (c.fastVelocity ? "Fast" : "Manta") + "Expression" + std::to_string (c.expressionMode);
    });
}

} // namespace padloom
