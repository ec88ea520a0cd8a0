/*
 * Checks that reading a preset brings the panel, the model and the status line into agreement.
 * Most tests write a preset from a separate settings object into a temporary folder, load it
 * through the instrument, hand the result to the panel and then read the controls. Where the
 * previous state could hide a mistake, the panel is first moved away from the expected values. The
 * remaining tests feed in damaged or foreign files and save results, and check which message the
 * status line ends up with.
 */
#include <functional>
#include <ostream>
#include <tuple>
#include <vector>

#include "PanelTestSupport.h"
#include "support/EverySavedSetting.h"

namespace padloom
{

// The panel after a preset was read: every control shows the loaded model, and the status line
// says what became of the load or of a save.
namespace
{
    using Outcome = PresetLoadResult::Outcome;

    class PanelPresetTest : public PanelFixture
    {
    protected:
        PanelPresetTest()
        {
            // The folder member is already initialised when the constructor body runs, so its path
            // can be used here. The directory has to exist before a test writes into it.
            folder.createDirectory();
            build (Bus::empty);
        }

        // Runs before the base fixture is destroyed, so the panel still exists while its preset
        // files are removed.
        ~PanelPresetTest() override { folder.deleteRecursively(); }

        // A preset written by another model, set up by the test.
        juce::File savedPreset (const std::function<void (Settings&)>& setUp)
        {
            // Starts from initial values, so a preset differs from them only in what setUp
            // changes.
            Settings source;
            setUp (source);
            // The name is fixed, so a File kept from an earlier call refers to the newest preset.
            // Load one before writing the next.
            const auto file = folder.getChildFile ("preset.manta");
            // A fatal ASSERT would not compile here, because GoogleTest allows it only in
            // functions that return void.
            EXPECT_TRUE (source.writePresetFile (file));
            return file;
        }

        // The load result goes straight to the panel within the same call, so a test can check the
        // controls on the next line without waiting.
        void load (const juce::File& file) { panel->presetLoaded (instrument->loadPreset (file)); }

        // A folder of its own: ctest runs tests in parallel processes.
        const juce::File folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("padloom-panel-presets-" + juce::Uuid().toString());
    };

    TEST_F (PanelPresetTest, EveryControlShowsTheLoadedSettings)
    {
        // These two choices are made before the load so that the checks further down can tell a
        // kept value from one the load has overwritten.
        choose (panel->expressionSettings.expChanBox, 5);
        choose (panel->topBar.polyMonoBox, 2);

        load (savedPreset (changeEverySavedSetting));

        EXPECT_EQ (panel->topBar.fastVelButton.getButtonText(), "Manta Vel Mode");
        EXPECT_FALSE (model().fastVelocity.load());
        EXPECT_TRUE (panel->topBar.fastVelButton.getToggleState()); // light blue, as after the click that chose it
        EXPECT_EQ (panel->topBar.channelBox.getSelectedId(), 7);
        EXPECT_EQ (panel->topBar.pollIntervalBox.getSelectedId(), 3);
        EXPECT_EQ (panel->expressionSettings.thinBox.getText(), "0.2");
        EXPECT_EQ (panel->expressionSettings.numMultiChannelsBox.getSelectedId(), 5);
        EXPECT_EQ (panel->expressionSettings.expressionModeBox.getSelectedId(), 3);
        EXPECT_EQ (panel->expressionSettings.ccToUseBox.getText(), "Pad CC7 Vol");
        EXPECT_EQ (panel->expressionSettings.hiresBox.getSelectedId(), 2);
        EXPECT_EQ (panel->expressionSettings.exprOutBox.getSelectedId(), 2);
        EXPECT_TRUE (instrument->midiIO.useExpOut.load());
        EXPECT_EQ (panel->expressionSettings.slider1Box.getSelectedId(), 7);
        EXPECT_EQ (panel->expressionSettings.slider0Box.getSelectedId(), 6);

        // Not part of a preset.
        EXPECT_EQ (panel->expressionSettings.expChanBox.getSelectedId(), 5);
        EXPECT_EQ (panel->topBar.polyMonoBox.getSelectedId(), 2);

        // The layout editors' own boxes follow their loaded settings.
        EXPECT_EQ (panel->editorArea.freeLayoutEditor.settingModeBox.getSelectedId(), 2);
        EXPECT_EQ (panel->editorArea.freeLayoutEditor.ledModeBox.getSelectedId(), 2);
        EXPECT_EQ (panel->editorArea.isoLayoutEditor.settingModeBox.getSelectedId(), 3);
        EXPECT_EQ (panel->editorArea.isoLayoutEditor.ledModeBox.getSelectedId(), 3);
        // In the preset's 19 steps the interval lists run from 19 down to -19.
        EXPECT_EQ (panel->editorArea.isoLayoutEditor.maxInterval(), 19);
        EXPECT_EQ (panel->editorArea.isoLayoutEditor.upLeftBox.getText(), "-3");
        EXPECT_EQ (panel->editorArea.isoLayoutEditor.upRightBox.getText(), "12");
        EXPECT_EQ (panel->layoutSettings.tuningControls.tuningBox.getText(), "nineteen.scl");
        EXPECT_EQ (panel->layoutSettings.tuningControls.scaleBox.getSelectedId(), 12);
        // The box is disabled but still has item 12 selected: the loaded scale stays visible while
        // it cannot be changed.
        EXPECT_FALSE (panel->layoutSettings.tuningControls.scaleBox.isEnabled());
        EXPECT_EQ (panel->layoutSettings.tuningControls.rootBox.getText(), "9");

        // The loaded edit mode is shown, and its layout is the active one.
        EXPECT_TRUE (panel->editorArea.freeLayoutButton.getToggleState());
        EXPECT_FALSE (panel->editorArea.lineGraphButton.getToggleState());
        EXPECT_TRUE (isShown (panel->editorArea.freeLayoutEditor));
        EXPECT_FALSE (isShown (panel->editorArea.lineCurveEditor));
        EXPECT_TRUE (model().freeLayoutActive());
        // A load that reset no values leaves the shown editor's mouse hint in the status line and
        // no message about the load.
        EXPECT_EQ (panel->statusLabel.getText(), "left click for leds, right click for semis, middle or shift click for 8ves");
    }

    // Which expression controls are enabled follows the settings by one rule, whether the user
    // chose them or a preset brought them, and whatever the panel showed before.
    struct Enabled
    {
        // The order matters: the case table fills these by position, and since all are bool, two
        // swapped flags would still compile. The mpe flag stands for three controls, which the
        // test requires to agree.
        bool numMultiChannels, ccToUse, hires, expressionOnExpPort, expressionChannel, mpe;

        // EXPECT_EQ needs this operator. A new flag must be added to both tie lists here and to
        // the printing below, or a difference in it goes unnoticed.
        bool operator== (const Enabled& other) const
        {
            return std::tie (numMultiChannels, ccToUse, hires, expressionOnExpPort, expressionChannel, mpe)
                   == std::tie (other.numMultiChannels, other.ccToUse, other.hires, other.expressionOnExpPort, other.expressionChannel, other.mpe);
        }
    };

    // Lets GoogleTest print the flags by name when a comparison fails; without it the message
    // would show raw bytes. Each flag prints as 0 or 1.
    std::ostream& operator<< (std::ostream& out, const Enabled& e)
    {
        return out << "multi " << e.numMultiChannels << ", cc " << e.ccToUse << ", hires " << e.hires << ", routing " << e.expressionOnExpPort
                   << ", exp channel " << e.expressionChannel << ", mpe " << e.mpe;
    }

    TEST_F (PanelPresetTest, EnabledStatesFollowTheSettingsWhereverTheyCameFrom)
    {
        using Mode = Settings::ExpressionMode;
        struct Case
        {
            // The mode and its item describe the same choice twice: the value held by the model
            // and the id of its entry in the box.
            Mode mode;
            int modeItem;
            int ccItem;
            Enabled expected;
        };
        constexpr int aftertouchItem = 1, oneControllerItem = 2, perNoteItem = 3, offItem = 4, mpeItem = 5;
        constexpr int channelPressureItem = 8, cc7Item = 5;
        // The flags depend on the mode and, for hires, also on the controller: the two
        // oneController rows differ only there, true for item 5 and false for item 8. The first
        // row must stay poly aftertouch, because the check of the initial state at the end reuses
        // it.
        const Case cases[] = {
            { Mode::polyAftertouch, aftertouchItem, cc7Item, { false, false, false, false, false, false } },
            { Mode::oneController, oneControllerItem, cc7Item, { false, true, true, true, true, false } },
            { Mode::oneController, oneControllerItem, channelPressureItem, { false, true, false, true, true, false } }, // no 14-bit pressure
            { Mode::controllerPerNote, perNoteItem, cc7Item, { true, true, true, false, false, false } },
            { Mode::controllerPerNote, perNoteItem, channelPressureItem, { true, true, false, false, false, false } },
            { Mode::expressionOff, offItem, cc7Item, { false, false, false, false, false, false } },
            { Mode::mpe, mpeItem, cc7Item, { false, false, false, false, false, true } }, // channel pressure on the main port alone
        };

        // Reads the controls at the moment of the call, through this, so it stays usable after
        // build is called again. Its own two checks run with each call and tie the bend range box
        // and the config button to the members box.
        const auto shown = [this] {
            const bool mpe = panel->expressionSettings.mpeMembersBox.isEnabled();
            EXPECT_EQ (panel->expressionSettings.mpeBendRangeBox.isEnabled(), mpe);
            EXPECT_EQ (panel->expressionSettings.mpeConfigButton.isEnabled(), mpe);
            return Enabled { panel->expressionSettings.numMultiChannelsBox.isEnabled(),
                             panel->expressionSettings.ccToUseBox.isEnabled(),
                             panel->expressionSettings.hiresBox.isEnabled(),
                             panel->expressionSettings.exprOutBox.isEnabled(),
                             panel->expressionSettings.expChanBox.isEnabled(),
                             mpe };
        };

        for (const auto& c : cases)
        {
            SCOPED_TRACE ("mode item " + juce::String (c.modeItem) + ", cc item " + juce::String (c.ccItem));

            // Chosen: the controller first, while its box is open, then the mode.
            build (Bus::empty);
            choose (panel->expressionSettings.expressionModeBox, oneControllerItem);
            choose (panel->expressionSettings.ccToUseBox, c.ccItem);
            choose (panel->expressionSettings.expressionModeBox, c.modeItem);
            EXPECT_EQ (model().expressionMode.load(), c.mode);
            EXPECT_EQ (shown(), c.expected) << "chosen";

            // Loaded into a panel that showed the opposite of each state before.
            build (Bus::empty);
            // Per-note mode is the starting point unless it is the case under test. For
            // oneController with item 5, the panel first stands at per-note with item 8, where
            // hires is disabled, so the load itself has to enable it.
            choose (panel->expressionSettings.expressionModeBox, c.modeItem == perNoteItem ? oneControllerItem : perNoteItem);
            choose (panel->expressionSettings.ccToUseBox, c.ccItem == cc7Item ? channelPressureItem : cc7Item);
            // Item ids start at 1 and the array at 0, so item 5 reads index 4.
            const int padController = Settings::padControllers[(size_t) c.ccItem - 1];
            load (savedPreset ([&c, padController] (Settings& m) {
                m.expressionMode = c.mode;
                m.ccToUse = padController;
                // Set in all cases, so a disabled hires box must result from the mode or the
                // controller and not from the setting being off.
                m.highResolutionController = true;
            }));
            EXPECT_EQ (panel->expressionSettings.expressionModeBox.getSelectedId(), c.modeItem);
            EXPECT_EQ (shown(), c.expected) << "loaded";
        }

        // At start the settings are the initial ones: poly aftertouch.
        build (Bus::empty);
        EXPECT_EQ (shown(), cases[0].expected) << "at start";
    }

    // A "CC one channel" preset with 14-bit controllers: the box that shows it can turn it off.
    TEST_F (PanelPresetTest, ALoadedHiResSettingCanBeTurnedOffAtOnce)
    {
        load (savedPreset ([] (Settings& m) {
            m.expressionMode = Settings::ExpressionMode::oneController;
            m.ccToUse = 7;
            m.highResolutionController = true;
        }));
        // Both checks are fatal because the choice below proves something only if the box already
        // shows the 14-bit item and is open to the user.
        ASSERT_EQ (panel->expressionSettings.hiresBox.getText(), "14bit CC");
        ASSERT_TRUE (panel->expressionSettings.hiresBox.isEnabled());

        choose (panel->expressionSettings.hiresBox, 1);

        EXPECT_FALSE (model().highResolutionController.load());
    }

    TEST_F (PanelPresetTest, TheVelocityButtonIsOnExactlyInTheTwoReadingMode)
    {
        // The values alternate so that a load has to move the setting in both directions. After
        // the click the button is compared with the model and not with a fixed value, so the two
        // must agree whatever the click selected.
        for (bool fastVelocity : { false, true, false })
        {
            load (savedPreset ([fastVelocity] (Settings& m) { m.fastVelocity = fastVelocity; }));
            EXPECT_EQ (panel->topBar.fastVelButton.getToggleState(), ! fastVelocity) << "loaded " << fastVelocity;

            click (panel->topBar.fastVelButton);
            EXPECT_EQ (panel->topBar.fastVelButton.getToggleState(), ! model().fastVelocity.load()) << "clicked from " << fastVelocity;
        }
    }

    TEST_F (PanelPresetTest, ThinningStepsShowTheirItems)
    {
        // Whole numbers appear without decimals, 4.0 as "4". Zero follows 8, so a box that failed
        // to update would still read "8" and be caught.
        const std::vector<std::pair<float, const char*>> steps { { 0.2f, "0.2" }, { 4.0f, "4" }, { 8.0f, "8" }, { 0.0f, "0" } };

        for (const auto& [thin, text] : steps)
        {
            // The init capture makes an ordinary copy, since a structured binding cannot be
            // captured directly before C++20.
            load (savedPreset ([thin = thin] (Settings& m) { m.thin = thin; }));
            EXPECT_EQ (panel->expressionSettings.thinBox.getText(), text);
        }
    }

    TEST_F (PanelPresetTest, LoadingTheSamePresetTwiceGivesTheSameState)
    {
        const auto preset = savedPreset (changeEverySavedSetting);

        load (preset);
        // isEquivalentTo below compares properties and children in depth; the equality operator
        // would only ask whether both trees share the same underlying object.
        const auto once = model().buildDataTree();
        const auto text = panel->topBar.fastVelButton.getButtonText();

        load (preset);

        EXPECT_TRUE (model().buildDataTree().isEquivalentTo (once));
        // A load that flipped the button instead of setting it could look right once and wrong the
        // second time.
        EXPECT_EQ (panel->topBar.fastVelButton.getButtonText(), text);
        EXPECT_FALSE (model().fastVelocity.load());
    }

    TEST_F (PanelPresetTest, ShowingTheLoadedCurveMakesItActive)
    {
        load (savedPreset ([] (Settings& m) {
            m.editMode = Settings::EditMode::lineGraphEditor;
            auto nodes = m.lineCurve.nodeArray();
            // The node sits exactly on position 210, so the table entry with that index should
            // equal the node's height, 0.5, within the tolerance. The change takes effect only
            // through setNodes.
            nodes[1] = { 210.0f, 0.5f };
            m.lineCurve.setNodes (2, nodes);
        }));

        // The active curve is a pointer, so this compares addresses: it must be the table of the
        // panel's own model.
        EXPECT_EQ (model().activeCurve.load(), &model().lineCurve.table());
        EXPECT_NEAR (model().lineCurve.table()[210], 0.5f, 1e-4f);

        // Loaded into the same panel, so the pointer has to leave the line curve's table and move
        // to the mapper's.
        load (savedPreset ([] (Settings& m) { m.editMode = Settings::EditMode::dragMapperEditor; }));

        EXPECT_EQ (model().activeCurve.load(), &model().mapperCurve.table());
        EXPECT_TRUE (panel->editorArea.dragMapperButton.getToggleState());
    }

    //==============================================================================================
    TEST_F (PanelPresetTest, TheStatusLineCountsTheResetValuesAfterTheEditorIsShown)
    {
        const auto preset = savedPreset ([] (Settings& m) { m.editMode = Settings::EditMode::isoLayoutEditor; });
        // The replacements depend on the exact text of the initial values, channel 1 and slider0CC
        // 2. If either initial value changed, its replacement would match nothing and the count of
        // 2 below would fail.
        auto text = preset.loadFileAsString().replace ("channel=\"1\"", "channel=\"40\"").replace ("slider0CC=\"2\"", "slider0CC=\"9\"");
        preset.replaceWithText (text);

        load (preset);

        EXPECT_TRUE (isShown (panel->editorArea.isoLayoutEditor));
        // Showing an editor puts its own hint in the status line, so the count survives only if it
        // is written afterwards.
        EXPECT_EQ (panel->statusLabel.getText(), "Preset loaded; 2 values were out of range and reset to the default");
        EXPECT_EQ (panel->topBar.channelBox.getSelectedId(), 1);
        EXPECT_EQ (panel->expressionSettings.slider0Box.getSelectedId(), 2);
    }

    TEST_F (PanelPresetTest, AFileThatIsNoPresetChangesNothingAndSaysSo)
    {
        // Well-formed XML with 101 levels, the root and 100 nested elements, against a limit of
        // 64. Channel 9 on the root would reveal a partial load.
        const auto deep = "<dataTree channel=\"9\">" + juce::String::repeatedString ("<a>", 100) + juce::String::repeatedString ("</a>", 100) + "</dataTree>";

        const std::vector<std::tuple<const char*, juce::String, const char*>> cases {
            { "notes.manta", "<notes/>", "notes.manta is not a Padloom preset; nothing was loaded" },
            { "deep.manta", deep, "deep.manta: not a Padloom preset: elements nested deeper than 64 levels; nothing was loaded" },
        };

        // Channel 4 differs from both the initial 1 and the 9 in the deep file, so a reset and a
        // partial load would each be noticed.
        choose (panel->topBar.channelBox, 4);

        for (const auto& [name, text, told] : cases)
        {
            SCOPED_TRACE (name);
            const auto notPreset = folder.getChildFile (name);
            notPreset.replaceWithText (text);

            load (notPreset);

            EXPECT_EQ (model().channel.load(), 4);
            EXPECT_EQ (panel->topBar.channelBox.getSelectedId(), 4);
            EXPECT_EQ (panel->statusLabel.getText(), told);
        }
    }

    TEST_F (PanelPresetTest, AFailedSaveIsReportedAndAGoodOneIsNot)
    {
        // The parent of this path is a regular file, written on the next line, so nothing can be
        // created beneath it and the write has to fail.
        const auto target = folder.getChildFile ("plain.txt").getChildFile ("preset.manta");
        folder.getChildFile ("plain.txt").replaceWithText ("x");
        const bool written = model().writePresetFile (target);
        ASSERT_FALSE (written);

        // The panel gets a hand-made result, because the write above went directly to the model
        // and told the panel nothing.
        panel->presetSaved ({ PresetSaveResult::Outcome::failed, target });
        EXPECT_EQ (panel->statusLabel.getText(), "Could not save the preset to " + target.getFullPathName());

        // Replaces the failure message with the editor's hint, so the check at the end can show
        // that neither a successful save nor a default-constructed result touches the status line.
        panel->editorArea.showEditor();
        panel->presetSaved ({ PresetSaveResult::Outcome::saved, folder.getChildFile ("good.manta") });
        panel->presetSaved ({});
        EXPECT_EQ (panel->statusLabel.getText(), "double click to add or remove points");
    }
}

} // namespace padloom
