/*
 * Checks how the two note layouts turn pads into notes and notes into LED codes, and what they
 * tell the engine and the editors about it. A layout holds three LED tables, by pitch class, pad
 * and MIDI note; its setting mode picks the one from which the resolved table is filled. Changes
 * made through a layout's methods resolve that table again, post a refresh request through
 * postToEngine and send a change message. Assigning a field or table directly does none of this,
 * so tests that do so call a method afterwards. The last fixture adds a message manager in order
 * to watch the change messages.
 */
#include <functional>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "model/FreeLayout.h"
#include "model/IsoLayout.h"
#include "model/Settings.h"
#include "support/LedTablePatterns.h"

namespace padloom
{

// The note layouts on their own: no message loop, no window. Where a layout posts LED requests,
// they are collected as the model's mailbox would take them.
namespace
{
    using PadTable = NoteLayout::PadTable;

    // Copies the entries from..to, both ends included, into a vector, which can be compared in one
    // go and kept as a snapshot while the table changes.
    template <typename Table>
    std::vector<int> entries (const Table& table, int from, int to)
    {
        std::vector<int> result;

        for (int i = from; i <= to; ++i)
            result.push_back (table[i]);

        return result;
    }

    // Includes the spare entries past the pads or notes, so a stray write to them is noticed as
    // well.
    template <typename Table>
    std::vector<int> entries (const Table& table)
    {
        return entries (table, 0, Table::size - 1);
    }

    // Eight pads make a row, so row 5 is pads 40 to 47. The spare entries 48 and 49 belong to no
    // row.
    std::vector<int> row (const PadTable& notes, int r)
    {
        return entries (notes, r * 8, r * 8 + 7);
    }

    // The LED request the engine would find: every request a layout posts, combined as the model
    // combines them.
    struct PostedRequest
    {
        // The callback keeps a pointer to this object, and the layout keeps the callback. Declare
        // it after the layout and let nothing post through that layout once this object is gone.
        explicit PostedRequest (NoteLayout& layout)
        {
            layout.postToEngine = [this] (int request) { Settings::combineLedRequests (slot, request); };
        }

        // Reads the combined request and empties the slot in one step, so each call reports just
        // what was posted since the one before.
        int take() { return slot.exchange (Settings::noRefresh); }

        SharedValue<int> slot { Settings::noRefresh };
    };

    // Returns the same layout so that it can be filled inside another expression. In PostedRequest
    // posted (filled (iso)) the filling comes before the callback is installed, so it cannot leave
    // a request in the slot.
    IsoLayout& filled (IsoLayout& iso)
    {
        iso.fillIsoNoteMap();
        return iso;
    }

    // ---- note tables

    TEST (LayoutTest, DefaultIsomorphicTable)
    {
        IsoLayout iso;
        iso.fillIsoNoteMap();

        // With the default intervals of 5 and 7, one pad to the right adds 7 - 5 = 2. Odd rows
        // start 7 above the row before and even rows 5 above, giving first notes 30, 37, 42, 49,
        // 54 and 61.
        const std::vector<std::vector<int>> rows {
            { 30, 32, 34, 36, 38, 40, 42, 44 }, { 37, 39, 41, 43, 45, 47, 49, 51 }, { 42, 44, 46, 48, 50, 52, 54, 56 },
            { 49, 51, 53, 55, 57, 59, 61, 63 }, { 54, 56, 58, 60, 62, 64, 66, 68 }, { 61, 63, 65, 67, 69, 71, 73, 75 },
        };

        for (int r = 0; r < 6; ++r)
            EXPECT_EQ (row (iso.isoNote, r), rows[(size_t) r]) << "row " << r;

        // The table has two entries more than the 48 pads, and filling sets them to 0.
        EXPECT_EQ (iso.isoNote[48], 0);
        EXPECT_EQ (iso.isoNote[49], 0);
    }

    TEST (LayoutTest, IsomorphicTableFollowsTheIntervalsUnclamped)
    {
        struct Case
        {
            int upLeft, upRight;
            std::map<int, int> padNotes;
        };
        // The step along a row is upRight - upLeft. With -12 and 12 it is 24, so pad 7 is 30 + 7 *
        // 24 = 198. With 12 and -12 it is -24, and pad 15, in the row starting at 18, gets 18 -
        // 168 = -150. Such notes are stored as computed, not held to the MIDI range.
        const std::vector<Case> cases {
            { 12, 12, { { 0, 30 }, { 7, 30 }, { 40, 90 }, { 47, 90 } } },
            { -12, 12, { { 7, 198 }, { 47, 210 } } },
            { 12, -12, { { 7, -138 }, { 15, -150 } } },
        };

        for (const auto& c : cases)
        {
            IsoLayout iso;
            // A nonzero start value shows that the spare entries are really written as 0 and not
            // just left at their default.
            iso.isoNote.fill (7);
            iso.upLeft = c.upLeft;
            iso.upRight = c.upRight;
            iso.fillIsoNoteMap();

            for (const auto& [pad, note] : c.padNotes)
                EXPECT_EQ (iso.isoNote[pad], note) << c.upLeft << "/" << c.upRight << " pad " << pad;

            EXPECT_EQ (iso.isoNote[48], 0);
            EXPECT_EQ (iso.isoNote[49], 0);
        }

        // Equal intervals cancel along a row, so a whole row plays one note; the sixth row lies
        // five steps of 12 above 30, at 90.
        IsoLayout constantRows;
        constantRows.upLeft = constantRows.upRight = 12;
        constantRows.fillIsoNoteMap();
        EXPECT_EQ (row (constantRows.isoNote, 0), std::vector<int> (8, 30));
        EXPECT_EQ (row (constantRows.isoNote, 5), std::vector<int> (8, 90));
    }

    // Covers the setters, which do the whole job. Writing upLeft or upRight directly leaves the
    // notes as they were until fillIsoNoteMap() runs.
    TEST (LayoutTest, ChangingAnIntervalRecomputesTheNotesAndPostsAFullRefresh)
    {
        IsoLayout iso;
        PostedRequest posted (iso);

        iso.setUpLeft (-12);
        EXPECT_EQ (iso.upLeft, -12);
        // The step along the row is upRight - upLeft, here 7 + 12 = 19 on top of the base note 30.
        EXPECT_EQ (iso.isoNote[1], 30 + 7 + 12);
        EXPECT_EQ (posted.take(), Settings::refreshAllPads);

        iso.setUpRight (12);
        EXPECT_EQ (iso.upRight, 12);
        EXPECT_EQ (iso.isoNote[7], 198);
        EXPECT_EQ (iso.isoNote[47], 210);
        EXPECT_EQ (posted.take(), Settings::refreshAllPads);
    }

    // The free layout has its notes from construction, unlike the isomorphic one, which starts
    // with zeros. Later tests rely on this table: pad 29 is the sixth pad of row 3, so it plays 50
    // + 10 = 60.
    TEST (LayoutTest, DefaultFreeTable)
    {
        FreeLayout arb;

        EXPECT_EQ (row (arb.freeNote, 0), (std::vector<int> { 42, 44, 46, 48, 50, 52, 54, 56 }));
        EXPECT_EQ (row (arb.freeNote, 3), (std::vector<int> { 50, 52, 54, 56, 58, 60, 62, 64 }));
        EXPECT_EQ (row (arb.freeNote, 5), (std::vector<int> { 57, 59, 61, 63, 65, 67, 69, 71 }));
        EXPECT_EQ (arb.freeNote[48], 0);
        EXPECT_EQ (arb.freeNote[49], 0);
    }

    TEST (LayoutTest, BothLayoutsStartWithTheSameLedDefaults)
    {
        IsoLayout iso;
        FreeLayout arb;

        // The casts give the braced list a single element type, so the loop can check both layouts
        // through their common base.
        for (NoteLayout* layout : { (NoteLayout*) &iso, (NoteLayout*) &arb })
        {
            // Pitch classes count from A, so entries 0 and 3 make A and C red (2), and entries 6
            // and 7 make Eb and E yellow (1). The last two of the 14 entries are spares.
            EXPECT_EQ (entries (layout->pitchClassLeds), (std::vector<int> { 2, 0, 0, 2, 0, 0, 1, 1, 0, 0, 0, 0, 0, 0 }));
            EXPECT_EQ (entries (layout->padLeds), std::vector<int> (50, 0));
            EXPECT_EQ (entries (layout->midiNoteLeds), std::vector<int> (130, 0));
            // Construction does not resolve the LEDs: the defaults above show on the pads only
            // after a refresh or another change that resolves them.
            EXPECT_EQ (entries (layout->resolvedLeds), std::vector<int> (50, 0));
            EXPECT_EQ (layout->settingMode.load(), LedSettingMode::byPitchClass);
            EXPECT_EQ (layout->ledDisplayMode.load(), LedDisplayMode::redAndYellow);
            EXPECT_FALSE (layout->postToEngine);
        }

        EXPECT_EQ (iso.upLeft, 5);
        EXPECT_EQ (iso.upRight, 7);
        EXPECT_EQ (iso.isoBaseNote, 30);
        // The isomorphic notes are not computed at construction either, so a test that needs them
        // calls fillIsoNoteMap() or filled().
        EXPECT_EQ (entries (iso.isoNote), std::vector<int> (50, 0));
    }

    // A layout that belongs to no model may still be edited; its requests go nowhere.
    TEST (LayoutTest, ALayoutOfItsOwnPostsNowhere)
    {
        // With no callback installed, each of these calls must skip the posting and still do its
        // own work: pad 0 goes from 42 to 43.
        FreeLayout arb;
        arb.refresh();
        arb.stepNote (0, 1);
        arb.advanceLedOfPad (0);
        arb.postLedRefresh (Settings::refreshAllPads);

        EXPECT_EQ (arb.freeNote[0], 43);
    }

    // ---- LED resolution

    TEST (LayoutTest, PitchClassDefaultsOnTheDefaultLayout)
    {
        IsoLayout iso;
        // Filling the notes also resolves the LEDs, so no refresh() is needed before they are
        // checked.
        iso.fillIsoNoteMap();

        // The notes of this layout that fall on a lit pitch class. The class is (note + 3) % 12:
        // 36 gives 3, a C and red; 45 gives 0, an A and red; 39 gives 6, an Eb and yellow. Any
        // note not listed must be off.
        const std::map<int, int> codeOfNote {
            { 36, 2 }, { 48, 2 }, { 60, 2 }, { 45, 2 }, { 57, 2 }, { 69, 2 }, { 39, 1 }, { 40, 1 }, { 51, 1 }, { 52, 1 }, { 63, 1 }, { 64, 1 }, { 75, 1 },
        };

        for (int pad = 0; pad < 48; ++pad)
        {
            const auto found = codeOfNote.find (iso.isoNote[pad]);
            EXPECT_EQ (iso.resolvedLeds[pad], found != codeOfNote.end() ? found->second : 0) << "pad " << pad << " note " << iso.isoNote[pad];
        }
    }

    TEST (LayoutTest, EachSettingModeResolvesFromItsOwnTable)
    {
        FreeLayout arb; // pad 29 plays 60, as does pad 34
        arb.padLeds.set (3, 2);
        arb.padLeds.set (49, 1);
        arb.midiNoteLeds.set (60, 1);

        // Assigning the mode directly does not resolve anything; the refresh() after it does.
        arb.settingMode = LedSettingMode::byPad;
        arb.refresh();
        // By pad, the whole table of 50 is copied, including spare entry 49. The passes below
        // share this layout, so what is left in that entry matters to them.
        auto expectedByPad = std::vector<int> (50, 0);
        expectedByPad[3] = 2;
        expectedByPad[49] = 1;
        EXPECT_EQ (entries (arb.resolvedLeds), expectedByPad);

        arb.settingMode = LedSettingMode::byMidiNote;
        arb.refresh();
        for (int pad = 0; pad < 48; ++pad)
            EXPECT_EQ (arb.resolvedLeds[pad], arb.freeNote[pad] == 60 ? 1 : 0) << "pad " << pad;

        EXPECT_EQ (arb.resolvedLeds[49], 1); // spares are left alone outside the by-pad mode

        // Going back to the by-pad mode with an empty table is what finally clears spare entry 49,
        // which the by-note pass left at 1.
        arb.settingMode = LedSettingMode::byPad;
        arb.padLeds.fill (0);
        arb.refresh();
        EXPECT_EQ (entries (arb.resolvedLeds), std::vector<int> (50, 0));
    }

    TEST (LayoutTest, APadWhoseNoteIsOutsideTheLookupIsOff)
    {
        struct Case
        {
            LedSettingMode mode;
            int note;
            int expected;
        };
        // A pitch class index is (note + 3) % 12, and the remainder keeps the sign of a negative
        // number: -4 gives -1 and -150 gives -3, neither of which is an entry. Note 210 gives 213
        // % 12 = 9 and is found, though no MIDI note is that high.
        const std::vector<Case> cases {
            { LedSettingMode::byMidiNote, -1, 0 },     { LedSettingMode::byMidiNote, 0, 2 },
            { LedSettingMode::byMidiNote, 129, 2 }, // the spare entries are part of the lookup
            { LedSettingMode::byMidiNote, 130, 0 },    { LedSettingMode::byMidiNote, 210, 0 },
            { LedSettingMode::byPitchClass, -3, 2 }, // index 0
            { LedSettingMode::byPitchClass, -4, 0 }, // index -1
            { LedSettingMode::byPitchClass, -150, 0 }, { LedSettingMode::byPitchClass, 210, 2 },
        };

        for (const auto& c : cases)
        {
            FreeLayout arb;
            // With 2 in every entry of both lookups, a resolved 0 can only mean that the note had
            // no entry.
            arb.pitchClassLeds.fill (2);
            arb.midiNoteLeds.fill (2);
            arb.freeNote.set (5, c.note);
            arb.settingMode = c.mode;
            arb.refresh();

            EXPECT_EQ (arb.resolvedLeds[5], c.expected) << "mode " << (int) c.mode << " note " << c.note;
        }
    }

    // Every change of a mode takes effect at once: the table is resolved again and the engine is
    // asked to rewrite every pad, also for the LED mode, which the engine applies while writing.
    TEST (LayoutTest, RefreshAndTheModeSettersResolveAndPostAFullRefresh)
    {
        struct Case
        {
            const char* name;
            std::function<void (FreeLayout&)> change;
            int pad3;
        };
        // Pad 3 resolves to 2 by pitch class, to the 1 stored for it by pad, and to 0 by MIDI
        // note, whose table is still empty. The LED modes leave the resolved code at 2.
        const std::vector<Case> cases {
            { "refresh", [] (FreeLayout& l) { l.refresh(); }, 2 },
            { "by pad", [] (FreeLayout& l) { l.setSettingMode (LedSettingMode::byPad); }, 1 },
            { "by MIDI note", [] (FreeLayout& l) { l.setSettingMode (LedSettingMode::byMidiNote); }, 0 },
            { "red only", [] (FreeLayout& l) { l.setLedDisplayMode (LedDisplayMode::redOnly); }, 2 },
            { "yellow on touch only", [] (FreeLayout& l) { l.setLedDisplayMode (LedDisplayMode::yellowOnTouchOnly); }, 2 },
        };

        for (const auto& c : cases)
        {
            SCOPED_TRACE (c.name);
            FreeLayout arb; // pad 3 plays 48, a C: red by pitch class
            PostedRequest posted (arb);
            arb.padLeds.set (3, 1);

            c.change (arb);

            EXPECT_EQ (arb.resolvedLeds[3], c.pad3);
            EXPECT_EQ (posted.take(), Settings::refreshAllPads);
        }

        // The two modes are independent: setting one after the other must leave both in force.
        FreeLayout arb;
        arb.setLedDisplayMode (LedDisplayMode::yellowOnTouchOnly);
        arb.setSettingMode (LedSettingMode::byMidiNote);
        EXPECT_EQ (arb.ledDisplayMode.load(), LedDisplayMode::yellowOnTouchOnly);
        EXPECT_EQ (arb.settingMode.load(), LedSettingMode::byMidiNote);
    }

    TEST (LayoutTest, ClearEmptiesOnlyTheTableOfTheSettingMode)
    {
        struct Case
        {
            LedSettingMode mode;
            int pitchClassLeft;
            int padLeft;
            int midiLeft;
        };
        // Each table starts out filled with 1, so a 0 marks the one that was emptied; the other
        // two must survive for when the mode is changed back.
        const std::vector<Case> cases {
            { LedSettingMode::byPitchClass, 0, 1, 1 },
            { LedSettingMode::byPad, 1, 0, 1 },
            { LedSettingMode::byMidiNote, 1, 1, 0 },
        };

        for (const auto& c : cases)
        {
            IsoLayout iso;
            PostedRequest posted (filled (iso));
            iso.pitchClassLeds.fill (1);
            iso.padLeds.fill (1);
            iso.midiNoteLeds.fill (1);
            iso.settingMode = c.mode;
            // Empties the slot, so the request checked below can only come from the clearing.
            posted.take();

            iso.clearLEDs();

            const int mode = (int) c.mode;
            EXPECT_EQ (entries (iso.pitchClassLeds), std::vector<int> (14, c.pitchClassLeft)) << mode;
            EXPECT_EQ (entries (iso.padLeds), std::vector<int> (50, c.padLeft)) << mode;
            EXPECT_EQ (entries (iso.midiNoteLeds), std::vector<int> (130, c.midiLeft)) << mode;
            // Only the 48 pads are compared, because outside the by-pad mode the spare entries are
            // not resolved.
            EXPECT_EQ (entries (iso.resolvedLeds, 0, 47), std::vector<int> (48, 0)) << mode;
            EXPECT_EQ (posted.take(), Settings::refreshAllPads);
        }
    }

    // ---- the LED advance of a clicked pad

    TEST (LayoutTest, TheLedAdvanceChangesWhatTheSettingModeTracks)
    {
        // trackedCode reads the table entry that the click should advance, and changesWith tells
        // which other pads share that entry and so must change along with the clicked one.
        struct Case
        {
            const char* name;
            LedSettingMode mode;
            int pad;
            bool onlyThePad; // by pad the engine is told the one pad, else every pad
            std::function<int (const IsoLayout&)> trackedCode;
            std::function<bool (int note, int clickedNote)> changesWith;
        };

        // By pad no other pad follows, so the predicate is always false and the clicked pad is
        // covered by its own test in the loop. The other two cases use notes or pitch classes that
        // occur on several pads.
        const std::vector<Case> cases {
            { "by pad", LedSettingMode::byPad, 5, true, [] (const IsoLayout& l) { return l.padLeds[5]; }, [] (int, int) { return false; } },
            { "by MIDI note", LedSettingMode::byMidiNote, 6, false, // note 42, also on pad 16
              [] (const IsoLayout& l) { return l.midiNoteLeds[42]; }, [] (int note, int clickedNote) { return note == clickedNote; } },
            { "by pitch class", LedSettingMode::byPitchClass, 3, false, // C, red by default
              [] (const IsoLayout& l) { return l.pitchClassLeds[3]; },
              [] (int note, int clickedNote) { return NoteLayout::pitchClassOf (note) == NoteLayout::pitchClassOf (clickedNote); } },
        };

        for (const auto& c : cases)
        {
            SCOPED_TRACE (c.name);
            IsoLayout iso;
            PostedRequest posted (filled (iso));
            // Goes through the setter so that the resolved LEDs already match the mode; otherwise
            // the first round would compare against codes of another table.
            iso.setSettingMode (c.mode);
            const int clickedNote = iso.isoNote[c.pad];

            // Three rounds take the code through its whole cycle of 0, 1, 2. The red C starts at 2
            // and goes to 0, then 1, then back to 2, which includes the wrap.
            for (int round = 0; round < 3; ++round)
            {
                const auto before = entries (iso.resolvedLeds, 0, 47);
                const int expectedCode = (c.trackedCode (iso) + 1) % 3;
                posted.take();

                iso.advanceLedOfPad (c.pad);

                EXPECT_EQ (c.trackedCode (iso), expectedCode);
                EXPECT_EQ (posted.take(), c.onlyThePad ? c.pad : Settings::refreshAllPads);

                // Checks every pad, so both a pad that failed to follow and one that changed
                // without sharing the entry show up.
                for (int pad = 0; pad < 48; ++pad)
                {
                    const bool changes = pad == c.pad || c.changesWith (iso.isoNote[pad], clickedNote);
                    EXPECT_EQ (iso.resolvedLeds[pad], changes ? expectedCode : before[(size_t) pad]) << "pad " << pad;
                }
            }
        }
    }

    TEST (LayoutTest, AdvancingACPadWithTheDefaultsTurnsEveryCOff)
    {
        IsoLayout iso;
        // C is red by default, code 2, so one advance wraps it to 0. The entry belongs to the
        // pitch class, so the Cs an octave and two octaves up go dark too.
        filled (iso).advanceLedOfPad (3); // note 36

        for (const int pad : { 3, 19, 35 }) // 36, 48, 60
            EXPECT_EQ (iso.resolvedLeds[pad], 0) << "pad " << pad;

        EXPECT_EQ (iso.pitchClassLeds[3], 0);
        EXPECT_EQ (iso.resolvedLeds[12], 2); // A (45) stays red
    }

    // Intervals of -12 and 12 put notes far outside both lookups; such a pad has no entry to
    // advance, and no table index outside the tables is ever touched.
    TEST (LayoutTest, AnAdvanceOnAPadWithoutAnEntryChangesNothing)
    {
        struct Case
        {
            LedSettingMode mode;
            int pad;
        };

        for (const auto& c : { Case { LedSettingMode::byMidiNote, 7 },      // 198
                               Case { LedSettingMode::byPitchClass, 15 } }) // -150, no pitch class
        {
            IsoLayout far;
            const bool byNote = c.mode == LedSettingMode::byMidiNote;
            // The intervals are set directly and take effect when filled() computes the notes
            // below. Pad 7 then plays 198, beyond the 130 note entries, or pad 15 plays -150,
            // whose pitch class index is negative.
            far.upLeft = byNote ? -12 : 12;
            far.upRight = byNote ? 12 : -12;
            far.settingMode = c.mode;
            PostedRequest posted (filled (far));
            posted.take();

            far.advanceLedOfPad (c.pad);

            EXPECT_EQ (far.resolvedLeds[c.pad], 0);
            // Not even a refresh is posted, since nothing changed that the engine would have to
            // write.
            EXPECT_EQ (posted.take(), Settings::noRefresh);
            EXPECT_EQ (entries (far.midiNoteLeds), std::vector<int> (130, 0));
            EXPECT_EQ (far.pitchClassLeds[0], 2); // the defaults stand
        }
    }

    // A pad advance asks the engine to rewrite only that pad, but a request the engine has not
    // yet taken (a transposition's, say) is never narrowed by it.
    TEST (LayoutTest, APadAdvanceCombinesWithARequestTheEngineHasNotTaken)
    {
        const int pad = 5;
        // The slot holds one number: no refresh, a single pad, or all pads. It cannot name two
        // different pads, so pad 5 on top of a pending 6 widens to a full refresh, while pad 5 on
        // top of 5 stays as it is.
        const std::pair<int, int> pendingAndAfter[] = {
            { Settings::noRefresh, pad },
            { pad, pad },
            { 6, Settings::refreshAllPads },
            { Settings::refreshAllPads, Settings::refreshAllPads },
        };

        // Uses the model itself rather than a PostedRequest, so the layout's own connection to
        // ledRefreshRequest is tested along with the combining.
        Settings data;
        auto& iso = data.isoLayout;
        iso.setSettingMode (LedSettingMode::byPad);

        for (const auto& [pending, after] : pendingAndAfter)
        {
            // Overwrites whatever is in the slot, including the full refresh posted by the mode
            // setter above and the outcome of the previous case.
            data.ledRefreshRequest = pending;
            iso.advanceLedOfPad (pad);
            EXPECT_EQ (data.ledRefreshRequest.load(), after) << "pending " << pending;
        }
    }

    // ---- copies

    TEST (LayoutTest, ALedCopyTakesTheChosenWholeTablesAndRefreshes)
    {
        using Tables = NoteLayout::LedTables;
        struct Case
        {
            Tables which;
            bool pitchClass, pad, midiNote;
        };
        // Both none and all are included: copying no table still resolves the LEDs and posts a
        // full refresh.
        const std::vector<Case> cases {
            { Tables::none, false, false, false },    { Tables::pitchClass, true, false, false }, { Tables::pad, false, true, false },
            { Tables::midiNote, false, false, true }, { Tables::all, true, true, true },
        };

        for (const auto& c : cases)
        {
            IsoLayout from;
            FreeLayout to;
            PostedRequest posted (to);
            paintLedTables (from, 0);
            paintLedTables (to, 1);
            // By pad, the resolved table must equal the pad table entry for entry, which makes the
            // re-resolving easy to check. The mode belongs to the receiving layout and must not be
            // copied.
            to.settingMode = LedSettingMode::byPad;
            const auto pitchClassesBefore = entries (to.pitchClassLeds);
            const auto padsBefore = entries (to.padLeds);
            const auto notesBefore = entries (to.midiNoteLeds);
            SCOPED_TRACE ((int) c.which);

            to.copyLedTablesFrom (from, c.which);

            EXPECT_EQ (entries (to.pitchClassLeds), c.pitchClass ? entries (from.pitchClassLeds) : pitchClassesBefore);
            EXPECT_EQ (entries (to.padLeds), c.pad ? entries (from.padLeds) : padsBefore);
            EXPECT_EQ (entries (to.midiNoteLeds), c.midiNote ? entries (from.midiNoteLeds) : notesBefore);
            EXPECT_EQ (to.settingMode.load(), LedSettingMode::byPad);
            // Painting the tables and assigning the mode resolved nothing, so this holds only
            // because the copy resolves again, even when it copied no table.
            EXPECT_EQ (entries (to.resolvedLeds), entries (to.padLeds));
            EXPECT_EQ (posted.take(), Settings::refreshAllPads);
        }
    }

    TEST (LayoutTest, CopiedNotesBringTheirLedsAlong)
    {
        IsoLayout iso;
        FreeLayout arb;
        PostedRequest posted (arb);
        arb.pitchClassLeds.fill (0);
        // Lights a single pitch class in the receiving layout. Pad 0 brings note 30, class 33 % 12
        // = 9, and lights up; pad 1 brings 32, class 11, and stays dark. The codes thus come from
        // the receiver's own tables, as copyNotesFrom() is handed only notes.
        arb.pitchClassLeds.set (NoteLayout::pitchClassOf (30), 1); // F#, pad 0 of the isomorphic layout

        arb.copyNotesFrom (filled (iso).isoNote);

        EXPECT_EQ (entries (arb.freeNote), entries (iso.isoNote));
        EXPECT_EQ (arb.resolvedLeds[0], 1);
        EXPECT_EQ (arb.resolvedLeds[1], 0);
        EXPECT_EQ (posted.take(), Settings::refreshAllPads);
    }

    // ---- the free layout's note steps

    TEST (LayoutTest, TransposeOneValueRefusesStepsThatLeaveTheMidiRange)
    {
        struct Case
        {
            int value, step, expected;
        };
        // A step that would leave 0..127 is refused whole, not cut short: 120 + 12 = 132 leaves
        // 120, and 5 - 12 = -7 leaves 5. Landing exactly on a limit is allowed, as in 115 + 12 =
        // 127 and 12 - 12 = 0.
        const std::vector<Case> cases {
            { 127, 1, 127 }, { 0, -1, 0 },     { 64, 1, 65 }, { 64, -1, 63 },   { 60, 12, 72 },
            { 60, -12, 48 }, { 120, 12, 120 }, { 5, -12, 5 }, { 115, 12, 127 }, { 12, -12, 0 },
        };

        for (const auto& c : cases)
            EXPECT_EQ (FreeLayout::transposeOneValue (c.value, c.step), c.expected) << c.value << " by " << c.step;
    }

    // The pad takes the LED of its new pitch class or MIDI note; a refused step still refreshes.
    TEST (LayoutTest, ASteppedNoteTakesTheLedOfItsNewNote)
    {
        constexpr int pad = 29; // 60, a C: red
        struct Case
        {
            LedSettingMode mode;
            int from;
            int step;
            int note;
            int code;
        };
        // By pitch class, 60 down to 59 moves from red C to B, which is off, and 50 up to 51 lands
        // on the yellow Eb. By MIDI note the code comes from the two entries set below: 52 is red
        // and 120 is yellow.
        const std::vector<Case> cases {
            { LedSettingMode::byPitchClass, 60, -1, 59, 0 },                                                    // B
            { LedSettingMode::byPitchClass, 50, 1, 51, 1 },                                                     // Eb
            { LedSettingMode::byPitchClass, 60, -12, 48, 2 }, { LedSettingMode::byPitchClass, 127, 1, 127, 0 }, // refused: G stays off
            { LedSettingMode::byMidiNote, 51, 1, 52, 2 },     { LedSettingMode::byMidiNote, 120, 12, 120, 1 },  // refused
        };

        for (const auto& c : cases)
        {
            FreeLayout arb;
            PostedRequest posted (arb);
            arb.midiNoteLeds.set (52, 2);
            arb.midiNoteLeds.set (120, 1);
            arb.settingMode = c.mode;
            // Set directly, so the pad's LED is out of date at this point. The refused step from
            // 120 must still resolve it to 1, which it would not if a refusal returned early.
            arb.freeNote.set (pad, c.from);

            arb.stepNote (pad, c.step);

            EXPECT_EQ (arb.freeNote[pad], c.note) << c.from << " by " << c.step;
            EXPECT_EQ (arb.resolvedLeds[pad], c.code) << c.from << " by " << c.step;
            EXPECT_EQ (posted.take(), Settings::refreshAllPads);
        }
    }

    // ---- note text

    TEST (LayoutTest, NoteNamesAndOctavesAdvanceAtA)
    {
        struct Case
        {
            int note;
            const char* name;
            int octave;
        };
        // Name and octave come from note + 3, divided by 12: the remainder picks the name, counted
        // from A, and the quotient is the octave. So 56 gives 59, G# in octave 4, and 57 gives 60,
        // A in octave 5. Below -3 division rounds towards zero: -4 has remainder -1, shown as "-",
        // and octave 0, while -15 divides evenly and is an A in octave -1.
        const std::vector<Case> cases {
            { 60, "C", 5 },  { 69, "A", 6 },  { 56, "G#", 4 }, { 57, "A", 5 }, { 30, "F#", 2 },  { 44, "G#", 3 },  { 198, "F#", 16 },
            { 58, "Bb", 5 }, { 63, "Eb", 5 }, { -3, "A", 0 },  { -4, "-", 0 }, { -15, "A", -1 }, { -16, "-", -1 },
        };

        for (const auto& c : cases)
        {
            EXPECT_EQ (NoteLayout::getNoteNameFromNumber (c.note), juce::String (c.name)) << c.note;
            EXPECT_EQ (NoteLayout::getOctaveFromNumber (c.note), c.octave) << c.note;
        }
    }

    //==============================================================================================
    // The editors follow a layout through its change messages, which need a message loop: this
    // thread's, here, whose pending messages each test delivers itself.
    class LayoutChangeTest : public ::testing::Test, private juce::ChangeListener
    {
    protected:
        // Creates the message manager on this thread before listening starts, since change
        // messages are posted through its queue.
        LayoutChangeTest()
        {
            juce::MessageManager::getInstance();
            data.isoLayout.addChangeListener (this);
            data.freeLayout.addChangeListener (this);
        }

        // The listeners are removed while this object can still be called. The message manager
        // goes after that, so the next test starts with a new one.
        ~LayoutChangeTest() override
        {
            data.isoLayout.removeChangeListener (this);
            data.freeLayout.removeChangeListener (this);
            juce::MessageManager::deleteInstance();
        }

        // Delivers what is pending and returns which layouts announced a change since the last call.
        std::vector<const juce::ChangeBroadcaster*> announced()
        {
            // Delivers synchronously on this thread, without running a message loop. The
            // isomorphic layout is always first, so results come in a fixed order, and several
            // changes of one layout since the last call are merged into one callback.
            data.isoLayout.dispatchPendingMessages();
            data.freeLayout.dispatchPendingMessages();
            // Hands over the collected list and leaves an empty one, so the next call starts from
            // nothing.
            return std::exchange (changed, {});
        }

        Settings data;

    private:
        void changeListenerCallback (juce::ChangeBroadcaster* source) override { changed.push_back (source); }

        // Addresses of the layouts inside data, kept only for comparison and not owned.
        std::vector<const juce::ChangeBroadcaster*> changed;
    };

    TEST_F (LayoutChangeTest, EveryChangeOfALayoutIsAnnouncedByThatLayout)
    {
        // Taken as pointers to the base class, the form in which the callback receives its source,
        // so that the lists can be compared directly.
        const juce::ChangeBroadcaster* iso = &data.isoLayout;
        const juce::ChangeBroadcaster* arb = &data.freeLayout;
        using Announced = std::vector<const juce::ChangeBroadcaster*>;
        // Discards anything announced while the model was being set up, which would otherwise be
        // counted in the first case.
        announced();

        struct Case
        {
            const char* name;
            std::function<void (Settings&)> change;
            Announced expected;
        };
        // The cases share one model and their order matters. The isomorphic layout is the active
        // one at first, so the first transposition announces it; after "made active" the same call
        // announces the free layout. The last case shows that a request for the engine alone does
        // not trouble the editors.
        const std::vector<Case> cases {
            { "refresh", [] (Settings& m) { m.freeLayout.refresh(); }, { arb } },
            { "setting mode", [] (Settings& m) { m.isoLayout.setSettingMode (LedSettingMode::byPad); }, { iso } },
            { "LED mode", [] (Settings& m) { m.freeLayout.setLedDisplayMode (LedDisplayMode::redOnly); }, { arb } },
            { "clear", [] (Settings& m) { m.isoLayout.clearLEDs(); }, { iso } },
            { "LED advance", [] (Settings& m) { m.isoLayout.advanceLedOfPad (3); }, { iso } },
            { "LED copy", [] (Settings& m) { m.freeLayout.copyLedTablesFrom (m.isoLayout, NoteLayout::LedTables::all); }, { arb } },
            { "interval", [] (Settings& m) { m.isoLayout.setUpRight (4); }, { iso } },
            { "note step", [] (Settings& m) { m.freeLayout.stepNote (0, 1); }, { arb } },
            { "notes copied", [] (Settings& m) { m.freeLayout.copyNotesFrom (m.isoLayout.isoNote); }, { arb } },
            { "transposed", [] (Settings& m) { m.transpose (1); }, { iso } },
            { "made active", [] (Settings& m) { m.activateLayout (m.freeLayout); }, { arb } },
            { "active transposed", [] (Settings& m) { m.transpose (-12); }, { arb } },
            { "LED request only", [] (Settings& m) { m.postLedRefresh (4); }, {} },
        };

        for (const auto& c : cases)
        {
            c.change (data);
            EXPECT_EQ (announced(), c.expected) << c.name;
        }
    }

    TEST_F (LayoutChangeTest, APresetLoadAnnouncesBothLayouts)
    {
        const juce::TemporaryFile file (".manta");
        // Without a written file the load would have nothing to read, so a failure ends the test
        // here.
        ASSERT_TRUE (data.writePresetFile (file.getFile()));
        // Drops whatever is pending from setting up and writing, so that both announcements below
        // come from the load.
        announced();

        data.readPresetFile (file.getFile());

        // Each layout appears once, however many of its tables the load replaced, and the
        // isomorphic one comes first because announced() delivers it first.
        EXPECT_EQ (announced(), (std::vector<const juce::ChangeBroadcaster*> { &data.isoLayout, &data.freeLayout }));
    }
}

} // namespace padloom
