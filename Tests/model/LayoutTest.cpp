#include <map>
#include <stdexcept>
#include <vector>

#include <gtest/gtest.h>

#include "ui/ArbEditor.h"
#include "ui/IsoEditor.h"
#include "model/MantaData.h"

namespace
{
    using PadTable = LayoutEditor::PadTable;

    class LayoutTest : public ::testing::Test
    {
    protected:
        juce::ScopedJuceInitialiser_GUI gui;
    };

    template <typename Table>
    std::vector<int> entries (const Table& table, int from, int to)
    {
        std::vector<int> result;

        for (int i = from; i <= to; ++i)
            result.push_back (table[i]);

        return result;
    }

    std::vector<int> row (const PadTable& notes, int r)   { return entries (notes, r * 8, r * 8 + 7); }

    // ---- note tables

    TEST_F (LayoutTest, DefaultIsomorphicTable)
    {
        IsoEditor iso;
        iso.fillIsoNoteMap();

        const std::vector<std::vector<int>> rows {
            { 30, 32, 34, 36, 38, 40, 42, 44 },
            { 37, 39, 41, 43, 45, 47, 49, 51 },
            { 42, 44, 46, 48, 50, 52, 54, 56 },
            { 49, 51, 53, 55, 57, 59, 61, 63 },
            { 54, 56, 58, 60, 62, 64, 66, 68 },
            { 61, 63, 65, 67, 69, 71, 73, 75 },
        };

        for (int r = 0; r < 6; ++r)
            EXPECT_EQ (row (iso.isoNote, r), rows[(size_t) r]) << "row " << r;

        EXPECT_EQ (iso.isoNote[48], 0);
        EXPECT_EQ (iso.isoNote[49], 0);
    }

    TEST_F (LayoutTest, IsomorphicTableFollowsTheIntervalsUnclamped)
    {
        struct Case { int upLeft, upRight; std::map<int, int> padNotes; };
        const std::vector<Case> cases {
            { 12, 12,   { { 0, 30 }, { 7, 30 }, { 40, 90 }, { 47, 90 } } },
            { -12, 12,  { { 7, 198 }, { 47, 210 } } },
            { 12, -12,  { { 7, -138 }, { 15, -150 } } },
        };

        for (const auto& c : cases)
        {
            IsoEditor iso;
            iso.isoNote.fill (7);
            iso.upLeft = c.upLeft;
            iso.upRight = c.upRight;
            iso.fillIsoNoteMap();

            for (const auto& [pad, note] : c.padNotes)
                EXPECT_EQ (iso.isoNote[pad], note) << c.upLeft << "/" << c.upRight << " pad " << pad;

            EXPECT_EQ (iso.isoNote[48], 0);
            EXPECT_EQ (iso.isoNote[49], 0);
        }

        IsoEditor constantRows;
        constantRows.upLeft = constantRows.upRight = 12;
        constantRows.fillIsoNoteMap();
        EXPECT_EQ (row (constantRows.isoNote, 0), std::vector<int> (8, 30));
        EXPECT_EQ (row (constantRows.isoNote, 5), std::vector<int> (8, 90));
    }

    TEST_F (LayoutTest, DefaultFreeTable)
    {
        ArbEditor arb;

        EXPECT_EQ (row (arb.arbNote, 0), (std::vector<int> { 42, 44, 46, 48, 50, 52, 54, 56 }));
        EXPECT_EQ (row (arb.arbNote, 3), (std::vector<int> { 50, 52, 54, 56, 58, 60, 62, 64 }));
        EXPECT_EQ (row (arb.arbNote, 5), (std::vector<int> { 57, 59, 61, 63, 65, 67, 69, 71 }));
        EXPECT_EQ (arb.arbNote[48], 0);
        EXPECT_EQ (arb.arbNote[49], 0);
    }

    TEST_F (LayoutTest, BothEditorsStartWithTheSameLedDefaults)
    {
        IsoEditor iso;
        ArbEditor arb;

        for (LayoutEditor* editor : { (LayoutEditor*) &iso, (LayoutEditor*) &arb })
        {
            EXPECT_EQ (entries (editor->pitchClassLedArray, 0, 13), (std::vector<int> { 2, 0, 0, 2, 0, 0, 1, 1, 0, 0, 0, 0, 0, 0 }));
            EXPECT_EQ (entries (editor->padLedArray, 0, 49), std::vector<int> (50, 0));
            EXPECT_EQ (entries (editor->midiNoteLedArray, 0, 129), std::vector<int> (130, 0));
            EXPECT_EQ (entries (editor->resolvedLedArray, 0, 49), std::vector<int> (50, 0));
            EXPECT_EQ (editor->settingMode.load(), 1);
            EXPECT_EQ (editor->ledMantaMode.load(), 0);
            EXPECT_EQ (editor->mantaData, nullptr);
        }

        EXPECT_EQ (iso.upLeft, 5);
        EXPECT_EQ (iso.upRight, 7);
        EXPECT_EQ (iso.isoBaseNote, 30);
        EXPECT_EQ (entries (iso.isoNote, 0, 49), std::vector<int> (50, 0));
    }

    // ---- LED resolution

    TEST_F (LayoutTest, PitchClassDefaultsOnTheDefaultLayout)
    {
        IsoEditor iso;
        iso.fillIsoNoteMap();

        const std::map<int, int> codeOfNote {
            { 36, 2 }, { 48, 2 }, { 60, 2 }, { 45, 2 }, { 57, 2 }, { 69, 2 },
            { 39, 1 }, { 40, 1 }, { 51, 1 }, { 52, 1 }, { 63, 1 }, { 64, 1 }, { 75, 1 },
        };

        for (int pad = 0; pad < 48; ++pad)
        {
            const auto found = codeOfNote.find (iso.isoNote[pad]);
            EXPECT_EQ (iso.resolvedLedArray[pad], found != codeOfNote.end() ? found->second : 0)
                << "pad " << pad << " note " << iso.isoNote[pad];
        }
    }

    TEST_F (LayoutTest, EachSettingModeResolvesFromItsOwnTable)
    {
        ArbEditor arb;   // pad 29 plays 60, as does pad 34
        arb.padLedArray.set (3, 2);
        arb.padLedArray.set (49, 1);
        arb.midiNoteLedArray.set (60, 1);

        arb.settingMode = LayoutEditor::byPad;
        arb.refresh();
        auto expectedByPad = std::vector<int> (50, 0);
        expectedByPad[3] = 2;
        expectedByPad[49] = 1;
        EXPECT_EQ (entries (arb.resolvedLedArray, 0, 49), expectedByPad);

        arb.settingMode = LayoutEditor::byMidiNote;
        arb.refresh();
        for (int pad = 0; pad < 48; ++pad)
            EXPECT_EQ (arb.resolvedLedArray[pad], arb.arbNote[pad] == 60 ? 1 : 0) << "pad " << pad;

        EXPECT_EQ (arb.resolvedLedArray[49], 1);   // spares are left alone outside the by-pad mode

        arb.settingMode = LayoutEditor::byPad;
        arb.padLedArray.fill (0);
        arb.refresh();
        EXPECT_EQ (entries (arb.resolvedLedArray, 0, 49), std::vector<int> (50, 0));
    }

    TEST_F (LayoutTest, APadWhoseNoteIsOutsideTheLookupIsOff)
    {
        struct Case { int mode; int note; int expected; };
        const std::vector<Case> cases {
            { LayoutEditor::byMidiNote,   -1,  0 },
            { LayoutEditor::byMidiNote,   0,   2 },
            { LayoutEditor::byMidiNote,   129, 2 },    // the spare entries are part of the lookup
            { LayoutEditor::byMidiNote,   130, 0 },
            { LayoutEditor::byMidiNote,   210, 0 },
            { LayoutEditor::byPitchClass, -3,  2 },    // index 0
            { LayoutEditor::byPitchClass, -4,  0 },    // index -1
            { LayoutEditor::byPitchClass, -150, 0 },
            { LayoutEditor::byPitchClass, 210, 2 },
        };

        for (const auto& c : cases)
        {
            ArbEditor arb;
            arb.pitchClassLedArray.fill (2);
            arb.midiNoteLedArray.fill (2);
            arb.arbNote.set (5, c.note);
            arb.settingMode = c.mode;
            arb.refresh();

            EXPECT_EQ (arb.resolvedLedArray[5], c.expected) << "mode " << c.mode << " note " << c.note;
        }
    }

    TEST_F (LayoutTest, RefreshPostsAFullLedRefreshAndRejectsAnUnknownMode)
    {
        MantaData data;
        data.ledRefreshRequest = MantaData::noRefresh;
        data.arbEditor.refresh();
        EXPECT_EQ (data.ledRefreshRequest.load(), 50);

        for (const int mode : { 0, 4, -1 })
        {
            data.ledRefreshRequest = MantaData::noRefresh;
            data.arbEditor.settingMode = mode;

            for (const auto& operation : { &LayoutEditor::refresh, &LayoutEditor::clearLEDs })
            {
                try
                {
                    (data.arbEditor.*operation)();
                    ADD_FAILURE() << "mode " << mode << " accepted";
                }
                catch (const std::invalid_argument& e)
                {
                    EXPECT_STREQ (e.what(), "invalid ledsetting Mode");
                }
            }

            EXPECT_EQ (data.ledRefreshRequest.load(), MantaData::noRefresh);
        }
    }

    TEST_F (LayoutTest, ClearEmptiesOnlyTheTableOfTheSettingMode)
    {
        struct Case { int mode; int pitchClassLeft; int padLeft; int midiLeft; };
        const std::vector<Case> cases {
            { LayoutEditor::byPitchClass, 0, 1, 1 },
            { LayoutEditor::byPad,        1, 0, 1 },
            { LayoutEditor::byMidiNote,   1, 1, 0 },
        };

        for (const auto& c : cases)
        {
            MantaData data;
            auto& iso = data.isoEditor;
            iso.pitchClassLedArray.fill (1);
            iso.padLedArray.fill (1);
            iso.midiNoteLedArray.fill (1);
            iso.settingMode = c.mode;
            data.ledRefreshRequest = MantaData::noRefresh;

            iso.clearLEDs();

            EXPECT_EQ (entries (iso.pitchClassLedArray, 0, 13), std::vector<int> (14, c.pitchClassLeft)) << c.mode;
            EXPECT_EQ (entries (iso.padLedArray, 0, 49), std::vector<int> (50, c.padLeft)) << c.mode;
            EXPECT_EQ (entries (iso.midiNoteLedArray, 0, 129), std::vector<int> (130, c.midiLeft)) << c.mode;
            EXPECT_EQ (entries (iso.resolvedLedArray, 0, 47), std::vector<int> (48, 0)) << c.mode;
            EXPECT_EQ (data.ledRefreshRequest.load(), 50);
        }
    }

    // ---- note text and the free editor's one-step change

    TEST_F (LayoutTest, NoteNamesAndOctavesAdvanceAtA)
    {
        struct Case { int note; const char* name; int octave; };
        const std::vector<Case> cases {
            { 60, "C", 5 }, { 69, "A", 6 }, { 56, "G#", 4 }, { 57, "A", 5 },
            { 30, "F#", 2 }, { 44, "G#", 3 }, { 198, "F#", 16 }, { 58, "Bb", 5 }, { 63, "Eb", 5 },
            { -3, "A", 0 }, { -4, "-", 0 }, { -15, "A", -1 }, { -16, "-", -1 },
        };

        for (const auto& c : cases)
        {
            EXPECT_EQ (LayoutEditor::getNoteNameFromNumber (c.note), juce::String (c.name)) << c.note;
            EXPECT_EQ (LayoutEditor::getOctaveFromNumber (c.note), c.octave) << c.note;
        }
    }

    TEST_F (LayoutTest, TransposeOneValueRefusesStepsThatLeaveTheMidiRange)
    {
        struct Case { int value, step, expected; };
        const std::vector<Case> cases {
            { 127, 1, 127 }, { 0, -1, 0 }, { 64, 1, 65 }, { 64, -1, 63 },
            { 60, 12, 72 }, { 60, -12, 48 }, { 120, 12, 120 }, { 5, -12, 5 }, { 115, 12, 127 }, { 12, -12, 0 },
        };

        for (const auto& c : cases)
            EXPECT_EQ (ArbEditor::transposeOneValue (c.value, c.step), c.expected) << c.value << " by " << c.step;
    }
}
