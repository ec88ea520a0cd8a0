#include "PanelTestSupport.h"
#include "support/EqualSteps.h"

namespace padloom
{

// The tuning box loads Scala files through the dialog, says in the status line why one was not
// loaded, and the isomorphic editor follows the tuning: its interval lists, its named layouts and
// the pads' names.
namespace
{
    class PanelTuningTest : public PanelFixture
    {
    protected:
        PanelTuningTest()
        {
            build (Bus::empty);
            asker = fakeFileAsker();
        }

        juce::File write (const juce::String& name, const juce::String& text)
        {
            const auto file = folder.getChildFile (name);
            EXPECT_TRUE (file.replaceWithText (text));
            return file;
        }

        // Picks a file item of the tuning box and answers the dialog with file.
        void load (TuningControls::TuningChoice choice, const juce::File& file)
        {
            choose (panel->layoutSettings.tuningControls.tuningBox, choice);
            ASSERT_EQ (asker->question, FakeFileAsker::Question::open);
            EXPECT_FALSE (panel->isEnabled());
            asker->answer (file);
            EXPECT_TRUE (panel->isEnabled());
        }

        const juce::File folder = scratchFolder ("padloom-tunings");
        FakeFileAsker* asker = nullptr;
    };

    TEST_F (PanelTuningTest, AScaleLoadsAndTheIsomorphicEditorCountsItsSteps)
    {
        auto& tuningBox = panel->layoutSettings.tuningControls.tuningBox;
        auto& iso = panel->editorArea.isoLayoutEditor;
        EXPECT_EQ (tuningBox.getText(), "12-tone equal");
        EXPECT_FALSE (tuningBox.isItemEnabled (TuningControls::keyboardMapChoice));
        EXPECT_EQ (iso.maxInterval(), 12);

        load (TuningControls::scaleChoice, write ("31-edo.scl", equalStepsScale (31)));
        EXPECT_EQ (asker->patterns, "*.scl");
        EXPECT_EQ (model().tuning.stepsPerPeriod(), 31);
        EXPECT_EQ (tuningBox.getText(), "31-edo.scl");
        EXPECT_TRUE (tuningBox.isItemEnabled (TuningControls::keyboardMapChoice));
        EXPECT_FALSE (panel->layoutSettings.tuningControls.scaleBox.isEnabled());
        EXPECT_EQ (panel->layoutSettings.tuningControls.rootBox.getNumItems(), 31);

        // The editor follows through its layout's change message.
        ASSERT_TRUE (pumpUntil ([&] { return iso.maxInterval() == 31; }));
        EXPECT_EQ (iso.upLeftBox.getNumItems(), 63);

        // Bosanquet-Wilson in 31 steps: the chromatic semitone (2) up-left, the diatonic (3) up-right.
        choose (iso.namedLayoutBox, 4);
        EXPECT_EQ (iso.namedLayoutBox.getText(), "Bosanquet-Wilson");
        EXPECT_EQ (model().isoLayout.upLeft, -2);
        EXPECT_EQ (model().isoLayout.upRight, 3);
        EXPECT_EQ (iso.upLeftBox.getText(), "-2");
        EXPECT_EQ (model().isoLayout.isoNote[1], 30 + 5);

        // An interval of no named layout leaves the box without a name.
        choose (iso.upRightBox, iso.maxInterval() + 1 - 4);
        EXPECT_EQ (iso.namedLayoutBox.getSelectedId(), 0);

        load (TuningControls::keyboardMapChoice, write ("a432.kbm", "0\n0\n127\n60\n69\n432.0\n0\n"));
        EXPECT_EQ (asker->patterns, "*.kbm");
        EXPECT_NEAR (model().tuning.frequency (69), 432.0, 1e-9);

        choose (tuningBox, TuningControls::standardChoice);
        EXPECT_TRUE (model().tuning.isStandard());
        EXPECT_EQ (tuningBox.getText(), "12-tone equal");
        ASSERT_TRUE (pumpUntil ([&] { return iso.maxInterval() == 12; }));
    }

    TEST_F (PanelTuningTest, AFileThatCannotBeLoadedChangesNothingAndSaysWhy)
    {
        load (TuningControls::scaleChoice, write ("19.scl", equalStepsScale (19)));
        load (TuningControls::scaleChoice, write ("broken.scl", "! broken\n2 steps\n2\n100.0\n"));

        EXPECT_EQ (panel->statusLabel.getText(), "broken.scl: line 4: 2 pitches announced, 1 given; the tuning stays as it was");
        EXPECT_EQ (model().tuning.stepsPerPeriod(), 19);
        EXPECT_EQ (panel->layoutSettings.tuningControls.tuningBox.getText(), "19.scl");

        load (TuningControls::keyboardMapChoice, write ("unmapped.kbm", "1\n0\n127\n60\n60\n261.6\n19\nx\n"));
        EXPECT_EQ (panel->statusLabel.getText(), "unmapped.kbm: the reference note 60 is not mapped; the tuning stays as it was");

        // A cancelled dialog changes nothing either.
        const auto before = panel->statusLabel.getText();
        load (TuningControls::scaleChoice, juce::File());
        EXPECT_EQ (model().tuning.stepsPerPeriod(), 19);
        EXPECT_EQ (panel->statusLabel.getText(), before);
    }

    // By scale, from the panel: C major lights C red and D yellow, C# dark; A as the root moves red.
    TEST_F (PanelTuningTest, TheScaleAndItsRootLightThePadsByScale)
    {
        auto& iso = model().isoLayout;
        iso.isoNote.set (0, 60);
        iso.isoNote.set (1, 61);
        iso.isoNote.set (2, 62);
        iso.isoNote.set (3, 69);
        choose (panel->editorArea.isoLayoutEditor.settingModeBox, (int) LedSettingMode::byScale);

        const auto codes = [&iso] { return std::vector<int> { iso.resolvedLeds[0], iso.resolvedLeds[1], iso.resolvedLeds[2], iso.resolvedLeds[3] }; };
        EXPECT_EQ (codes(), std::vector<int> ({ 2, 0, 1, 1 }));

        choose (panel->layoutSettings.tuningControls.rootBox, 10); // A
        EXPECT_EQ (panel->layoutSettings.tuningControls.rootBox.getText(), "A");
        EXPECT_EQ (codes(), std::vector<int> ({ 0, 1, 1, 2 })); // A major: C out, C# and D in

        choose (panel->layoutSettings.tuningControls.scaleBox, 2); // A natural minor: C in
        EXPECT_EQ (codes(), std::vector<int> ({ 1, 0, 1, 2 }));
    }
}

} // namespace padloom
