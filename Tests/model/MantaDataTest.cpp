/*
 * Builds a fresh model for each test and checks its starting values, the routing through the
 * active pointers and the effect of transpose. The active pointers decide which note table, LED
 * mode and curve the activeNote, activeLedMode and activeLevel calls read. Transpose writes
 * through the active note table and then resolves that layout's LEDs, so the later tests plant
 * values beforehand and look for what became of them.
 */
#include <vector>

#include <gtest/gtest.h>

#include "model/MantaData.h"

namespace
{
    class MantaDataTest : public ::testing::Test
    {
    protected:
        // Declared before the model so that JUCE is initialised first and shut down last; members
        // are destroyed in reverse order.
        juce::ScopedJuceInitialiser_GUI gui;
        MantaData data;
    };

    TEST_F (MantaDataTest, NewModelHoldsTheDefaultSettings)
    {
        EXPECT_EQ (data.editMode, MantaData::EditMode::lineGraphEditor);
        EXPECT_EQ (data.channel.load(), 1);
        EXPECT_EQ (data.expChan, 1);
        EXPECT_EQ (data.polyMono.load(), MantaData::PolyMono::polyphonic);
        EXPECT_EQ (data.thin.load(), 1.0f);
        EXPECT_EQ (data.pollInterval.load(), 1);
        EXPECT_TRUE (data.fastVel.load());
        EXPECT_EQ (data.slider0CC.load(), 2);
        EXPECT_EQ (data.slider1CC.load(), 5);
        EXPECT_EQ (data.numMultiChannels.load(), 8);
        EXPECT_EQ (data.expressionMode.load(), MantaData::ExpressionMode::polyAftertouch);
        EXPECT_EQ (data.ccToUse.load(), -1);
        EXPECT_FALSE (data.hirescc.load());
        EXPECT_FALSE (data.arbActive.load());
        EXPECT_FALSE (data.exprOut);   // as the MIDI ports and the panel's routing box start
        EXPECT_TRUE (data.heldPads.isEmpty());
    }

    TEST_F (MantaDataTest, NewModelMakesTheIsomorphicLayoutAndTheLineGraphActive)
    {
        EXPECT_EQ (data.activeNoteMap.load(), &data.isoEditor.isoNote);
        EXPECT_EQ (data.activeLedMantaMode.load(), &data.isoEditor.ledMantaMode);
        EXPECT_EQ (data.activeGraphMap.load(), &data.lineCurve.table());
        EXPECT_EQ (data.isoEditor.mantaData, &data);
        EXPECT_EQ (data.arbEditor.mantaData, &data);

        for (int pad = 0; pad < 8; ++pad)
            EXPECT_EQ (data.activeNote (pad), 30 + 2 * pad);

        // 105 is half of 210, so the straight starting curve gives one half; the tolerance allows
        // for rounding.
        EXPECT_NEAR (data.activeLevel (105), 0.5f, 1.0e-5f);
        EXPECT_EQ (data.activeLedMode(), 0);
        EXPECT_EQ (&data.activeResolvedLeds(), &data.isoEditor.resolvedLedArray);
    }

    TEST_F (MantaDataTest, NewModelHoldsAPendingFullRefreshOfTheResolvedIsomorphicLeds)
    {
        EXPECT_EQ (data.ledRefreshRequest.load(), 50);
        EXPECT_EQ (data.isoEditor.resolvedLedArray[3], 2);    // note 36, C
        EXPECT_EQ (data.isoEditor.resolvedLedArray[9], 1);    // note 39, Eb
        EXPECT_EQ (data.isoEditor.resolvedLedArray[0], 0);    // note 30, F#

        for (int pad = 0; pad < 50; ++pad)
            EXPECT_EQ (data.arbEditor.resolvedLedArray[pad], 0) << pad;   // not refreshed yet
    }

    TEST_F (MantaDataTest, ActivePointersReachTheChosenLayoutAndCurve)
    {
        // Note table, LED mode and arbActive are switched together because they describe one
        // layout; the curve pointer is independent of them.
        data.activeNoteMap = &data.arbEditor.arbNote;
        data.activeLedMantaMode = &data.arbEditor.ledMantaMode;
        data.arbActive = true;
        data.activeGraphMap = &data.mapperCurve.table();
        data.arbEditor.ledMantaMode = 2;

        EXPECT_EQ (data.activeNote (0), 42);
        EXPECT_EQ (data.activeNote (47), 71);
        EXPECT_EQ (data.activeLedMode(), 2);
        EXPECT_EQ (&data.activeResolvedLeds(), &data.arbEditor.resolvedLedArray);
        EXPECT_EQ (data.activeLevel (105), 0.5f);
        // The last entry gives 127/128 rather than 1, so this curve ends just below the full
        // level.
        EXPECT_EQ (data.activeLevel (210), 127.0f / 128.0f);
    }

    TEST_F (MantaDataTest, TransposeWrapsByTenOctavesWithOneCorrectionPerCall)
    {
        struct Case { int entry, step, expected; };
        // A sum that leaves 0..127 is moved by 120 once: 127 + 1 = 128 becomes 8, and 0 - 1
        // becomes 119. An entry far outside is still outside after one call: 250 + 1 = 251 gives
        // 131, which the next step takes to 12.
        const std::vector<Case> cases {
            { 127, 1, 8 }, { 0, -1, 119 }, { 120, 12, 12 }, { 5, -12, 113 }, { 64, 1, 65 }, { 127, 0, 127 },
            { 250, 1, 131 }, { 131, 1, 12 }, { -150, -1, -31 }, { -31, 1, 90 },
        };

        for (const auto& c : cases)
        {
            data.isoEditor.isoNote.set (20, c.entry);
            data.transpose (c.step);
            EXPECT_EQ (data.isoEditor.isoNote[20], c.expected) << c.entry << " by " << c.step;
        }
    }

    TEST_F (MantaDataTest, TransposeShiftsTheSpareEntriesToo)
    {
        data.transpose (-1);

        EXPECT_EQ (data.isoEditor.isoNote[0], 29);
        // Entries 48 and 49 belong to no pad and start at 0, so they wrap: 0 - 1 + 120 = 119.
        EXPECT_EQ (data.isoEditor.isoNote[48], 119);
        EXPECT_EQ (data.isoEditor.isoNote[49], 119);
    }

    TEST_F (MantaDataTest, TransposeOfTheFreeLayoutLeavesTheIsomorphicOneAlone)
    {
        data.activeNoteMap = &data.arbEditor.arbNote;
        data.activeLedMantaMode = &data.arbEditor.ledMantaMode;
        data.arbActive = true;
        data.isoEditor.resolvedLedArray.set (0, 1);   // pad 0 plays F#: an iso refresh would turn it off
        // A new model already holds a pending request; clearing it shows that the 50 below comes
        // from transpose.
        data.ledRefreshRequest = MantaData::noRefresh;

        data.transpose (+1);

        EXPECT_EQ (data.arbEditor.arbNote[0], 43);
        EXPECT_EQ (data.arbEditor.arbNote[49], 1);
        EXPECT_EQ (data.isoEditor.isoNote[0], 30);
        EXPECT_EQ (data.isoEditor.resolvedLedArray[0], 1);

        // The free layout was refreshed: its LEDs follow the new notes by pitch class.
        EXPECT_EQ (data.ledRefreshRequest.load(), 50);
        for (int pad = 0; pad < 48; ++pad)
        {
            const int pitchClass = LayoutEditor::pitchClassOf (data.arbEditor.arbNote[pad]);
            EXPECT_EQ (data.arbEditor.resolvedLedArray[pad], data.arbEditor.pitchClassLedArray[pitchClass]) << pad;
        }
    }

    TEST_F (MantaDataTest, TransposedNotesCarryTheirLedsInTheNoteModes)
    {
        data.isoEditor.settingMode = LayoutEditor::byMidiNote;
        data.isoEditor.midiNoteLedArray.set (31, 2);   // pad 0 plays 30, then 31

        // In this mode the LED goes with the note number, so pad 0 picks up entry 31 once
        // transpose has resolved the layout.
        data.transpose (1);

        EXPECT_EQ (data.isoEditor.resolvedLedArray[0], 2);
    }
}
