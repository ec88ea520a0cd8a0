/*
 * Checks how the text of a Scala scale and of a keyboard mapping becomes one frequency per note.
 * The data is followed in the order it travels: the two parsers come first, driven by tables of
 * good and broken texts, then Tuning::of, which joins a scale and a mapping, then
 * Tuning::fromFiles, which does the whole path from texts or from files on disk. These steps
 * return an optional and explain a refusal through an error string passed in by reference, so the
 * tests look at the optional before they use the value. The tests of single notes go through
 * tuningOf, which parses and joins in one call.
 */
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/CaseName.h"
#include "model/Tuning.h"
#include "support/EqualSteps.h"
#include "support/Fifo.h"

namespace padloom
{

// Scala scales and keyboard mappings as published with the Scala program, read into the frequency
// of every note; frequencies are checked against values worked out by hand.
namespace
{
    // Note 60 in 12-tone equal temperament, nine semitones below A: 440 / 2^(9/12).
    constexpr double middleC = 261.6255653005986;

    struct ScaleCase
    {
        std::string name;
        std::string text;
        std::string description;
        // One entry for each pitch line, in the order of the text. The unison 1/1 is not listed in
        // a Scala file, so cents[0] is degree 1, and the last entry is the period.
        std::vector<double> cents;
    };

    // GoogleTest prints a parameter through this operator, so a failing case shows its name and
    // not a dump of the struct.
    std::ostream& operator<< (std::ostream& out, const ScaleCase& c)
    {
        return out << c.name;
    }

    class ScaleTest : public ::testing::TestWithParam<ScaleCase>
    {
    };

    TEST_P (ScaleTest, ReadsTheDescriptionAndEveryDegreeInCents)
    {
        juce::String error;
        const auto scale = Tuning::parseScale (GetParam().text, "s.scl", error);

        // ASSERT and not EXPECT: the lines below dereference scale, which holds nothing after a
        // refusal. The size is asserted further down for the same reason, as the loop indexes both
        // lists.
        ASSERT_TRUE (scale.has_value()) << error;
        EXPECT_EQ (scale->description, juce::String (GetParam().description));
        ASSERT_EQ (scale->cents.size(), GetParam().cents.size());

        for (size_t i = 0; i < scale->cents.size(); ++i)
            EXPECT_NEAR (scale->cents[i], GetParam().cents[i], 1e-6) << "degree " << i + 1;
    }

    // A period in the number makes it cents, even a trailing one as in "800."; without one it is a
    // ratio, so "3" is 3/1, or 1200 * log2(3) = 1901.955 cents. Pitches need not ascend: the
    // twelfth stands before the smaller period. A blank line counts as the description when it
    // comes first after the comments, but is passed over between pitches.
    INSTANTIATE_TEST_SUITE_P (
        Table, ScaleTest,
        ::testing::Values (ScaleCase { "Cents", "Three equal steps\n3\n400.0\n800.\n1200.0\n", "Three equal steps", { 400.0, 800.0, 1200.0 } },
                           ScaleCase { "Ratios", "Just triad\n3\n5/4\n3/2\n2/1\n", "Just triad", { 386.3137138648348, 701.9550008653874, 1200.0 } },
                           ScaleCase { "IntegersAreRatiosOverOne", "Twelfth\n2\n3\n2\n", "Twelfth", { 1901.9550008653873, 1200.0 } },
                           ScaleCase { "CommentsAndTextAfterEachValue",
                                       "! triad.scl\n!\nA triad, commented\n 3 ! pitches\n!\n 386.31371 cents\n3/2\tfifth\n\n 2/1 octave\n",
                                       "A triad, commented",
                                       { 386.31371, 701.9550008653874, 1200.0 } },
                           ScaleCase { "ABlankDescription", "! blank.scl\n\n1\n2/1\n", "", { 1200.0 } },
                           ScaleCase { "NegativeCentsBelowThePeriod", "Down\n2\n-50.0\n1200.0\n", "Down", { -50.0, 1200.0 } },
                           ScaleCase { "WindowsLineEnds", "Equal\r\n2\r\n600.0\r\n2/1\r\n", "Equal", { 600.0, 1200.0 } }),
        CaseName());

    // Serves both the scale and the mapping tables; error is the complete expected message, with
    // the file name and the line.
    struct BrokenCase
    {
        std::string name;
        std::string text;
        std::string error;
    };

    std::ostream& operator<< (std::ostream& out, const BrokenCase& c)
    {
        return out << c.name;
    }

    class BrokenScaleTest : public ::testing::TestWithParam<BrokenCase>
    {
    };

    TEST_P (BrokenScaleTest, SaysWhereAndWhatInOneLine)
    {
        juce::String error;
        EXPECT_FALSE (Tuning::parseScale (GetParam().text, "s.scl", error).has_value());
        EXPECT_EQ (error.toStdString(), GetParam().error);
    }

    INSTANTIATE_TEST_SUITE_P (
        Table, BrokenScaleTest,
        ::testing::Values (BrokenCase { "Empty", "", "s.scl: line 1: the file is empty" },
                           BrokenCase { "OnlyComments", "! a\n! b\n", "s.scl: line 2: the file is empty" },
                           BrokenCase { "NoCount", "Desc\n", "s.scl: line 1: the file ends before the number of notes" },
                           BrokenCase { "ACountThatIsNoNumber", "Desc\nmany\n", "s.scl: line 2: not a number for the number of notes: \"many\"" },
                           BrokenCase { "NoPitchAtAll", "Desc\n0\n", "s.scl: line 2: the number of notes must be 1 to 100000, not 0" },
                           BrokenCase { "FewerPitchesThanAnnounced", "Desc\n3\n100.0\n200.0\n", "s.scl: line 4: 3 pitches announced, 2 given" },
                           BrokenCase { "APitchThatIsNoPitch", "Desc\n1\nabc\n", "s.scl: line 3: not a pitch (cents with a period, or a ratio): \"abc\"" },
                           BrokenCase { "CentsThatAreNoNumber", "Desc\n1\n1.2.3\n", "s.scl: line 3: not a pitch in cents: \"1.2.3\"" },
                           BrokenCase { "ARatioOverZero", "Desc\n1\n3/0\n", "s.scl: line 3: a ratio must be of two positive numbers: \"3/0\"" },
                           BrokenCase { "APeriodBelowUnison", "Desc\n1\n-100.0\n", "s.scl: line 3: the last pitch, the period, must be above 1/1" }),
        CaseName());

    // A fixture of its own, because a TEST_P body runs for each table instantiated on its fixture:
    // sharing BrokenScaleTest would send the mapping texts through parseScale too.
    class BrokenMapTest : public ::testing::TestWithParam<BrokenCase>
    {
    };

    TEST_P (BrokenMapTest, SaysWhereAndWhatInOneLine)
    {
        juce::String error;
        EXPECT_FALSE (Tuning::parseKeyboardMap (GetParam().text, "k.kbm", error).has_value());
        EXPECT_EQ (error.toStdString(), GetParam().error);
    }

    // The values come in a fixed order: pattern size, first note, last note, middle note,
    // reference note, its frequency, octave degree, then one entry per key. The lower limit of the
    // last note is the first note, hence "60 to 127" in one message and "0 to 127" in the next.
    INSTANTIATE_TEST_SUITE_P (
        Table, BrokenMapTest,
        ::testing::Values (BrokenCase { "ALastNoteBeforeTheFirst", "12\n60\n50\n", "k.kbm: line 3: the last note must be 60 to 127, not 50" },
                           BrokenCase { "ANoteAbove127", "0\n0\n128\n", "k.kbm: line 3: the last note must be 0 to 127, not 128" },
                           BrokenCase { "AFrequencyThatIsNoNumber", "12\n0\n127\n60\n69\nfast\n", "k.kbm: line 6: not a frequency in Hz: \"fast\"" },
                           BrokenCase { "AnEntryThatIsNoDegree", "2\n0\n127\n60\n60\n261.6\n12\n0\ny\n", "k.kbm: line 9: not a scale degree or x: \"y\"" },
                           BrokenCase { "EndsBeforeTheOctaveDegree", "! map\n0\n0\n127\n60\n60\n261.6\n",
                                        "k.kbm: line 7: the file ends before the formal octave degree" },
                           // Read past, the blank line would put every later key a degree up: C would play B.
                           BrokenCase { "ABlankLineAmongTheEntries", "! white keys\n12\n0\n127\n60\n69\n440.0\n7\n0\n\nx\n1\nx\n2\n",
                                        "k.kbm: line 10: a blank line where the entry of a key belongs (x leaves a key unmapped)" }),
        CaseName());

    Tuning tuningOf (const std::string& scaleText, const std::string& mapText = {})
    {
        juce::String error;
        const auto scale = Tuning::parseScale (scaleText, "s.scl", error);
        EXPECT_TRUE (scale.has_value()) << error;
        // Without a mapping text this default mapping is used as it stands, which is how a scale
        // alone is tested.
        Tuning::KeyboardMap map;

        if (! mapText.empty())
        {
            const auto read = Tuning::parseKeyboardMap (mapText, "k.kbm", error);
            EXPECT_TRUE (read.has_value()) << error;
            map = read.value_or (map);
        }

        const auto tuning = Tuning::of (scale.value_or (Tuning::Scale { {}, { 1200.0 } }), map, error);
        EXPECT_TRUE (tuning.has_value()) << error;
        return tuning.value_or (Tuning());
    }

    std::string equalSteps (int steps)
    {
        return equalStepsScale (steps).toStdString();
    }

    TEST (Tuning, WithoutAScaleItIsTwelveToneEqualAtA440)
    {
        const Tuning tuning;

        EXPECT_EQ (tuning.stepsPerPeriod(), 12);
        // The reference note must be 440 to within a few units in the last place; the notes below
        // are results of powers of two, so they get a tolerance.
        EXPECT_DOUBLE_EQ (tuning.frequency (69), 440.0);
        EXPECT_NEAR (tuning.frequency (60), middleC, 1e-9);
        EXPECT_NEAR (tuning.frequency (0), 8.175798915643707, 1e-9);
    }

    // A scale without a mapping: its first degree on note 60 at 12-tone middle C, every key the
    // next degree.
    TEST (Tuning, AScaleAloneStartsOnMiddleCAndMapsEveryKey)
    {
        const auto tuning = tuningOf (equalSteps (19));

        EXPECT_EQ (tuning.stepsPerPeriod(), 19);
        EXPECT_NEAR (tuning.frequency (60), middleC, 1e-6);
        // One step is a factor of 2^(1/19), about 1.0372, up to note 61 and down to note 59. Note
        // 79 is 60 + 19, a whole period up, and so twice middle C.
        EXPECT_NEAR (tuning.frequency (61), 271.34627480760247, 1e-6);
        EXPECT_NEAR (tuning.frequency (59), 252.2530905109741, 1e-6);
        EXPECT_NEAR (tuning.frequency (79), 523.2511306011972, 1e-6);
        EXPECT_TRUE (tuning.isMapped (0) && tuning.isMapped (127));
    }

    // Just major on the white keys, A = 440 Hz: C is 440 / (5/3), and the black keys are unmapped.
    TEST (Tuning, AMappingPlacesTheDegreesRepeatsAtItsOctaveAndLeavesKeysUnmapped)
    {
        // The entries give C D E F G A B the degrees 0 to 6. Key 69 is 9 above the middle note and
        // its entry is 5, so 5/3 is what sounds at 440 Hz. E is degree 2, 264 * 5/4 = 330. Key 72
        // begins the pattern again, raised by the octave degree 7, which is 2/1: 528.
        const auto tuning = tuningOf ("Just major\n7\n9/8\n5/4\n4/3\n3/2\n5/3\n15/8\n2/1\n",
                                      "! white keys\n12\n0\n127\n60\n69\n440.0\n7\n0\nx\n1\nx\n2\n3\nx\n4\nx\n5\nx\n6\n");

        EXPECT_NEAR (tuning.frequency (60), 264.0, 1e-9);
        EXPECT_NEAR (tuning.frequency (64), 330.0, 1e-9);
        EXPECT_NEAR (tuning.frequency (67), 396.0, 1e-9);
        EXPECT_NEAR (tuning.frequency (69), 440.0, 1e-9);
        EXPECT_NEAR (tuning.frequency (72), 528.0, 1e-9);
        EXPECT_NEAR (tuning.frequency (48), 132.0, 1e-9);
        EXPECT_FALSE (tuning.isMapped (61));
        EXPECT_FALSE (tuning.isMapped (70));
    }

    TEST (Tuning, OnlyTheMappingsRangeIsTuned)
    {
        // A pattern size of 0 means no pattern: each key takes the next degree. Notes 50 and 70
        // lie ten steps either side of the middle note 60, and both ends of the range belong to
        // it.
        const auto tuning = tuningOf (equalSteps (12), "0\n50\n70\n60\n60\n261.6255653005986\n0\n");

        EXPECT_FALSE (tuning.isMapped (49));
        EXPECT_NEAR (tuning.frequency (50), middleC / std::exp2 (10.0 / 12.0), 1e-6);
        EXPECT_NEAR (tuning.frequency (70), middleC * std::exp2 (10.0 / 12.0), 1e-6);
        EXPECT_FALSE (tuning.isMapped (71));
    }

    // Fewer entries than the pattern's size leave the rest unmapped, as in Scala.
    TEST (Tuning, AShortPatternLeavesItsLastKeysUnmapped)
    {
        // A pattern of three keys with one entry given: 60 has degree 0, 61 and 62 have none, and
        // 63 starts the next repeat, so it is mapped again.
        const auto tuning = tuningOf (equalSteps (12), "3\n0\n127\n60\n60\n261.6255653005986\n12\n0\n");

        EXPECT_TRUE (tuning.isMapped (60));
        EXPECT_FALSE (tuning.isMapped (61));
        EXPECT_FALSE (tuning.isMapped (62));
        EXPECT_TRUE (tuning.isMapped (63));
    }

    // Each entry has its line; blank lines after the last one, and comments anywhere, are none.
    TEST (Tuning, BlankLinesAfterTheEntriesAndCommentsAmongThemAreNoEntries)
    {
        // If the comment "! E" were taken for an entry, the keys after D would shift by one and 64
        // would fall on an x; 330 Hz there shows that it is not. Key 71 has degree 6, 264 * 15/8 =
        // 495.
        const auto white = tuningOf ("Just major\n7\n9/8\n5/4\n4/3\n3/2\n5/3\n15/8\n2/1\n",
                                     "12\n0\n127\n60\n69\n440.0\n7\n0\nx\n1\n! E\nx\n2\n3\nx\n4\nx\n5\nx\n6\n\n\n! end\n\n");

        EXPECT_NEAR (white.frequency (60), 264.0, 1e-9);
        EXPECT_NEAR (white.frequency (64), 330.0, 1e-9);
        EXPECT_NEAR (white.frequency (71), 495.0, 1e-9);
        EXPECT_FALSE (white.isMapped (70));

        // Here the blank lines, one of them holding a space, stand where entries two and three
        // could be. They neither count as entries nor raise the error for a blank line, since no
        // entry follows them.
        const auto shortPattern = tuningOf (equalSteps (12), "3\n0\n127\n60\n60\n261.6255653005986\n12\n0\n\n \n");

        EXPECT_TRUE (shortPattern.isMapped (60));
        EXPECT_FALSE (shortPattern.isMapped (61));
        EXPECT_FALSE (shortPattern.isMapped (62));
        EXPECT_TRUE (shortPattern.isMapped (63));
    }

    // One degree of a ratio of 120060 (20 260 cents) a key: 61 keys above middle C the frequency is
    // beyond a double, and such keys are left unmapped rather than infinite.
    TEST (Tuning, KeysWhosePitchIsBeyondANumberAreUnmapped)
    {
        // The count of 1 ends the pitches at 120060, so the lines after it add none. Each key
        // multiplies the frequency by 120060: 60 keys up is about 10^307, which a double still
        // holds, and the next key passes its limit near 1.8 * 10^308.
        const auto tuning = tuningOf ("!\n\n1\n120060\n60\n261.6\n0\n");

        EXPECT_TRUE (tuning.isMapped (60));
        EXPECT_TRUE (tuning.isMapped (61));
        EXPECT_FALSE (tuning.isMapped (121));

        // Unmapped keys are included, so both functions need a finite answer for them too; the
        // logarithm of 0 Hz, for one, would be infinite.
        for (int note = 0; note < Tuning::notes; ++note)
            EXPECT_TRUE (std::isfinite (tuning.frequency (note)) && std::isfinite (tuning.twelveToneNumber (note))) << note;
    }

    TEST (Tuning, AReferenceNoteThatIsNotMappedIsRefused)
    {
        juce::String error;
        const auto scale = Tuning::parseScale (equalSteps (12), "s.scl", error);
        // The mapping is well formed by itself: its two-key pattern maps 60 and leaves 61 out. The
        // clash with reference note 61 comes out only in Tuning::of, which is given no file name,
        // so its message has none.
        const auto map = Tuning::parseKeyboardMap ("2\n0\n127\n60\n61\n440.0\n12\n0\nx\n", "k.kbm", error);
        ASSERT_TRUE (scale && map) << error;

        EXPECT_FALSE (Tuning::of (*scale, *map, error).has_value());
        EXPECT_EQ (error, "the reference note 61 is not mapped");
    }

    // From the files' text, as the panel, the command line and a preset read them: the error names
    // the file it is about.
    TEST (Tuning, FromFilesKeepsTheirTextAndNamesTheFileAtFault)
    {
        juce::String error;
        const Tuning::Files files { "nineteen.scl", equalSteps (19), "a.kbm", "0\n0\n127\n60\n69\n440.0\n0\n" };
        const auto tuning = Tuning::fromFiles (files, error);
        ASSERT_TRUE (tuning.has_value()) << error;

        EXPECT_FALSE (tuning->isStandard());
        EXPECT_TRUE (tuning->files() == files);
        EXPECT_EQ (tuning->name(), "nineteen.scl");
        // Shows that the mapping was used: the scale alone, starting from middle C, would put note
        // 69 at about 363 Hz.
        EXPECT_NEAR (tuning->frequency (69), 440.0, 1e-9);
        EXPECT_TRUE (Tuning().isStandard());
        EXPECT_EQ (Tuning().name(), "12-tone equal");

        // One fault for each stage: reading the scale, joining the two, and reading the mapping.
        // In the second case both texts parse, yet the message carries the mapping's name, since
        // the reference note is set there.
        const std::vector<std::pair<Tuning::Files, juce::String>> broken {
            { { "s.scl", "bad\n2\n100.0\n", {}, {} }, "s.scl: line 3: 2 pitches announced, 1 given" },
            { { "s.scl", equalSteps (12), "k.kbm", "1\n0\n127\n60\n61\n440.0\n12\nx\n" }, "k.kbm: the reference note 61 is not mapped" },
            { { "s.scl", equalSteps (12), "k.kbm", "1\n0\n127\n" }, "k.kbm: line 3: the file ends before the middle note" },
        };

        for (const auto& [broke, expected] : broken)
        {
            EXPECT_FALSE (Tuning::fromFiles (broke, error).has_value());
            // The same string goes into each call, so a refusal must replace the earlier message
            // and not add to it.
            EXPECT_EQ (error, expected);
        }
    }

    TEST (Tuning, FromFilesOnDiskRefusesAMissingEmptyOrEndlessFile)
    {
        // A TemporaryFile only reserves a name and deletes the file when it goes out of scope; the
        // file itself is made by the two lines below.
        const juce::TemporaryFile scale (".scl"), empty (".scl");
        ASSERT_TRUE (scale.getFile().replaceWithText (equalSteps (31)));
        ASSERT_TRUE (empty.getFile().create().wasOk());
        juce::String error;

        // A default juce::File stands for "no mapping".
        const auto tuning = Tuning::fromFiles (scale.getFile(), juce::File(), error);
        ASSERT_TRUE (tuning.has_value()) << error;
        EXPECT_EQ (tuning->stepsPerPeriod(), 31);
        EXPECT_EQ (tuning->files().scaleName, scale.getFile().getFileName());

        EXPECT_FALSE (Tuning::fromFiles (scale.getFile().getSiblingFile ("missing.scl"), juce::File(), error).has_value());
        EXPECT_EQ (error, "missing.scl: no such file, or it cannot be read");
        EXPECT_FALSE (Tuning::fromFiles (empty.getFile(), juce::File(), error).has_value());
        EXPECT_EQ (error, empty.getFile().getFileName() + ": line 1: the file is empty");

        const juce::TemporaryFile huge (".scl");
        // A scale followed by 1 << 20 = 1 048 576 exclamation marks. The expected message speaks
        // of the size and has no line number, so the limit has to act before any parsing error.
        ASSERT_TRUE (huge.getFile().replaceWithText (equalStepsScale (12) + juce::String::repeatedString ("!", 1 << 20)));
        EXPECT_FALSE (Tuning::fromFiles (huge.getFile(), juce::File(), error).has_value());
        EXPECT_EQ (error, huge.getFile().getFileName() + ": larger than a Scala file can be");
    }

    // Opening a FIFO waits for a writer, through SIGTERM too; a folder or a device, which may never
    // end, is no Scala file either. Each is refused by name before it is opened for reading, as a
    // scale and as a mapping, and the reading comes back at once.
    TEST (Tuning, FromFilesOnDiskRefusesWhatIsNoRegularFile)
    {
        // createTempFile returns a name that is not in use yet, and createDirectory turns it into
        // a folder for the FIFOs and the one good scale.
        const auto folder = juce::File::createTempFile ("");
        ASSERT_TRUE (folder.createDirectory().wasOk());
        const Fifo scaleFifo (folder.getChildFile ("19.scl")), mapFifo (folder.getChildFile ("white.kbm"));
        ASSERT_TRUE (scaleFifo.wasMade() && mapFifo.wasMade());
        const auto scale = folder.getChildFile ("12.scl");
        ASSERT_TRUE (scale.replaceWithText (equalSteps (12)));

        struct Case
        {
            juce::File scale, map;
            juce::String error;
        };
        // The cases that fault the mapping pair it with the good 12.scl, so that the scale cannot
        // be what is refused. The message gives the bare file name, "zero" for /dev/zero.
        const std::vector<Case> cases {
            { scaleFifo.file, juce::File(), "19.scl: a FIFO, not a regular file" },
            { scale, mapFifo.file, "white.kbm: a FIFO, not a regular file" },
            { folder, juce::File(), folder.getFileName() + ": a folder, not a regular file" },
            { scale, folder, folder.getFileName() + ": a folder, not a regular file" },
            { juce::File ("/dev/zero"), juce::File(), "zero: a device, not a regular file" },
        };

        for (const auto& c : cases)
        {
            SCOPED_TRACE (c.error);
            juce::String error;
            std::optional<Tuning> read;

            // The FIFO chosen is the one on the side the case is about: the scale's when there is
            // no mapping, otherwise the mapping's. ASSERT, because read and error hold an answer
            // only once the reading has returned.
            ASSERT_TRUE ((c.map == juce::File() ? scaleFifo : mapFifo).readReturns ([&] { read = Tuning::fromFiles (c.scale, c.map, error); }));
            EXPECT_FALSE (read.has_value());
            EXPECT_EQ (error, c.error);
        }

        // A juce::File does not own what it names, unlike a TemporaryFile, so the folder and its
        // contents are removed by hand.
        folder.deleteRecursively();
    }

    // Degrees count from the mapping's middle note, in the period it starts; the pads show them.
    TEST (Tuning, DegreesPeriodsAndTheFifth)
    {
        const Tuning twelve;
        EXPECT_EQ (twelve.degreeOf (60), 0);
        // Note 59 is -1 step from the middle note, which has to wrap down to degree 11 of the
        // period below and not give -1 or stay in the same period. The period that starts at the
        // middle note is number 4, so this one is 3.
        EXPECT_EQ (twelve.degreeOf (59), 11);
        EXPECT_EQ (twelve.periodOf (59), 3);
        EXPECT_EQ (twelve.fifthSteps(), 7);

        const auto nineteen = tuningOf (equalSteps (19));
        EXPECT_EQ (nineteen.degreeOf (79), 0);
        EXPECT_EQ (nineteen.periodOf (79), 5);
        // 60 + 19 + 11 is one period and 11 steps above the middle note, hence period 5; 41 is 60
        // - 19, the start of period 3.
        EXPECT_EQ (nineteen.degreeName (60 + 19 + 11), "11 o5");
        EXPECT_EQ (nineteen.degreeName (41), "0 o3");
        // Eleven steps of 19 are 694.7 cents and eighteen of 31 are 696.8, the closest these
        // scales come to 3/2 at 702.
        EXPECT_EQ (nineteen.fifthSteps(), 11);
        EXPECT_EQ (tuningOf (equalSteps (31)).fifthSteps(), 18);

        const auto whiteKeys =
            tuningOf ("Just major\n7\n9/8\n5/4\n4/3\n3/2\n5/3\n15/8\n2/1\n", "12\n0\n127\n60\n69\n440.0\n7\n0\nx\n1\nx\n2\n3\nx\n4\nx\n5\nx\n6\n");
        // Counted in degrees of the scale, not in keys: G is seven keys above C but its degree is
        // 4, which is exactly 3/2 here.
        EXPECT_EQ (whiteKeys.fifthSteps(), 4);
        EXPECT_EQ (whiteKeys.degreeOf (67), 4);
        // An unmapped key has degree -1 and an empty name. Numbers outside 0 to 127 may be asked
        // for as well: note -1 also gives -1, and note 128 gives 0 Hz.
        EXPECT_EQ (whiteKeys.degreeOf (61), -1);
        EXPECT_EQ (whiteKeys.degreeName (61), "");
        EXPECT_EQ (whiteKeys.degreeOf (-1), -1);
        EXPECT_EQ (whiteKeys.frequency (128), 0.0);
    }
}

} // namespace padloom
