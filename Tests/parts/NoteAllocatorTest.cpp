/*
 * Drives a NoteAllocator with pad presses, releases and raw readings, and checks the MIDI bytes
 * that reach a recording sink and, in some tests, what a listener is told about channels. The
 * allocator, its settings, its two channel sources and both recorders live in one fixture, and
 * tests change the settings between calls to see what a sounding note keeps and what a new note
 * picks up. Tables cover the fast velocity decisions, changes under a sounding note and the mono
 * modes. A seeded random run at the end pairs every note on with its note off across the
 * combinations of modes.
 */
#include <array>
#include <functional>
#include <map>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "parts/MpeChannels.h"
#include "parts/NoteAllocator.h"
#include "parts/RotatingChannels.h"
#include "support/CaseName.h"
#include "support/FixedSettings.h"
#include "support/MidiBytes.h"
#include "support/RecordingSink.h"

namespace padloom
{

// Pads to notes, by the settings' modes.
namespace
{
    using namespace MidiBytes;
    using CaseNames::operator<<;

    // What the allocator tells about channels, one line each.
    class RecordingListener : public NoteChannelListener
    {
    public:
        // A plain release tells this alone. When another pad takes the channel, this comes first
        // and channelTaken follows for the same pad.
        void ownedChannelFreed (int pad, int channel) override
        {
            told.push_back ("pad " + std::to_string (pad) + " freed channel " + std::to_string (channel));
        }

        void channelTaken (int pad) override { told.push_back ("pad " + std::to_string (pad) + " lost its channel"); }

        void memberNoteStarting (int pad, int channel, int bend) override
        {
            // 8192 is the centre of MIDI's 14-bit pitch bend range, so an unbent note gets the
            // shorter line.
            told.push_back ("pad " + std::to_string (pad) + " starts on member " + std::to_string (channel)
                            + (bend == 8192 ? "" : " bent to " + std::to_string (bend)));
        }

        void memberNoteStopping (int pad, int channel) override
        {
            told.push_back ("pad " + std::to_string (pad) + " stops on member " + std::to_string (channel));
        }

        // Only ever appended to: clearing the MIDI sink leaves it alone, so an expected list has
        // to hold everything told since the test began.
        std::vector<std::string> told;
    };

    class NoteAllocatorTest : public ::testing::Test
    {
    protected:
        // A reading in the fast velocity mode, as the engine hands it over: with the pad's last.
        void touch (int pad, int value)
        {
            // The reading goes out before the new value is stored. The other way round, previous
            // and value would be equal and no pad would ever be seen going down.
            reading (pad, pads[(size_t) pad], value);
            pads[(size_t) pad] = value;
        }

        // Takes the previous value from the caller and leaves pads untouched, so a test can
        // present readings that do not follow from each other.
        PadMove reading (int pad, int previous, int value) { return notes.reading ({ pad, previous, value }); }

        void setNote (int pad, int note) { settings.notes[(size_t) pad] = note; }

        std::vector<Bytes> sent() const { return midi.bytes(); }

        FixedSettings settings;
        RecordingSink midi;
        RotatingChannels channels;
        MpeChannels mpeChannels;
        RecordingListener listener;
        // Declared after everything it is constructed with, since members are built in declaration
        // order and destroyed in the reverse one.
        NoteAllocator notes { settings, midi, channels, mpeChannels, listener };
        // The last value touch() gave each pad; 0 means up, which is how every pad begins.
        std::array<int, 48> pads {};
    };

    // Joins the fixture with a table's case type. WithParamInterface is used because TestWithParam
    // would bring in a second ::testing::Test base. Each case type makes a fixture class of its
    // own, so the suites stay apart.
    template <typename Case>
    class NoteAllocatorCaseTest : public NoteAllocatorTest, public ::testing::WithParamInterface<Case>
    {
    };

    //==============================================================================================
    TEST_F (NoteAllocatorTest, APolyphonicNoteGoesOutOnTheBaseChannelWithItsVelocity)
    {
        settings.channel = 5;
        setNote (12, 60);

        notes.press (12, 90);
        EXPECT_EQ (notes.noteOf (12).channel, 5);
        EXPECT_FALSE (notes.noteOf (12).ownsChannel());
        // The second argument is the pad's last value. It does not show in the note off; the mono
        // modes use it as the velocity of a restarted note.
        notes.release (12, 100);

        EXPECT_EQ (sent(), std::vector<Bytes> ({ noteOn (5, 60, 90), noteOff (5, 60) }));
        EXPECT_FALSE (notes.isSounding (12));
    }

    // Level 0.5 (pad value 105) is velocity 64.
    struct ReadingCase
    {
        std::string name;
        std::vector<std::pair<int, int>> readings; // previous, value
        std::vector<Bytes> expected;
    };

    using NoteAllocatorReadingTest = NoteAllocatorCaseTest<ReadingCase>;

    // Calls reading() rather than touch(), so the previous values are exactly those of the table,
    // even where they contradict the reading before.
    TEST_P (NoteAllocatorReadingTest, TheFastVelocityModeDecidesFromTheReadings)
    {
        setNote (3, 50);

        for (const auto& [previous, value] : GetParam().readings)
            reading (3, previous, value);

        EXPECT_EQ (sent(), GetParam().expected);
    }

    // A start needs a previous value of 0 and a new one above it: 0 to 105 starts, 105 to 180 does
    // not. A stop depends on the note that sounds, not on the previous value, so 0 to 0 still ends
    // it, while 180 to 0 without a note sends nothing. The full level here is 210, which makes 105
    // the level 0.5.
    INSTANTIATE_TEST_SUITE_P (
        Table, NoteAllocatorReadingTest,
        ::testing::Values (
            ReadingCase { "TheFirstReadingStartsWithTheVelocityOfItsLevel", { { 0, 105 }, { 105, 180 }, { 180, 0 } }, { noteOn (1, 50, 64), noteOff (1, 50) } },
            ReadingCase { "APadDownWithoutANoteStartsNone", { { 105, 180 }, { 180, 0 } }, {} },
            ReadingCase { "AClearedReadingStillStopsTheSoundingNote", { { 0, 105 }, { 0, 0 } }, { noteOn (1, 50, 64), noteOff (1, 50) } },
            ReadingCase { "TheFullLevelIsVelocity127", { { 0, 210 } }, { noteOn (1, 50, 127) } }),
        CaseName());

    TEST_F (NoteAllocatorTest, APadThatSoundsNeverStartsAgainNorIsHeldTwice)
    {
        for (const auto polyMono : polyMonoModes)
        {
            SCOPED_TRACE ((int) polyMono);
            settings.polyMonoMode = polyMono;
            // Drops the note off that stopAll sent at the end of the round before; otherwise the
            // size check below would count it.
            midi.clear();

            notes.press (7, 80);
            notes.press (7, 90);

            EXPECT_EQ (sent().size(), 1u);
            // Only the mono modes keep a list of held pads, and the second press must not add the
            // pad to it again.
            EXPECT_EQ (notes.heldPads().size(), polyMono == PolyMono::polyphonic ? 0 : 1);
            notes.stopAll();
        }
    }

    //==============================================================================================
    // Every note stops as it started.

    struct RecordCase
    {
        std::string name;
        // Applied between the press and the release, while the note sounds.
        std::function<void (FixedSettings&)> change;
    };

    using NoteAllocatorRecordTest = NoteAllocatorCaseTest<RecordCase>;

    // The expected bytes are the same for all cases: channel 1 and note 50, as at the press.
    // Looking either up again at the release would fail, for instance with note 51 after the note
    // table changed.
    TEST_P (NoteAllocatorRecordTest, ANoteStopsWhereItWentOutWhateverChangedMeanwhile)
    {
        setNote (4, 50);
        notes.press (4, 64);

        GetParam().change (settings);
        notes.release (4, 100);

        EXPECT_EQ (sent(), std::vector<Bytes> ({ noteOn (1, 50, 64), noteOff (1, 50) }));
    }

    INSTANTIATE_TEST_SUITE_P (Table, NoteAllocatorRecordTest,
                              ::testing::Values (RecordCase { "TheBaseChannel", [] (FixedSettings& s) { s.channel = 3; } },
                                                 RecordCase { "TheNoteTable", [] (FixedSettings& s) { s.notes[4] += 1; } },
                                                 RecordCase { "TheActiveLayout", [] (FixedSettings& s) { s.notes.fill (70); } },
                                                 RecordCase { "TheExpressionMode", [] (FixedSettings& s) { s.mode = ExpressionMode::controllerPerNote; } }),
                              CaseName());

    // A note begun in the per-note mode stops on its own channel whatever the mode is then, and
    // gives the channel back.
    TEST_F (NoteAllocatorTest, ANoteStopsOnTheChannelItOwnedAfterTheModeChanged)
    {
        // With two channels the rotation runs 2, 1, 2. The release happens in another mode and
        // still has to free channel 2, so that pad 1 gets it in the last press without taking it
        // from anyone. Had it stayed held, the listener would have been told more than the one
        // line.
        settings.mode = ExpressionMode::controllerPerNote;
        settings.multiChannels = 2;
        setNote (0, 60);
        setNote (1, 62);

        notes.press (0, 64);
        settings.mode = ExpressionMode::polyAftertouch;
        notes.release (0, 105);
        settings.mode = ExpressionMode::controllerPerNote;
        notes.press (0, 64);
        notes.press (1, 64);

        EXPECT_EQ (sent(), std::vector<Bytes> ({ noteOn (2, 60, 64), noteOff (2, 60), noteOn (1, 60, 64), noteOn (2, 62, 64) }));
        EXPECT_EQ (listener.told, std::vector<std::string> ({ "pad 0 freed channel 2" }));
    }

    //==============================================================================================
    // The per-note controller mode: a channel for each note, whatever the base channel is.

    // Channels 2, 1, then C takes channel 2 from A, whose release then has nothing to stop.
    TEST_F (NoteAllocatorTest, ANoteTakesTheNextChannelFromItsPadWhenEveryChannelIsHeld)
    {
        settings.mode = ExpressionMode::controllerPerNote;
        settings.multiChannels = 2;
        // Set to a channel that must not turn up in the bytes, as the per-note mode does not use
        // the base channel.
        settings.channel = 7;
        const int a = 0, b = 9, c = 17;
        setNote (a, 60);
        setNote (b, 62);
        setNote (c, 64);

        notes.press (a, 64);
        notes.press (b, 64);
        notes.press (c, 64);
        notes.release (a, 150);

        // The old note goes off before the new one starts on the same channel, so channel 2 never
        // carries both.
        EXPECT_EQ (sent(), std::vector<Bytes> ({ noteOn (2, 60, 64), noteOn (1, 62, 64), noteOff (2, 60), noteOn (2, 64, 64) }));
        EXPECT_EQ (listener.told, std::vector<std::string> ({ "pad 0 freed channel 2", "pad 0 lost its channel" }));
        EXPECT_EQ (notes.noteOf (c).channel, 2);
        EXPECT_TRUE (notes.noteOf (c).ownsChannel());
    }

    TEST_F (NoteAllocatorTest, LoweringTheChannelCountKeepsSoundingChannelsAndRotatesOverTheNewCount)
    {
        settings.mode = ExpressionMode::controllerPerNote;

        for (int pad = 1; pad <= 6; ++pad)
            setNote (pad, 60 + pad);

        for (int pad = 1; pad <= 4; ++pad)
            touch (pad, 105);

        // Pads 1 to 4 hold channels 2 to 5. Under the new count the rotation wraps to 1 for pad 5
        // and then reaches 2, which it takes from pad 1, hence the note off for 61. Pad 4 keeps
        // channel 5, though it lies above the count, until its pad comes up.
        settings.multiChannels = 3;
        touch (5, 105);
        touch (6, 105);
        touch (4, 0);

        EXPECT_EQ (sent(), std::vector<Bytes> ({ noteOn (2, 61, 64), noteOn (3, 62, 64), noteOn (4, 63, 64), noteOn (5, 64, 64), noteOn (1, 65, 64),
                                                 noteOff (2, 61), noteOn (2, 66, 64), noteOff (5, 64) }));
    }

    //==============================================================================================
    // The mono modes

    struct MonoCase
    {
        std::string name;
        PolyMono polyMono;
        // Each list has to end with both pads up, because the test also checks that no pad is
        // still held.
        std::vector<std::pair<int, int>> touches; // pad, value
        std::vector<Bytes> expected;
    };

    using NoteAllocatorMonoTest = NoteAllocatorCaseTest<MonoCase>;

    TEST_P (NoteAllocatorMonoTest, HandsTheSingleNoteFromPadToPad)
    {
        const auto& c = GetParam();
        settings.polyMonoMode = c.polyMono;
        setNote (0, 60);
        setNote (9, 62);

        for (const auto& [pad, value] : c.touches)
            touch (pad, value);

        EXPECT_EQ (sent(), c.expected);
        EXPECT_TRUE (notes.heldPads().empty());
    }

    // Pad 0 (A, note 60) at 105 starts with velocity 64, pad 9 (B, note 62) at 84 with 51; a
    // restart after B's release takes B's last value, 84, as its velocity.
    constexpr int a = 0, b = 9;

    // The order of the messages tells the modes apart. Legato sends the new note on before the old
    // note off, so the two overlap; retrigger sends the off first. Releasing the sounding pad
    // returns to the one still held, so B coming up from 84 restarts note 60 with velocity 84.
    // Releasing a silent held pad sends nothing, because its note was stopped at the handover.
    INSTANTIATE_TEST_SUITE_P (
        Table, NoteAllocatorMonoTest,
        ::testing::Values (MonoCase { "LegatoReleaseOfTheSoundingPad",
                                      PolyMono::monoLegato,
                                      { { a, 105 }, { b, 84 }, { b, 0 }, { a, 0 } },
                                      { noteOn (1, 60, 64), noteOn (1, 62, 51), noteOff (1, 60), noteOn (1, 60, 84), noteOff (1, 62), noteOff (1, 60) } },
                           MonoCase { "LegatoReleaseOfASilentHeldPad",
                                      PolyMono::monoLegato,
                                      { { a, 105 }, { b, 84 }, { a, 0 }, { b, 0 } },
                                      { noteOn (1, 60, 64), noteOn (1, 62, 51), noteOff (1, 60), noteOff (1, 62) } },
                           MonoCase { "RetriggerReleaseOfASilentHeldPad",
                                      PolyMono::monoRetrigger,
                                      { { a, 105 }, { b, 84 }, { a, 0 }, { b, 0 } },
                                      { noteOn (1, 60, 64), noteOff (1, 60), noteOn (1, 62, 51), noteOff (1, 62) } },
                           MonoCase { "RetriggerReleaseOfTheSoundingPad",
                                      PolyMono::monoRetrigger,
                                      { { a, 105 }, { b, 84 }, { b, 0 }, { a, 0 } },
                                      { noteOn (1, 60, 64), noteOff (1, 60), noteOn (1, 62, 51), noteOff (1, 62), noteOn (1, 60, 84), noteOff (1, 60) } },
                           MonoCase { "AHeldPadMovingStartsNothing",
                                      PolyMono::monoLegato,
                                      { { a, 105 }, { b, 84 }, { a, 150 }, { a, 0 }, { b, 0 } },
                                      { noteOn (1, 60, 64), noteOn (1, 62, 51), noteOff (1, 60), noteOff (1, 62) } }),
        CaseName());

    TEST_F (NoteAllocatorTest, AMonoNoteStopsTheNotesBegunPolyphonically)
    {
        setNote (a, 60);
        setNote (b, 62);
        setNote (2, 64);
        notes.press (a, 64);
        notes.press (b, 64);

        settings.polyMonoMode = PolyMono::monoRetrigger;
        notes.press (2, 64);

        // Both polyphonic notes go off before the mono note starts. Their pads do not join the
        // held list, which contains pad 2 alone.
        EXPECT_EQ (sent(), std::vector<Bytes> ({ noteOn (1, 60, 64), noteOn (1, 62, 64), noteOff (1, 60), noteOff (1, 62), noteOn (1, 64, 64) }));
        EXPECT_EQ (notes.heldPads(), std::vector<int> ({ 2 }));
    }

    // The exit pass: a release stops its note, and the pad held before it does not start again.
    TEST_F (NoteAllocatorTest, RefusingNewNotesStopsNotesAndStartsNone)
    {
        settings.polyMonoMode = PolyMono::monoLegato;
        setNote (a, 60);
        setNote (b, 62);
        notes.press (a, 64);
        notes.press (b, 51);
        // Leaves only what happens after new notes are refused to be compared.
        midi.clear();

        notes.acceptNewNotes (false);
        // Pad a is still held, so in legato this release would normally restart note 60 with
        // velocity 84. Only the note off for 62 may come out, and the press after it sends nothing
        // either.
        notes.release (b, 84);
        notes.press (a, 64);

        EXPECT_EQ (sent(), std::vector<Bytes> ({ noteOff (1, 62) }));
    }

    TEST_F (NoteAllocatorTest, StopAllStopsEveryNoteAndForgetsTheHeldPads)
    {
        settings.mode = ExpressionMode::controllerPerNote;
        setNote (a, 60);
        setNote (b, 62);
        notes.press (a, 64);
        notes.press (b, 64);

        notes.stopAll();
        EXPECT_EQ (sent(), std::vector<Bytes> ({ noteOn (2, 60, 64), noteOn (3, 62, 64), noteOff (2, 60), noteOff (3, 62) }));
        EXPECT_EQ (listener.told, std::vector<std::string> ({ "pad 0 freed channel 2", "pad 9 freed channel 3" }));

        // The polyphonic part above keeps no held pads, so forgetting them can only be checked
        // after a press in a mono mode.
        settings.polyMonoMode = PolyMono::monoLegato;
        notes.press (a, 64);
        notes.stopAll();
        EXPECT_TRUE (notes.heldPads().empty());
        EXPECT_FALSE (notes.isSounding (a));
    }

    //==============================================================================================
    // Whatever the touches, once every pad is up every note that went on has gone off on the
    // channel it went on. Settings change only while no pad is held.

    TEST_F (NoteAllocatorTest, RandomTouchesLeaveNoNoteSoundingOnceEveryPadIsUp)
    {
        // The fixed seed gives the same generator output on each run. The distributions are left
        // to the standard library, so another library may draw other touches from it.
        std::mt19937 random (20240611);
        const auto chance = [&random] (int percent) { return std::uniform_int_distribution<int> (0, 99) (random) < percent; };
        const auto between = [&random] (int low, int high) { return std::uniform_int_distribution<int> (low, high) (random); };

        // The notes run from 36 to 60, which is 25 notes for 48 pads, so some pads are bound to
        // share a note.
        for (int pad = 0; pad < 48; ++pad)
            setNote (pad, 36 + between (0, 24));

        for (const auto polyMono : polyMonoModes)
        {
            for (bool fastVelocity : { true, false })
            {
                for (const auto expressionMode : expressionModes)
                {
                    SCOPED_TRACE ("polyMono " + std::to_string ((int) polyMono) + ", fastVel " + std::to_string (fastVelocity) + ", expressionMode "
                                  + std::to_string ((int) expressionMode));
                    settings.polyMonoMode = polyMono;
                    settings.mode = expressionMode;
                    settings.multiChannels = between (2, 16);
                    // All rounds use one allocator and one sink, so the held pads and the recorded
                    // bytes of the round before are cleared here. The pad values are already 0, as
                    // each round ends by lifting every pad.
                    notes.clearHeldPads();
                    midi.clear();

                    // The Manta velocity mode starts a note as its pad goes down, and stops it as
                    // the pad comes up.
                    const auto set = [&] (int pad, int value) {
                        // Read before anything else, since touch() overwrites the stored value.
                        const int previous = pads[(size_t) pad];

                        // With fast velocity the allocator decides from the readings. Otherwise
                        // the test does: it calls press or release only when the pad goes down or
                        // comes up, and a move between two values above 0 sends nothing.
                        if (fastVelocity)
                            touch (pad, value);
                        else if (previous == 0 && value != 0)
                            notes.press (pad, between (1, 127));
                        else if (previous != 0 && value == 0)
                            notes.release (pad, previous);

                        pads[(size_t) pad] = value;
                    };

                    for (int report = 0; report < 300; ++report)
                    {
                        for (int touched = between (1, 4); touched > 0; --touched)
                        {
                            const int pad = between (0, 47);
                            // The condition covers both tests: a pad that is up always goes down,
                            // and one that is down moves with a chance of 70 in 100 and comes up
                            // otherwise.
                            set (pad, pads[(size_t) pad] == 0 || chance (70) ? between (1, 255) : 0);
                        }
                    }

                    // In a mono mode, lifting the sounding pad may restart one still held. That
                    // pad has a higher number and is lifted later in this loop, so nothing is left
                    // at the end.
                    for (int pad = 0; pad < 48; ++pad)
                        set (pad, 0);

                    std::map<std::pair<int, int>, int> sounding; // channel, note
                    int started = 0;

                    for (const auto& m : sent())
                    {
                        // The key is the channel as it stands in the status byte, counted from 0,
                        // with the note number. A key seen for the first time starts at 0.
                        int& count = sounding[{ m[0] & 0x0f, m[1] }];

                        if (kindOf (m) == 0x90)
                        {
                            // A note on with velocity 0 counts as a note off in MIDI, so such a
                            // message would not be a start.
                            EXPECT_GT (m[2], 0);
                            // Two pads sharing a note on one channel bring this to 2, and it then
                            // takes two note offs to return to 0.
                            ++count;
                            ++started;
                        }
                        else if (count > 0)
                        {
                            --count;
                        }
                    }

                    // Without a single start the counts below would all be 0 and the round would
                    // prove nothing.
                    EXPECT_GT (started, 0);

                    // A count left above 0 is a note that never went off; the message adds 1 to
                    // give the channel as the settings number it.
                    for (const auto& [channelAndNote, count] : sounding)
                        EXPECT_EQ (count, 0) << "channel " << channelAndNote.first + 1 << " note " << channelAndNote.second;
                }
            }
        }
    }
}

} // namespace padloom
