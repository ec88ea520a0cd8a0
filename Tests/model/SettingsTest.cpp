#include <vector>

#include <gtest/gtest.h>

#include "model/Settings.h"
#include "support/EqualSteps.h"

namespace padloom
{

namespace
{
    class SettingsTest : public ::testing::Test
    {
    protected:
        Settings data;
    };

    TEST_F (SettingsTest, NewModelHoldsTheDefaultSettings)
    {
        EXPECT_EQ (data.editMode, Settings::EditMode::lineGraphEditor);
        EXPECT_EQ (data.channel.load(), 1);
        EXPECT_EQ (data.expressionChannel, 1);
        EXPECT_EQ (data.polyMono.load(), Settings::PolyMono::polyphonic);
        EXPECT_EQ (data.thin.load(), 1.0f);
        EXPECT_EQ (data.pollInterval.load(), 1);
        EXPECT_TRUE (data.fastVelocity.load());
        EXPECT_EQ (data.slider0CC.load(), 2);
        EXPECT_EQ (data.slider1CC.load(), 5);
        EXPECT_EQ (data.numMultiChannels.load(), 8);
        EXPECT_EQ (data.expressionMode.load(), Settings::ExpressionMode::polyAftertouch);
        EXPECT_EQ (data.ccToUse.load(), -1);
        EXPECT_FALSE (data.highResolutionController.load());
        EXPECT_FALSE (data.freeLayoutActive());
        EXPECT_FALSE (data.expressionOnExpPort); // as the MIDI ports and the panel's routing box start
    }

    TEST_F (SettingsTest, NewModelMakesTheIsomorphicLayoutAndTheLineGraphActive)
    {
        EXPECT_EQ (&data.activeLayout(), &data.isoLayout);
        EXPECT_EQ (data.activeCurve.load(), &data.lineCurve.table());

        for (int pad = 0; pad < 8; ++pad)
            EXPECT_EQ (data.activeNote (pad), 30 + 2 * pad);

        EXPECT_NEAR (data.activeLevel (105), 0.5f, 1.0e-5f);
        EXPECT_EQ (data.activeLedMode(), LedDisplayMode::redAndYellow);
        EXPECT_EQ (&data.activeResolvedLeds(), &data.isoLayout.resolvedLeds);
    }

    // Both layouts post their LED requests into the model's one mailbox.
    TEST_F (SettingsTest, BothLayoutsPostIntoTheModelsMailbox)
    {
        int posted = 0;
        data.ledRefreshPosted = [&posted] { ++posted; };

        for (NoteLayout* layout : { (NoteLayout*) &data.isoLayout, (NoteLayout*) &data.freeLayout })
        {
            data.ledRefreshRequest = Settings::noRefresh;
            layout->postLedRefresh (7);
            EXPECT_EQ (data.ledRefreshRequest.load(), 7);
        }

        EXPECT_EQ (posted, 2);
    }

    TEST_F (SettingsTest, NewModelHoldsAPendingFullRefreshOfTheResolvedIsomorphicLeds)
    {
        EXPECT_EQ (data.ledRefreshRequest.load(), 50);
        EXPECT_EQ (data.isoLayout.resolvedLeds[3], 2); // note 36, C
        EXPECT_EQ (data.isoLayout.resolvedLeds[9], 1); // note 39, Eb
        EXPECT_EQ (data.isoLayout.resolvedLeds[0], 0); // note 30, F#

        for (int pad = 0; pad < 50; ++pad)
            EXPECT_EQ (data.freeLayout.resolvedLeds[pad], 0) << pad; // not refreshed yet
    }

    TEST_F (SettingsTest, TheEngineReadsTheActiveLayoutAndCurve)
    {
        data.ledRefreshRequest = Settings::noRefresh;
        data.activateLayout (data.freeLayout);
        data.activeCurve = &data.mapperCurve.table();
        data.freeLayout.ledDisplayMode = LedDisplayMode::yellowOnTouchOnly;

        EXPECT_TRUE (data.freeLayoutActive());
        EXPECT_EQ (data.activeNote (0), 42);
        EXPECT_EQ (data.activeNote (47), 71);
        EXPECT_EQ (data.activeLedMode(), LedDisplayMode::yellowOnTouchOnly);
        EXPECT_EQ (&data.activeResolvedLeds(), &data.freeLayout.resolvedLeds);
        EXPECT_EQ (data.activeLevel (105), 0.5f);
        EXPECT_EQ (data.activeLevel (210), 127.0f / 128.0f);

        // Made active, the free layout was resolved and the engine asked to show it.
        EXPECT_EQ (data.freeLayout.resolvedLeds[3], 2); // 48, a C
        EXPECT_EQ (data.ledRefreshRequest.load(), Settings::refreshAllPads);

        data.activateLayout (data.isoLayout);
        EXPECT_FALSE (data.freeLayoutActive());
        EXPECT_EQ (data.activeNote (0), 30);
    }

    TEST_F (SettingsTest, TransposeWrapsByTenOctavesWithOneCorrectionPerCall)
    {
        struct Case
        {
            int entry, step, expected;
        };
        const std::vector<Case> cases {
            { 127, 1, 8 },   { 0, -1, 119 },  { 120, 12, 12 }, { 5, -12, 113 },   { 64, 1, 65 },
            { 127, 0, 127 }, { 250, 1, 131 }, { 131, 1, 12 },  { -150, -1, -31 }, { -31, 1, 90 },
        };

        for (const auto& c : cases)
        {
            data.isoLayout.isoNote.set (20, c.entry);
            data.transpose (c.step);
            EXPECT_EQ (data.isoLayout.isoNote[20], c.expected) << c.entry << " by " << c.step;
        }
    }

    // In 19 steps a period is 19 notes and the wrap six periods, 114 notes, so the degree stays.
    TEST_F (SettingsTest, TransposeMovesByStepsOfTheTuningAndWrapsByWholePeriods)
    {
        juce::String error;
        data.setTuning (*Tuning::fromFiles ({ "19.scl", equalStepsScale (19), {}, {} }, error));

        struct Case
        {
            int entry, periods, steps, expected;
        };
        const std::vector<Case> cases { { 60, 1, 0, 79 }, { 60, -1, 0, 41 }, { 120, 1, 0, 25 }, { 10, -1, 0, 105 }, { 127, 0, 1, 14 } };

        for (const auto& c : cases)
        {
            data.isoLayout.isoNote.set (20, c.entry);
            data.transposePeriods (c.periods);
            data.transpose (c.steps);
            EXPECT_EQ (data.isoLayout.isoNote[20], c.expected) << c.entry;
        }
    }

    // By scale: the root red, the rest of the scale yellow, the other notes dark; a Scala tuning's
    // own degrees are its scale, whatever scale is chosen.
    TEST_F (SettingsTest, ByScaleLightsTheRootRedAndTheScaleYellow)
    {
        const auto colours = [this] (std::initializer_list<int> notes) {
            std::vector<int> codes;

            for (int note : notes)
                codes.push_back (data.scaleColours[note]);

            return codes;
        };

        EXPECT_EQ (colours ({ 60, 61, 62, 64, 65, 71, 72, 0, 127 }), std::vector<int> ({ 2, 0, 1, 1, 1, 1, 2, 2, 1 })); // C major

        data.setScale (10, 9); // A minor pentatonic: A C D E G
        EXPECT_EQ (colours ({ 57, 60, 62, 64, 67, 69, 59, 65 }), std::vector<int> ({ 2, 1, 1, 1, 1, 2, 0, 0 }));

        data.isoLayout.isoNote.set (0, 69);
        data.isoLayout.isoNote.set (1, 70);
        data.isoLayout.isoNote.set (2, 72);
        data.isoLayout.isoNote.set (3, -3);
        data.isoLayout.setSettingMode (LedSettingMode::byScale);
        EXPECT_EQ (std::vector<int> (
                       { data.isoLayout.resolvedLeds[0], data.isoLayout.resolvedLeds[1], data.isoLayout.resolvedLeds[2], data.isoLayout.resolvedLeds[3] }),
                   std::vector<int> ({ 2, 0, 1, 0 }));

        juce::String error;
        data.setTuning (*Tuning::fromFiles (
            { "white.scl", "w\n7\n9/8\n5/4\n4/3\n3/2\n5/3\n15/8\n2/1\n", "white.kbm", "12\n0\n127\n60\n60\n261.6\n7\n0\nx\n1\nx\n2\n3\nx\n4\nx\n5\nx\n6\n" },
            error));
        data.setScale (0, 2); // the root: degree 2, E
        EXPECT_EQ (colours ({ 60, 61, 62, 64, 76, 71 }), std::vector<int> ({ 1, 0, 1, 2, 2, 1 }));
        EXPECT_EQ (data.isoLayout.resolvedLeds[2], 1); // note 72, C
    }

    TEST_F (SettingsTest, TransposeShiftsTheSpareEntriesToo)
    {
        data.transpose (-1);

        EXPECT_EQ (data.isoLayout.isoNote[0], 29);
        EXPECT_EQ (data.isoLayout.isoNote[48], 119);
        EXPECT_EQ (data.isoLayout.isoNote[49], 119);
    }

    TEST_F (SettingsTest, TransposeOfTheFreeLayoutLeavesTheIsomorphicOneAlone)
    {
        data.activateLayout (data.freeLayout);
        data.isoLayout.resolvedLeds.set (0, 1); // pad 0 plays F#: an iso refresh would turn it off
        data.ledRefreshRequest = Settings::noRefresh;

        data.transpose (+1);

        EXPECT_EQ (data.freeLayout.freeNote[0], 43);
        EXPECT_EQ (data.freeLayout.freeNote[49], 1);
        EXPECT_EQ (data.isoLayout.isoNote[0], 30);
        EXPECT_EQ (data.isoLayout.resolvedLeds[0], 1);

        // The free layout was refreshed: its LEDs follow the new notes by pitch class.
        EXPECT_EQ (data.ledRefreshRequest.load(), 50);
        for (int pad = 0; pad < 48; ++pad)
        {
            const int pitchClass = NoteLayout::pitchClassOf (data.freeLayout.freeNote[pad]);
            EXPECT_EQ (data.freeLayout.resolvedLeds[pad], data.freeLayout.pitchClassLeds[pitchClass]) << pad;
        }
    }

    TEST_F (SettingsTest, TransposedNotesCarryTheirLedsInTheNoteModes)
    {
        data.isoLayout.settingMode = LedSettingMode::byMidiNote;
        data.isoLayout.midiNoteLeds.set (31, 2); // pad 0 plays 30, then 31

        data.transpose (1);

        EXPECT_EQ (data.isoLayout.resolvedLeds[0], 2);
    }

    // What is played and lit after a load comes from the loaded values alone, whichever editor the
    // preset names: the line graph's table from its nodes even when a layout editor is named, and
    // the pads from the loaded LED tables even when a curve editor is named.
    TEST_F (SettingsTest, ALoadPlaysAndLightsOnlyWhatItLoaded)
    {
        const juce::TemporaryFile saved (".manta");
        Settings source;
        LineCurve::NodeSlots nodes {};
        nodes[0] = { 0.0f, 0.0f };
        nodes[1] = { 70.0f, 1.0f };
        nodes[2] = { LineCurve::maxInput, 1.0f };
        source.lineCurve.setNodes (3, nodes);
        source.lineCurve.recalcGraphMap();
        ASSERT_NE (source.lineCurve.table().levelAt (105), Settings().activeLevel (105));
        source.isoLayout.pitchClassLeds.fill (1);
        source.isoLayout.refresh();

        for (const auto editMode : { Settings::EditMode::isoLayoutEditor, Settings::EditMode::lineGraphEditor })
        {
            source.editMode = editMode;
            ASSERT_TRUE (source.writePresetFile (saved.getFile()));

            Settings loaded;
            loaded.activateEditMode (Settings::EditMode::lineGraphEditor);
            loaded.activateEditMode (Settings::EditMode::isoLayoutEditor);
            ASSERT_EQ (loaded.readPresetFile (saved.getFile()).outcome, PresetLoadResult::Outcome::loaded);

            for (int value : { 35, 105, 180 })
                EXPECT_EQ (loaded.activeLevel (value), source.lineCurve.table().levelAt (value)) << (int) editMode << " at " << value;

            for (int pad = 0; pad < NoteLayout::numPads; ++pad)
                EXPECT_EQ (loaded.activeResolvedLeds()[pad], 1) << (int) editMode << " pad " << pad;
        }
    }
}

} // namespace padloom
