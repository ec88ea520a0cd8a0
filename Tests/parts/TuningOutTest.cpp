#include <vector>

#include <gtest/gtest.h>

#include "parts/TuningOut.h"
#include "support/EqualSteps.h"
#include "support/RecordingSink.h"

namespace padloom
{

// The bytes of MIDI Tuning Standard messages and the MPE bends, against values worked by hand.
namespace
{
    using Bytes = RecordingSink::Bytes;

    Tuning tuningOf (const juce::String& scale, const juce::String& map = {})
    {
        juce::String error;
        const auto tuning = Tuning::fromFiles ({ "t.scl", scale, "t.kbm", map }, error);
        EXPECT_TRUE (tuning.has_value()) << error;
        return tuning.value_or (Tuning());
    }

    // The data of the note's entry in the messages: its three frequency bytes.
    Bytes entryOf (const std::vector<Bytes>& messages, int note)
    {
        for (const auto& m : messages)
            for (size_t i = 7; i + 3 < m.size(); i += 4)
                if (m[i] == note)
                    return { m[i + 1], m[i + 2], m[i + 3] };

        return {};
    }

    TEST (TuningOut, SingleNoteTuningGivesEveryMappedNoteInMessagesOf64)
    {
        RecordingSink midi;

        // 19 steps from middle C: note 61 is 63.158 cents above it, 10348/16384 of a semitone.
        TuningOut::sendSingleNoteTuning (midi, tuningOf (equalStepsScale (19)));
        const auto messages = midi.bytesOn (MidiSink::Route::main);

        ASSERT_EQ (messages.size(), 2u);
        EXPECT_EQ (Bytes (messages[0].begin(), messages[0].begin() + 7), Bytes ({ 0xf0, 0x7f, 0x7f, 0x08, 0x02, 0x00, 64 }));
        EXPECT_EQ (messages[0].size(), 7u + 4 * 64 + 1);
        EXPECT_EQ (messages[0].back(), 0xf7);
        EXPECT_EQ (entryOf (messages, 60), Bytes ({ 60, 0, 0 }));
        EXPECT_EQ (entryOf (messages, 61), Bytes ({ 60, 10348 >> 7, 10348 & 127 }));
        EXPECT_EQ (entryOf (messages, 79), Bytes ({ 72, 0, 0 }));

        // Three semitones a key: far below MIDI's lowest note and far above its highest, held at
        // the ends, and never 7F 7F 7F, which means "no change".
        midi.clear();
        TuningOut::sendSingleNoteTuning (midi, tuningOf ("minor thirds\n1\n300.0\n"));
        EXPECT_EQ (entryOf (midi.bytes(), 0), Bytes ({ 0, 0, 0 }));
        EXPECT_EQ (entryOf (midi.bytes(), 127), Bytes ({ 127, 127, 126 }));
    }

    // Pitches at the two ends of MIDI's range, each on the reference key of a 12-tone mapping. Just
    // below note 128 (13 289.75 Hz) a pitch rounds to the last step of the range, which would be
    // 7F 7F 7F, "no change": it stops one step short. Below note 0 it is note 0.
    TEST (TuningOut, PitchesAtTheEndsOfTheRangeAreSentAsPitches)
    {
        RecordingSink midi;

        struct Case
        {
            int key;
            const char* hertz;
            Bytes entry;
        };
        const std::vector<Case> cases {
            { 127, "13289.72", { 127, 127, 126 } }, // 0.004 cent below note 128
            { 127, "13289.0", { 127, 127, 112 } },  // 0.098 cent below: 16368/16384 of a semitone
            { 0, "8.1758", { 0, 0, 0 } },           // a hair above note 0, which it rounds to
            { 0, "8.0", { 0, 0, 0 } },              // below note 0
        };

        for (const auto& c : cases)
        {
            SCOPED_TRACE (c.hertz);
            midi.clear();
            const auto map = "0\n0\n127\n60\n" + juce::String (c.key) + "\n" + c.hertz + "\n0\n";
            TuningOut::sendSingleNoteTuning (midi, tuningOf (equalStepsScale (12), map));
            EXPECT_EQ (entryOf (midi.bytes(), c.key), c.entry);
        }
    }

    TEST (TuningOut, UnmappedNotesAreLeftOut)
    {
        RecordingSink midi;

        TuningOut::sendSingleNoteTuning (midi, tuningOf (equalStepsScale (12), "0\n60\n71\n60\n69\n440.0\n0\n"));
        const auto messages = midi.bytes();

        ASSERT_EQ (messages.size(), 1u);
        EXPECT_EQ (messages[0][6], 12);
        EXPECT_EQ (entryOf (messages, 69), Bytes ({ 69, 0, 0 }));
        EXPECT_EQ (entryOf (messages, 59), Bytes());
    }

    TEST (TuningOut, BendsToTheNearestTwelveToneNoteWithinTheRange)
    {
        const auto nineteen = tuningOf (equalStepsScale (19));
        const auto twelve = Tuning();

        struct Case
        {
            const Tuning& tuning;
            int note, range, wantNote, wantBend;
        };
        const std::vector<Case> cases {
            { twelve, 61, 48, 61, 8192 },   { twelve, 130, 48, 130, 8192 }, // the built-in tuning sends the layout's note as it is
            { nineteen, 60, 48, 60, 8192 }, { nineteen, 61, 48, 61, 8129 }, // 63.158 cents: 36.842 below 61, 62.9 steps of 48 semitones
            { nineteen, 62, 48, 61, 8237 },                                 // 126.316 cents: 26.316 above 61
            { nineteen, 61, 2, 61, 6683 },                                  // the same at 2 semitones
            { nineteen, 61, 0, 61, 8192 },
        };

        for (const auto& c : cases)
        {
            const auto bent = TuningOut::bendFor (c.tuning, c.note, c.range);
            ASSERT_TRUE (bent.has_value()) << c.note;
            EXPECT_EQ (bent->note, c.wantNote) << c.note << " at " << c.range;
            EXPECT_EQ (bent->bend, c.wantBend) << c.note << " at " << c.range;
        }

        // Nothing plays a note the mapping leaves out, nor one beyond MIDI's notes.
        EXPECT_FALSE (TuningOut::bendFor (nineteen, 128, 48).has_value());
        EXPECT_FALSE (TuningOut::bendFor (tuningOf (equalStepsScale (12), "0\n60\n71\n60\n69\n440.0\n0\n"), 59, 48).has_value());
    }
}

} // namespace padloom
