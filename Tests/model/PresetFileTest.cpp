/*
 * Writes models to files in a temporary folder, reads them back and compares the result with the
 * model expected. A save goes from Settings through buildDataTree to an XML file; a load first
 * screens the file as a whole, then each value, and reports an outcome and the number of values
 * reset. Refused files must leave the model untouched, while bad values inside an accepted file
 * fall back to their initial values. Most tests therefore fill the model with changed settings
 * before loading, so that a leftover, a reset and a loaded value can be told apart. Golden files
 * at the end pin the exact bytes and the reading of earlier formats.
 */
#include <functional>
#include <string>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "support/CapturedStdout.h"
#include "support/EqualSteps.h"
#include "support/EverySavedSetting.h"
#include "support/Fifo.h"
#include "model/Settings.h"

namespace padloom
{

// The preset file: what is written, what is read back, and how a file from elsewhere is screened.
namespace
{
    using Outcome = PresetLoadResult::Outcome;

    class PresetFileTest : public ::testing::Test
    {
    protected:
        // The constructor body runs after the member initialisers, so folder already has its
        // unique path when the directory is made.
        PresetFileTest() { folder.createDirectory(); }
        ~PresetFileTest() override { folder.deleteRecursively(); }

        // Only forms the path; nothing is created, which is how the missing file case gets its
        // file.
        juce::File file (const char* name) const { return folder.getChildFile (name); }

        // Writes text directly, without going through PresetFile, so that a test can hold content
        // no save would produce.
        juce::File withText (const char* name, const juce::String& text) const
        {
            const auto f = file (name);
            f.replaceWithText (text);
            return f;
        }

        // The preset of a new model, changed as the test needs, written to a file.
        juce::File presetFile (const std::function<void (juce::ValueTree&)>& change) const
        {
            // Starts from a new model and not from the fixture's data, so a test may change data
            // freely without altering what the file holds.
            Settings fresh;
            auto tree = fresh.buildDataTree();
            // The change is made to the tree and not to a Settings object, so values that are out
            // of range, of the wrong type or missing reach the file as given.
            change (tree);
            // Each call writes to this same name, so a preset must be loaded before the next one
            // is made.
            const auto f = file ("changed.manta");
            // An EXPECT is used because the ASSERT macros return without a value and cannot stand
            // in a function that returns a file.
            EXPECT_TRUE (PresetFile::write (tree, f));
            return f;
        }

        // A folder of its own: ctest runs tests in parallel processes.
        const juce::File folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("padloom-presets-" + juce::Uuid().toString());
        Settings data;
    };

    // Copies a table into doubles, which hold int and float entries exactly, so whole tables can
    // be compared with one equality. The count can be lowered to leave out entries that are not
    // saved.
    template <typename Table>
    std::vector<double> entries (const Table& table, int count = Table::size)
    {
        std::vector<double> values;

        for (int i = 0; i < count; ++i)
            values.push_back (table[i]);

        return values;
    }

    // The returned ValueTree refers to the same node as the one inside the parent, so a property
    // set on it changes the parent's tree. For a name that is not there, it is an invalid tree.
    juce::ValueTree child (juce::ValueTree& tree, const char* name)
    {
        return tree.getChildWithName (name);
    }

    // One piece over and over, as hostile files are made.
    std::string repeated (const std::string& piece, int times)
    {
        std::string text;
        text.reserve (piece.size() * (size_t) times);

        for (int i = 0; i < times; ++i)
            text += piece;

        return text;
    }

    // Elements inside each other, each opened as given and closed by </a>.
    std::string nest (int elements, const std::string& openTag = "<a>")
    {
        // The closing tag is fixed, so openTag must open an element called a, with whatever
        // attributes the test wants. For example, nest (2) gives <a><a></a></a>, which is two
        // levels and adds to those of any element around it.
        return repeated (openTag, elements) + repeated ("</a>", elements);
    }

    //==============================================================================================
    TEST_F (PresetFileTest, SaveThenLoadRestoresEverySavedMember)
    {
        changeEverySavedSetting (data);
        ASSERT_TRUE (data.writePresetFile (file ("all.manta")));

        Settings loaded;
        // These two members are not part of the file. They are given values of their own here so
        // that the checks at the end can see that the load left them alone.
        loaded.expressionChannel = 9;
        loaded.polyMono = Settings::PolyMono::monoLegato;
        const auto result = loaded.readPresetFile (file ("all.manta"));

        EXPECT_EQ (result.outcome, Outcome::loaded);
        EXPECT_EQ (result.valuesReset, 0);
        // Compares every saved member at once, but only as buildDataTree shows it. The direct
        // reads below would also catch a member that is written and read back wrongly in the same
        // way.
        EXPECT_TRUE (loaded.buildDataTree().isEquivalentTo (data.buildDataTree()));

        EXPECT_FALSE (loaded.fastVelocity.load());
        EXPECT_EQ (loaded.thin.load(), 0.2f);
        EXPECT_EQ (loaded.isoLayout.upLeft, -3);
        // 200 is no MIDI note, yet it must come back unchanged: note tables are held to a wider
        // range than 0..127.
        EXPECT_EQ (loaded.isoLayout.isoNote[0], 200);
        EXPECT_EQ (loaded.isoLayout.settingMode.load(), LedSettingMode::byMidiNote);
        EXPECT_EQ (loaded.freeLayout.ledDisplayMode.load(), LedDisplayMode::redOnly);
        // Only entries 0 to 209 are in the file, so the comparison stops there.
        EXPECT_EQ (entries (loaded.mapperCurve.table(), 210), entries (data.mapperCurve.table(), 210));
        EXPECT_EQ (loaded.lineCurve.numNodes(), 3);
        // Compared exactly, so the decimal text in the file must carry enough digits to give back
        // the same single-precision value.
        EXPECT_EQ (loaded.lineCurve.nodeArray()[1].x, 33.3f);

        // Not saved, so not loaded.
        EXPECT_EQ (loaded.expressionChannel, 9);
        EXPECT_EQ (loaded.polyMono.load(), Settings::PolyMono::monoLegato);
    }

    TEST_F (PresetFileTest, ANewModelLoadsBackAsItWas)
    {
        ASSERT_TRUE (data.writePresetFile (file ("new.manta")));
        // Every saved setting is moved away from the file's values after the save, so the load has
        // to write each of them back; a member it skipped would keep its changed value and show up
        // in the tree comparison.
        changeEverySavedSetting (data);

        EXPECT_EQ (data.readPresetFile (file ("new.manta")).valuesReset, 0);

        EXPECT_TRUE (data.fastVelocity.load());
        EXPECT_FALSE (data.expressionOnExpPort);
        EXPECT_EQ (data.ccToUse.load(), -1);
        EXPECT_EQ (data.thin.load(), 1.0f);
        EXPECT_TRUE (data.buildDataTree().isEquivalentTo (Settings().buildDataTree()));
    }

    // Read back as text, attribute by attribute, in the order of the format.
    TEST_F (PresetFileTest, TheFileOfANewModel)
    {
        ASSERT_TRUE (data.writePresetFile (file ("new.manta")));
        const auto text = file ("new.manta").loadFileAsString();

        // Pins the declaration, the line ends, the blank line after it and the first attribute,
        // none of which the parsed form below would show.
        EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<dataTree fastVel=\"1\""));

        const auto root = juce::XmlDocument::parse (text);
        // Stops the test here, since everything below dereferences root.
        ASSERT_NE (root, nullptr);
        EXPECT_EQ (root->getTagName(), "dataTree");

        // The position in this list counts as well as the value: the loop below compares attribute
        // number i with entry i.
        const std::vector<std::pair<const char*, const char*>> rootAttributes {
            { "fastVel", "1" },
            { "channel", "1" },
            { "pollInterval", "1" },
            { "editMode", "1" },
            { "thin", "1.0" },
            { "slider0CC", "2" },
            { "slider1CC", "5" },
            { "numMultiChannels", "8" },
            { "expressionMode", "1" },
            { "ccToUse", "-1" },
            { "hirescc", "0" },
            { "exprOut", "0" },
            { "mpeMemberChannels", "15" },
            { "mpeBendRange", "48" },
            { "scale", "0" },
            { "scaleRoot", "0" },
            { "ledMantaModeIso", "0" },
            { "upLeft", "5" },
            { "upRight", "7" },
            { "settingModeIso", "1" },
            { "ledMantaModeArb", "0" },
            { "settingModeArb", "1" },
        };

        // Must be an ASSERT: the loop runs over the file's attributes and indexes this list, so an
        // extra attribute would read past its end.
        ASSERT_EQ ((size_t) root->getNumAttributes(), rootAttributes.size());

        for (int i = 0; i < root->getNumAttributes(); ++i)
        {
            EXPECT_EQ (root->getAttributeName (i), rootAttributes[(size_t) i].first);
            EXPECT_EQ (root->getAttributeValue (i), rootAttributes[(size_t) i].second) << rootAttributes[(size_t) i].first;
        }

        struct Table
        {
            const char* name;
            int entries;
        };
        // In file order. The two layouts have the same four tables each, the mapper curve follows,
        // and the line graph's nodes come after these as child 9.
        const std::vector<Table> tables {
            { "isoNote", 50 },   { "padLedArrayIso", 50 }, { "pitchClassLedArrayIso", 14 }, { "midiNoteLedArrayIso", 128 },
            { "arbNote", 50 },   { "padLedArrayArb", 50 }, { "pitchClassLedArrayArb", 14 }, { "midiNoteLedArrayArb", 128 },
            { "mapGraph", 210 },
        };

        // Nine tables and the node list. There is no tuning child, so a model in the standard
        // tuning writes none.
        ASSERT_EQ (root->getNumChildElements(), 10);

        for (size_t c = 0; c < tables.size(); ++c)
        {
            const auto* table = root->getChildElement ((int) c);
            ASSERT_EQ (table->getTagName(), tables[c].name);
            ASSERT_EQ (table->getNumAttributes(), tables[c].entries) << tables[c].name;

            for (int i = 0; i < table->getNumAttributes(); ++i)
                EXPECT_EQ (table->getAttributeName (i), "i" + juce::String (i)) << tables[c].name;
        }

        const auto* nodes = root->getChildElement (9);
        ASSERT_EQ (nodes->getTagName(), "lineGraphNodes");
        // One count and ten pairs: 1 + 2 * 10 = 21.
        ASSERT_EQ (nodes->getNumAttributes(), 21);
        EXPECT_EQ (nodes->getAttributeName (0), "numNodes");

        for (int slot = 0; slot < 10; ++slot)
        {
            // The pairs follow numNodes at index 0, so slot 0 sits at 1 and 2 and slot 9 at 19 and
            // 20.
            EXPECT_EQ (nodes->getAttributeName (1 + 2 * slot), "x" + juce::String (slot));
            EXPECT_EQ (nodes->getAttributeName (2 + 2 * slot), "y" + juce::String (slot));
        }

        // Samples from the ends and the middle of the tables. Whole numbers are written without a
        // decimal point and levels with one, so the text also shows the type. The five nodes lie
        // 210 / 4 = 52.5 apart, and slots past numNodes, such as x9, are written as zero.
        const std::vector<std::tuple<const char*, const char*, const char*>> values {
            { "isoNote", "i0", "30" },
            { "isoNote", "i7", "44" },
            { "isoNote", "i49", "0" },
            { "arbNote", "i0", "42" },
            { "arbNote", "i47", "71" },
            { "pitchClassLedArrayIso", "i0", "2" },
            { "pitchClassLedArrayIso", "i6", "1" },
            { "pitchClassLedArrayArb", "i13", "0" },
            { "padLedArrayArb", "i49", "0" },
            { "midiNoteLedArrayIso", "i127", "0" },
            { "mapGraph", "i0", "0.0" },
            { "mapGraph", "i105", "64.0" },
            { "mapGraph", "i209", "127.0" },
            { "lineGraphNodes", "numNodes", "5" },
            { "lineGraphNodes", "x0", "0.0" },
            { "lineGraphNodes", "y0", "0.0" },
            { "lineGraphNodes", "x1", "52.5" },
            { "lineGraphNodes", "y1", "0.25" },
            { "lineGraphNodes", "x4", "210.0" },
            { "lineGraphNodes", "y4", "1.0" },
            { "lineGraphNodes", "x9", "0.0" },
        };

        // A missing attribute would come back as an empty string, which matches none of the
        // expected values, so absence fails the test too.
        for (const auto& [table, key, value] : values)
            EXPECT_EQ (root->getChildByName (table)->getStringAttribute (key), value) << table << " " << key;
    }

    TEST_F (PresetFileTest, ALineGraphOfThreeNodesStillCarriesAllTenSlots)
    {
        // Shortens the list from five nodes to three; the tree must still have a fixed set of
        // keys, with numNodes telling how many of them count.
        data.lineCurve.setNodes (3, data.lineCurve.nodeArray());
        auto tree = data.buildDataTree();
        auto nodes = child (tree, "lineGraphNodes");

        EXPECT_EQ ((int) nodes["numNodes"], 3);
        EXPECT_TRUE (nodes.hasProperty ("x9"));
        EXPECT_TRUE (nodes.hasProperty ("y9"));
        EXPECT_FALSE (nodes.hasProperty ("x10"));
    }

    //==============================================================================================
    TEST_F (PresetFileTest, TheRootNameIsMatchedInAnyLetterCase)
    {
        Settings source;
        // Any legal channel other than the initial 1 would do; it proves that the values were read
        // and not just that the root was accepted.
        source.channel = 11;
        ASSERT_TRUE (source.writePresetFile (file ("lower.manta")));
        // Replaces both the opening and the closing tag, so the text remains well-formed XML.
        const auto text = file ("lower.manta").loadFileAsString().replace ("dataTree", "DATATREE");

        const auto result = data.readPresetFile (withText ("upper.manta", text));

        EXPECT_EQ (result.outcome, Outcome::loaded);
        EXPECT_EQ (data.channel.load(), 11);
    }

    TEST_F (PresetFileTest, AFileThatIsNoPresetChangesNothing)
    {
        struct Case
        {
            const char* what;
            juce::File file;
            Outcome outcome;
            // The exact message, or nullptr where it is enough that there is some message.
            const char* told;
        };
        // Several cases sit right at a limit. The root counts as a level, so nest (64) inside it
        // makes 65, one more than allowed, and nest (29999) makes 30,000. The root element
        // <dataTree/> is 11 bytes, so with 1024 * 1024 - 10 spaces the file is one byte over 1
        // MiB. The level cases include elements left open and attribute values holding tag ends,
        // so counting must follow quotes and not just look for brackets.
        const std::vector<Case> cases {
            { "missing file", file ("missing.manta"), Outcome::unreadable, "Could not read missing.manta; nothing was loaded" },
            { "a folder", folder, Outcome::refused, nullptr },
            { "not XML", withText ("text.manta", "channel=3\n"), Outcome::notXml, "text.manta is not an XML file; nothing was loaded" },
            { "empty", withText ("empty.manta", {}), Outcome::notXml, nullptr },
            { "another root", withText ("other.manta", "<presets channel=\"3\" editMode=\"2\"/>"), Outcome::notPreset,
              "other.manta is not a Padloom preset; nothing was loaded" },
            { "an unterminated processing instruction", withText ("open.manta", "<?p <dataTree/>"), Outcome::notXml, nullptr },
            { "a recursive entity", withText ("evil.manta", "<!DOCTYPE dataTree [<!ENTITY a \"x&a;\">]>\n<dataTree a=\"&a;\"/>"), Outcome::refused,
              "evil.manta: not a Padloom preset: it declares a document type or entities, which presets never do; nothing was loaded" },
            { "a document type", withText ("doctype.manta", "<!DOCTYPE dataTree>\n<dataTree channel=\"3\"/>"), Outcome::refused,
              "doctype.manta: not a Padloom preset: it declares a document type or entities, which presets never do; nothing was loaded" },
            { "a document type in lower case after a comment", withText ("lower.manta", "<!-- a --><!doctype dataTree><dataTree/>"), Outcome::refused,
              nullptr },
            { "an entity inside the root", withText ("entity.manta", "<dataTree><!ENTITY a \"b\"></dataTree>"), Outcome::refused, nullptr },
            { "30,000 levels of elements", withText ("deep.manta", "<dataTree>" + nest (29999) + "</dataTree>"), Outcome::refused,
              "deep.manta: not a Padloom preset: elements nested deeper than 64 levels; nothing was loaded" },
            { "65 levels", withText ("65.manta", "<dataTree>" + nest (64) + "</dataTree>"), Outcome::refused, nullptr },
            { "levels never closed", withText ("unclosed.manta", "<dataTree>" + repeated ("<a>", 29999)), Outcome::refused, nullptr },
            { "levels whose attributes hold tag ends", withText ("ends.manta", "<dataTree>" + nest (29999, "<a x=\"/>\" y='</a>'>") + "</dataTree>"),
              Outcome::refused, nullptr },
            // Errors after which the parser would read on into the nested elements.
            { "a stray quote before levels", withText ("quote.manta", "<dataTree><b \"" + nest (29999) + "\"/></dataTree>"), Outcome::notXml, nullptr },
            { "a reference running into an attribute value that holds levels",
              withText ("reference.manta", "<dataTree>&<a x=\";" + nest (29999) + "\"/></dataTree>"), Outcome::notXml, nullptr },
            { "over 1 MiB", withText ("huge.manta", "<dataTree/>" + std::string (1024 * 1024 - 10, ' ')), Outcome::refused,
              "huge.manta: not a Padloom preset: larger than 1 MiB; nothing was loaded" },
            { "a device file that never ends", juce::File ("/dev/zero"), Outcome::refused,
              "zero: not a Padloom preset: a device, not a regular file; nothing was loaded" },
        };

        // With every setting away from its initial value, a load that reset the model before
        // refusing the file would be noticed as well as one that read part of it.
        changeEverySavedSetting (data);
        // Taken once for all cases: as no case may change the model, it holds for the whole loop.
        const auto before = data.buildDataTree();

        for (const auto& c : cases)
        {
            const auto result = data.readPresetFile (c.file);
            SCOPED_TRACE (c.what);

            EXPECT_EQ (result.outcome, c.outcome);
            EXPECT_TRUE (data.buildDataTree().isEquivalentTo (before));
            // A refused load must have something to tell the user, even where the wording is not
            // pinned.
            EXPECT_FALSE (result.describe().isEmpty());

            if (c.told != nullptr)
            {
                EXPECT_EQ (result.describe(), c.told);
            }
        }
    }

    // Opening a FIFO waits for a writer, through SIGTERM too: one named as a preset, like a folder,
    // is refused by name before anything reads it, and the load comes back at once.
    TEST_F (PresetFileTest, WhatIsNoRegularFileIsRefusedBeforeItIsRead)
    {
        const Fifo fifo (file ("live.manta"));
        // Without a real FIFO the first case would test nothing, so the test ends here if none
        // could be made.
        ASSERT_TRUE (fifo.wasMade());
        changeEverySavedSetting (data);
        const auto before = data.buildDataTree();

        // The message names what was found, so the two cases differ in that word as well as in the
        // file name.
        const std::vector<std::pair<juce::File, juce::String>> cases {
            { fifo.file, "live.manta: not a Padloom preset: a FIFO, not a regular file; nothing was loaded" },
            { folder, folder.getFileName() + ": not a Padloom preset: a folder, not a regular file; nothing was loaded" },
        };

        for (const auto& [named, told] : cases)
        {
            SCOPED_TRACE (told);
            // Declared outside the lambda, which fills it by reference, so that it can be examined
            // after the load has returned.
            PresetLoadResult result;
            const juce::File& file = named; // a structured binding cannot be captured in C++17

            // Asserted before result is looked at: if the load did not come back, there would be
            // no result to check.
            ASSERT_TRUE (fifo.readReturns ([&] { result = data.readPresetFile (file); }));
            EXPECT_EQ (result.outcome, Outcome::refused);
            EXPECT_EQ (result.describe(), told);
            EXPECT_TRUE (data.buildDataTree().isEquivalentTo (before));
        }
    }

    // The framework's parser never returned from a processing instruction followed by text inside
    // an element; a file like this one froze the window at load.
    TEST_F (PresetFileTest, AProcessingInstructionInsideTheRootDoesNotStopTheLoad)
    {
        const auto result = data.readPresetFile (withText ("instruction.manta", "<dataTree><?p?>x</dataTree>"));

        EXPECT_EQ (result.outcome, Outcome::loaded);
        // The root has no attributes, so values such as channel read as 0, which is out of range,
        // and are reset. The load still counts as a success because the file itself is acceptable.
        EXPECT_GT (result.valuesReset, 0);
    }

    // What the format never writes but XML allows is passed over, however much of it there is,
    // up to the bounds a preset is held to.
    TEST_F (PresetFileTest, APresetWithinTheBoundsLoadsAsWritten)
    {
        // A separate model writes the file, with every setting changed, so a load that gave up
        // early and left initial values could not pass.
        Settings source;
        changeEverySavedSetting (source);
        ASSERT_TRUE (source.writePresetFile (file ("source.manta")));
        const auto text = file ("source.manta").loadFileAsString(); // its line ends written back as they are
        // Puts the extra content just before the closing root tag, after all the tables, where
        // reading by name has to pass over it.
        const auto inRoot = [&text] (const std::string& inserted) { return text.replace ("</dataTree>", inserted + "</dataTree>"); };
        // The number of spaces that brings the file to exactly 1,048,576 bytes, the largest size
        // accepted. It is counted in UTF-8 bytes because the limit applies to the file and not to
        // characters.
        const auto toOneMebibyte = 1024 * 1024 - text.getNumBytesAsUTF8();

        // The counterparts of the refused files. nest (63) inside the root makes exactly 64
        // levels, and 200,000 instructions of 5 bytes take 1,000,000 bytes, which leaves 48,576
        // for the preset itself. Declarations inside a comment or character data are plain text
        // and must not be taken for real ones.
        const std::vector<std::pair<const char*, juce::String>> cases {
            { "processing instructions before the root and after each table", "<?first one?>" + text.replace ("/>", "/><?pi with data?>") },
            { "200,000 processing instructions", inRoot (repeated ("<?a?>", 200000)) },
            { "declarations named in a comment and in character data", "<!-- <!DOCTYPE dataTree> -->" + inRoot ("<![CDATA[<!ENTITY a \"b\">]]>") },
            { "64 levels of elements", inRoot (nest (63)) },
            { "references in an attribute and in text", inRoot ("<notes text=\"&amp;&lt;&#65;&#x41;&name;'\">&quot;&#10;&other;</notes>") },
            { "white space up to exactly 1 MiB", inRoot (std::string (toOneMebibyte, ' ')) },
        };

        for (const auto& [what, carrying] : cases)
        {
            SCOPED_TRACE (what);
            // A new model for each case, so settings loaded by the case before cannot make this
            // one pass.
            Settings loaded;
            const auto result = loaded.readPresetFile (withText ("carrying.manta", carrying));

            EXPECT_EQ (result.outcome, Outcome::loaded);
            EXPECT_EQ (result.valuesReset, 0);
            EXPECT_TRUE (loaded.buildDataTree().isEquivalentTo (source.buildDataTree()));
        }
    }

    TEST_F (PresetFileTest, AFailedWriteIsReported)
    {
        const auto notAFolder = withText ("plain.txt", "x");
        // The parent of this path is an ordinary file, so nothing can be created below it and the
        // write must fail.
        const auto target = notAFolder.getChildFile ("preset.manta");

        EXPECT_FALSE (data.writePresetFile (target));
        EXPECT_EQ ((PresetSaveResult { PresetSaveResult::Outcome::failed, target }).describe(), "Could not save the preset to " + target.getFullPathName());
        // A successful save has nothing to say, and neither has a result that was never filled in;
        // only a failure gives a message.
        EXPECT_TRUE ((PresetSaveResult { PresetSaveResult::Outcome::saved, target }).describe().isEmpty());
        EXPECT_TRUE (PresetSaveResult().describe().isEmpty());
    }

    //==============================================================================================
    TEST_F (PresetFileTest, AMissingChildReadsAsZerosAndIsThenScreened)
    {
        const auto withoutPitchClasses = presetFile ([] (juce::ValueTree& t) { t.removeChild (child (t, "pitchClassLedArrayArb"), nullptr); });
        auto result = data.readPresetFile (withoutPitchClasses);

        // A missing table reads as zeros, and 0 is a legal LED value, so nothing is out of range
        // and nothing is counted. The entries end up at 0 and not at their initial values, of
        // which the first is 2.
        EXPECT_EQ (result.valuesReset, 0);
        EXPECT_EQ (entries (data.freeLayout.pitchClassLeds), std::vector<double> (14, 0.0));
        // The other layout's table is still in the file and must load as usual.
        EXPECT_EQ (data.isoLayout.pitchClassLeds[0], 2);

        // Four nodes differ from the initial five, so the check below can tell a reset from a list
        // left as it was.
        data.lineCurve.setNodes (4, data.lineCurve.nodeArray());
        const auto withoutNodes = presetFile ([] (juce::ValueTree& t) { t.removeChild (child (t, "lineGraphNodes"), nullptr); });
        result = data.readPresetFile (withoutNodes);

        // Without the element numNodes reads as 0, which no line graph can use. The whole list is
        // replaced and counts as one value, however many numbers it holds.
        EXPECT_EQ (result.valuesReset, 1);
        EXPECT_EQ (data.lineCurve.numNodes(), 5);
        EXPECT_EQ (data.lineCurve.nodeArray()[4].x, 210.0f);
        EXPECT_EQ (data.lineCurve.nodeArray()[4].y, 1.0f);

        const auto withoutChannel = presetFile ([] (juce::ValueTree& t) { t.removeProperty ("channel", nullptr); });
        // Neither the initial channel nor the 0 that a missing attribute reads as, so the 1 below
        // can only come from the reset.
        data.channel = 9;
        result = data.readPresetFile (withoutChannel);

        EXPECT_EQ (result.valuesReset, 1);
        EXPECT_EQ (data.channel.load(), 1);
    }

    struct OutOfRange
    {
        const char* table; // nullptr: the root
        const char* key;
        const char* text;
        // Reads the member back as a double, so that enums, ints, floats and atomics fit into one
        // table of cases.
        std::function<double (const Settings&)> member;
        double initial;
    };

    // Each value outside its member's range is replaced by the member's initial value, not by
    // what the model held before the load.
    TEST_F (PresetFileTest, EachValueOutOfRangeIsResetToItsInitialValueAndCounted)
    {
        // Many rows sit just past a limit, on both sides where the member has two. Others are
        // inside the outer bounds but not among the accepted values: thin refuses 0.3 although 0.2
        // and 0.5 load, and ccToUse refuses 0 and 5 although -1 is its initial value.
        const std::vector<OutOfRange> cases {
            { nullptr, "editMode", "0", [] (auto& m) { return (int) m.editMode; }, 1 },
            { nullptr, "editMode", "5", [] (auto& m) { return (int) m.editMode; }, 1 },
            { nullptr, "channel", "17", [] (auto& m) { return m.channel.load(); }, 1 },
            { nullptr, "pollInterval", "7", [] (auto& m) { return m.pollInterval.load(); }, 1 },
            { nullptr, "pollInterval", "0", [] (auto& m) { return m.pollInterval.load(); }, 1 },
            { nullptr, "thin", "0.3", [] (auto& m) { return m.thin.load(); }, 1 },
            { nullptr, "thin", "16", [] (auto& m) { return m.thin.load(); }, 1 },
            { nullptr, "slider0CC", "6", [] (auto& m) { return m.slider0CC.load(); }, 2 },
            { nullptr, "slider1CC", "0", [] (auto& m) { return m.slider1CC.load(); }, 5 },
            { nullptr, "numMultiChannels", "1", [] (auto& m) { return m.numMultiChannels.load(); }, 8 },
            { nullptr, "numMultiChannels", "17", [] (auto& m) { return m.numMultiChannels.load(); }, 8 },
            { nullptr, "expressionMode", "6", [] (auto& m) { return (int) m.expressionMode.load(); }, 1 },
            { nullptr, "expressionMode", "0", [] (auto& m) { return (int) m.expressionMode.load(); }, 1 },
            { nullptr, "mpeMemberChannels", "0", [] (auto& m) { return m.mpeMemberChannels.load(); }, 15 },
            { nullptr, "mpeMemberChannels", "16", [] (auto& m) { return m.mpeMemberChannels.load(); }, 15 },
            { nullptr, "mpeBendRange", "97", [] (auto& m) { return m.mpeBendRange.load(); }, 48 },
            { nullptr, "mpeBendRange", "-1", [] (auto& m) { return m.mpeBendRange.load(); }, 48 },
            { nullptr, "scale", "14", [] (auto& m) { return m.scale; }, 0 },
            { nullptr, "scaleRoot", "128", [] (auto& m) { return m.scaleRoot; }, 0 },
            { nullptr, "ccToUse", "5", [] (auto& m) { return m.ccToUse.load(); }, -1 },
            { nullptr, "ccToUse", "0", [] (auto& m) { return m.ccToUse.load(); }, -1 },
            { nullptr, "ledMantaModeIso", "3", [] (auto& m) { return (int) m.isoLayout.ledDisplayMode.load(); }, 0 },
            { nullptr, "ledMantaModeArb", "-1", [] (auto& m) { return (int) m.freeLayout.ledDisplayMode.load(); }, 0 },
            { nullptr, "settingModeIso", "6", [] (auto& m) { return (int) m.isoLayout.settingMode.load(); }, 1 },
            { nullptr, "settingModeArb", "0", [] (auto& m) { return (int) m.freeLayout.settingMode.load(); }, 1 },
            { nullptr, "upLeft", "73", [] (auto& m) { return m.isoLayout.upLeft; }, 5 },
            { nullptr, "upRight", "-73", [] (auto& m) { return m.isoLayout.upRight; }, 7 },
            { "padLedArrayIso", "i7", "3", [] (auto& m) { return m.isoLayout.padLeds[7]; }, 0 },
            { "pitchClassLedArrayArb", "i0", "-1", [] (auto& m) { return m.freeLayout.pitchClassLeds[0]; }, 2 },
            { "midiNoteLedArrayIso", "i60", "9", [] (auto& m) { return m.isoLayout.midiNoteLeds[60]; }, 0 },
            { "mapGraph", "i105", "129", [] (auto& m) { return m.mapperCurve[105]; }, 64 },
            { "mapGraph", "i0", "-1", [] (auto& m) { return m.mapperCurve[0]; }, 0 },
        };

        for (const auto& c : cases)
        {
            // The conditional makes a copy of the tree handle, but the copy refers to the same
            // node, so the property still lands in the tree that is written.
            const auto preset = presetFile ([&c] (juce::ValueTree& t) { (c.table == nullptr ? t : child (t, c.table)).setProperty (c.key, c.text, nullptr); });
            // Gives the model values other than the initial ones, so keeping the old value instead
            // of resetting it would fail.
            changeEverySavedSetting (data);
            SCOPED_TRACE (juce::String (c.table) + " " + c.key + " = " + c.text);

            // Captures only the load, so the text searched below cannot come from anything printed
            // earlier.
            CapturedStdout::start();
            const auto result = data.readPresetFile (preset);
            const auto printed = CapturedStdout::take();

            EXPECT_EQ (result.outcome, Outcome::loaded);
            // Exactly one: the rest of the file is that of a new model, and a legal value must not
            // be counted.
            EXPECT_EQ (result.valuesReset, 1);
            EXPECT_EQ (c.member (data), c.initial);
            // The count alone does not tell which value was replaced; the printed line has to name
            // its key.
            EXPECT_NE (printed.find (c.key), std::string::npos) << printed;
        }
    }

    TEST_F (PresetFileTest, ANodeListTheLineGraphCannotUseIsResetAsAWhole)
    {
        struct Case
        {
            const char* what;
            // Receives the lineGraphNodes element of an otherwise unchanged preset.
            std::function<void (juce::ValueTree&)> spoil;
        };
        // The unspoiled list has five nodes at 0, 52.5, 105, 157.5 and 210, so x4 is the last
        // input. 210.01 is too far off to pass as rounding. The nan cases matter because
        // comparisons such as below 0 or above 1 are false for NaN, and a check made only of those
        // would let it through.
        const std::vector<Case> cases {
            { "eleven nodes", [] (juce::ValueTree& n) { n.setProperty ("numNodes", 11, nullptr); } },
            { "one node", [] (juce::ValueTree& n) { n.setProperty ("numNodes", 1, nullptr); } },
            { "first node away from 0", [] (juce::ValueTree& n) { n.setProperty ("x0", 1.0, nullptr); } },
            { "last node away from 210", [] (juce::ValueTree& n) { n.setProperty ("x4", 200.0, nullptr); } },
            { "last node past 210 by more than rounding", [] (juce::ValueTree& n) { n.setProperty ("x4", 210.01, nullptr); } },
            { "an interior input past the last", [] (juce::ValueTree& n) { n.setProperty ("x2", 300.0, nullptr); } },
            { "an interior input below the first", [] (juce::ValueTree& n) { n.setProperty ("x1", -1.0, nullptr); } },
            { "an input that is no number", [] (juce::ValueTree& n) { n.setProperty ("x2", "nan", nullptr); } },
            { "a level above 1", [] (juce::ValueTree& n) { n.setProperty ("y3", 1.5, nullptr); } },
            { "a level that is no number", [] (juce::ValueTree& n) { n.setProperty ("y1", "nan", nullptr); } },
        };

        for (const auto& c : cases)
        {
            const auto preset = presetFile ([&c] (juce::ValueTree& t) {
                auto nodes = child (t, "lineGraphNodes");
                c.spoil (nodes);
            });
            changeEverySavedSetting (data);
            SCOPED_TRACE (c.what);

            const auto result = data.readPresetFile (preset);

            // One bad number spoils the list, but the list is counted once, not once for each of
            // its ten numbers.
            EXPECT_EQ (result.valuesReset, 1);
            // An ASSERT, since the loop below goes through five nodes.
            ASSERT_EQ (data.lineCurve.numNodes(), 5);

            for (int k = 0; k < 5; ++k)
            {
                // The initial straight line: node 2, for example, is at 52.5 * 2 = 105 with level
                // 0.5.
                EXPECT_FLOAT_EQ (data.lineCurve.nodeArray()[(size_t) k].x, 52.5f * (float) k);
                EXPECT_FLOAT_EQ (data.lineCurve.nodeArray()[(size_t) k].y, 0.25f * (float) k);
            }
        }
    }

    // A curve dragged to the right edge is saved as pixel x / xScale, which in single precision
    // misses 210 by a rounding at some widths; such a list, or one whose interior inputs are out
    // of order, is repaired rather than replaced.
    TEST_F (PresetFileTest, ANodeListOffByRoundingOrOutOfOrderIsRepairedNotReset)
    {
        struct Case
        {
            const char* what;
            std::vector<std::pair<const char*, const char*>> inputs; // as the file's text has them
            std::vector<float> repaired;                             // the inputs of the four nodes
            float lastEntry;                                         // the rebuilt table's entry 210
        };

        // Inputs are first brought into 0..210, then each is raised to at least its left
        // neighbour. So 20 after 60 becomes 60, and the swapped pair 150, 60 becomes 150, 150: the
        // nodes are not sorted. Where an interior node lands on 210 beside the last one, the step
        // there is vertical and the table ends at the first of the two levels, 0.6 and not 0.4.
        const std::vector<Case> cases {
            { "last node at 209.99998", { { "x3", "209.99998" } }, { 0.0f, 60.0f, 150.0f, 210.0f }, 0.4f },
            { "last node at 210.00002", { { "x3", "210.00002" } }, { 0.0f, 60.0f, 150.0f, 210.0f }, 0.4f },
            { "first node a rounding below 0", { { "x0", "-0.00001" } }, { 0.0f, 60.0f, 150.0f, 210.0f }, 0.4f },
            { "an interior node a rounding past 210", { { "x2", "210.00002" } }, { 0.0f, 60.0f, 210.0f, 210.0f }, 0.6f },
            { "an interior input before its left neighbour", { { "x2", "20.0" } }, { 0.0f, 60.0f, 60.0f, 210.0f }, 0.4f },
            { "two interior inputs swapped", { { "x1", "150.0" }, { "x2", "60.0" } }, { 0.0f, 150.0f, 150.0f, 210.0f }, 0.4f },
        };

        // Neither rising nor falling throughout, so a repair that reordered nodes instead of
        // moving their inputs would show in the levels.
        const float levels[] = { 0.2f, 0.9f, 0.6f, 0.4f };

        for (const auto& c : cases)
        {
            SCOPED_TRACE (c.what);
            const auto preset = presetFile ([&c, &levels] (juce::ValueTree& t) {
                auto nodes = child (t, "lineGraphNodes");
                // The tree still holds a fifth node from the new model, but slots from numNodes on
                // are not used.
                nodes.setProperty ("numNodes", 4, nullptr);
                const float inputs[] = { 0.0f, 60.0f, 150.0f, 210.0f };

                for (int k = 0; k < 4; ++k)
                {
                    nodes.setProperty ("x" + juce::String (k), inputs[k], nullptr);
                    nodes.setProperty ("y" + juce::String (k), levels[k], nullptr);
                }

                // Set last so that they overwrite the regular inputs, and as text so that the file
                // has exactly these digits.
                for (const auto& [key, text] : c.inputs)
                    nodes.setProperty (key, text, nullptr);
            });

            const auto result = data.readPresetFile (preset);

            // A repair is not a reset, so the user is told nothing.
            EXPECT_EQ (result.valuesReset, 0);
            ASSERT_EQ (data.lineCurve.numNodes(), 4);

            for (size_t k = 0; k < 4; ++k)
            {
                EXPECT_EQ (data.lineCurve.nodeArray()[k].x, c.repaired[k]) << "node " << k;
                EXPECT_EQ (data.lineCurve.nodeArray()[k].y, levels[k]) << "node " << k;
            }

            // The rebuilt curve reaches the last pad value (a vertical step keeps its first level).
            data.lineCurve.recalcGraphMap();
            // The table has an entry at 210 itself, which is the end of the curve and lies beyond
            // the 210 entries compared elsewhere in this file.
            EXPECT_NEAR (data.lineCurve.table()[210], c.lastEntry, 1e-4f);
        }
    }

    TEST_F (PresetFileTest, SeveralBadValuesAreCountedTogether)
    {
        const auto preset = presetFile ([] (juce::ValueTree& t) {
            t.setProperty ("channel", 0, nullptr);
            // Text that is no number converts to 0, and 0 is not an edit mode, so this counts as
            // out of range like the two numeric values.
            t.setProperty ("editMode", "free", nullptr);
            child (t, "padLedArrayArb").setProperty ("i3", 7, nullptr);
        });

        const auto result = data.readPresetFile (preset);

        EXPECT_EQ (result.valuesReset, 3);
        // Three bad values in different places give one message with the total; the next lines
        // check the singular and that a load without resets stays silent.
        EXPECT_EQ (result.describe(), "Preset loaded; 3 values were out of range and reset to the default");
        EXPECT_EQ ((PresetLoadResult { Outcome::loaded, preset, 1, {} }).describe(), "Preset loaded; 1 value was out of range and reset to the default");
        EXPECT_TRUE ((PresetLoadResult { Outcome::loaded, preset, 0, {} }).describe().isEmpty());
        EXPECT_TRUE (PresetLoadResult().describe().isEmpty());
    }

    // Notes outside 0..127 are legal in the isomorphic layout (-1050..1110), and a note table may
    // be copied to the free layout; anything further out would overflow in the note arithmetic.
    TEST_F (PresetFileTest, NotesAreStoredAsTheFileHasThemWithinTheRangeALayoutCanHold)
    {
        struct Case
        {
            const char* table;
            int entry;
            const char* text;
            int expected;
            // 1 when the text must be refused and the entry reset, 0 when it must be kept; it
            // serves as the expected count and as the switch for the printed line.
            int reset;
        };
        // Both limits are tried from either side: -1050 and 1110 are kept, while -1051 and 1111
        // are reset. A reset gives the entry's own initial note and not a common one: entry 7 goes
        // back to 30 + 2 * 7 = 44, and the spare entry 49 goes back to 0.
        const std::vector<Case> cases {
            { "isoNote", 0, "200", 200, 0 },  { "isoNote", 1, "-40", -40, 0 },       { "isoNote", 7, "-1050", -1050, 0 },    { "isoNote", 47, "1110", 1110, 0 },
            { "arbNote", 5, "131", 131, 0 },  { "isoNote", 0, "2147483647", 30, 1 }, { "isoNote", 1, "-2147483647", 32, 1 }, { "isoNote", 7, "-1051", 44, 1 },
            { "isoNote", 47, "1111", 75, 1 }, { "arbNote", 5, "2147483647", 52, 1 }, { "arbNote", 49, "-2000", 0, 1 },
        };

        for (const auto& c : cases)
        {
            SCOPED_TRACE (juce::String (c.table) + " i" + juce::String (c.entry) + " = " + c.text);
            const auto preset = presetFile ([&c] (juce::ValueTree& t) {
                // The notes of a new model go with an interval of 5, so this file's notes and
                // intervals disagree on purpose. Notes computed anew from the intervals would then
                // differ from those in the file.
                t.setProperty ("upLeft", -2, nullptr);
                child (t, c.table).setProperty ("i" + juce::String (c.entry), c.text, nullptr);
            });
            changeEverySavedSetting (data);

            CapturedStdout::start();
            const auto result = data.readPresetFile (preset);
            const auto printed = CapturedStdout::take();

            EXPECT_EQ (result.valuesReset, c.reset);
            // Both note tables are checked by the same lines, so the case's table name picks which
            // one to look at.
            const auto& notes = juce::String (c.table) == "isoNote" ? data.isoLayout.isoNote : data.freeLayout.freeNote;
            EXPECT_EQ (notes[c.entry], c.expected);
            // Works in both directions: a reset must name its table, and a value that was kept
            // must not be reported.
            EXPECT_EQ (printed.find (c.table) != std::string::npos, c.reset == 1) << printed;

            // As saved by a new model, not recomputed from the intervals.
            EXPECT_EQ (data.isoLayout.upLeft, -2);
            EXPECT_EQ (data.isoLayout.isoNote[2], 34);
        }
    }

    TEST_F (PresetFileTest, OlderFormNotesAreBoundedToo)
    {
        // The attribute names mean nothing in this form; the first value goes to entry 0, the next
        // to entry 1 and so on. The first two are out of range and the third is exactly the upper
        // limit, hence two resets.
        const auto preset = withText ("older.manta", "<dataTree><isoNoteTree a=\"2147483647\" b=\"-1051\" c=\"1110\"/></dataTree>");

        const auto result = data.readOlderPresetFile (preset);

        EXPECT_EQ (result.valuesReset, 2);
        EXPECT_EQ (data.isoLayout.isoNote[0], 30);
        EXPECT_EQ (data.isoLayout.isoNote[1], 32);
        EXPECT_EQ (data.isoLayout.isoNote[2], 1110);
    }

    // A preset carries its tuning's files; one whose text no longer makes a tuning loads in 12-tone
    // equal, counted and named like a value out of range.
    TEST_F (PresetFileTest, ATuningThatItsTextNoLongerMakesIsReset)
    {
        const auto preset = presetFile ([] (juce::ValueTree& t) {
            juce::ValueTree tuning ("tuning");
            tuning.setProperty ("scaleName", "broken.scl", nullptr);
            tuning.setProperty ("scale", "broken\n2\n100.0\n", nullptr);
            t.appendChild (tuning, nullptr);
        });
        // Gives the model another tuning first, so that ending up in the standard one can only be
        // the result of the reset.
        changeEverySavedSetting (data);

        CapturedStdout::start();
        const auto result = data.readPresetFile (preset);
        const auto printed = CapturedStdout::take();

        EXPECT_EQ (result.valuesReset, 1);
        EXPECT_TRUE (data.tuning.isStandard());
        // The message joins the scale's name from the preset with the reason the text was refused,
        // so both must have reached the output.
        EXPECT_NE (printed.find ("broken.scl: line 3: 2 pitches announced, 1 given"), std::string::npos) << printed;
    }

    // A load made ready outside the engine lock: the preset's tuning is made when it is prepared,
    // and going into the model swaps it in, leaving the model's old one behind to be freed later.
    // A preparation that keeps the model's tuning neither reads nor plays the preset's.
    TEST_F (PresetFileTest, APreparedPresetCarriesItsTuningMadeAndSwapsItIn)
    {
        juce::String error;
        Settings saved;
        // The preset gets 19 steps and the model 31, so the number of steps tells at each stage
        // whose tuning is being looked at.
        saved.setTuning (*Tuning::fromFiles ({ "19.scl", equalStepsScale (19), {}, {} }, error));
        ASSERT_TRUE (saved.writePresetFile (file ("19.manta")));
        data.setTuning (*Tuning::fromFiles ({ "31.scl", equalStepsScale (31), {}, {} }, error));

        PresetLoadResult result;
        // The load is taken apart here into its stages: read and screen the file, turn the XML
        // into a tree, prepare it, then apply it. Only the last stage touches the model.
        const auto root = PresetFile::readRoot (file ("19.manta"), result);
        ASSERT_NE (root, nullptr);
        const auto tree = juce::ValueTree::fromXml (*root);

        auto prepared = PresetFile::prepare (tree);
        ASSERT_TRUE (prepared.tuning.has_value());
        EXPECT_EQ (prepared.tuning->stepsPerPeriod(), 19);

        EXPECT_EQ (data.applyPreset (prepared), 0);
        EXPECT_EQ (data.tuning.stepsPerPeriod(), 19);
        EXPECT_TRUE (data.tuning.files() == saved.tuning.files());
        // Applying exchanges the two tunings instead of copying one, so prepared now owns the
        // 31-step tuning the model had. It is freed when prepared goes out of scope, which lets a
        // caller hold the lock for the swap alone.
        ASSERT_TRUE (prepared.tuning.has_value());
        EXPECT_EQ (prepared.tuning->stepsPerPeriod(), 31);

        // A deep copy, because a plain copy of a ValueTree would refer to the same nodes and the
        // change would reach tree as well.
        auto brokenTuning = tree.createCopy();
        brokenTuning.getChildWithName ("tuning").setProperty ("scale", "broken\n2\n100.0\n", nullptr);
        // With true as the second argument the preset's tuning is not looked at. The broken text
        // is therefore no reset either: applying returns 0 and the model keeps its 19 steps.
        auto kept = PresetFile::prepare (brokenTuning, true);
        EXPECT_FALSE (kept.tuning.has_value());
        EXPECT_EQ (data.applyPreset (kept), 0);
        EXPECT_EQ (data.tuning.stepsPerPeriod(), 19);
    }

    TEST_F (PresetFileTest, TextIsReadAsJuceVarConvertsIt)
    {
        // Number conversion skips the leading space of " 2" and stops at the letters of 3abc,
        // giving 2 and 3; yes and TRUE count as true, and 0 as false.
        const auto preset = withText ("text.manta", "<dataTree fastVel=\"yes\" hirescc=\"TRUE\" exprOut=\"0\" channel=\"3abc\" "
                                                    "pollInterval=\" 2\" editMode=\"1\" thin=\"0.5\" slider0CC=\"2\" slider1CC=\"5\" "
                                                    "numMultiChannels=\"8\" expressionMode=\"1\" ccToUse=\"-1\" upLeft=\"5\" "
                                                    "upRight=\"7\" settingModeIso=\"1\" settingModeArb=\"1\"><lineGraphNodes "
                                                    "numNodes=\"2\" x0=\"0\" y0=\"0\" x1=\"210\" y1=\"1\"/></dataTree>");

        const auto result = data.readPresetFile (preset);

        // The text has no mpeMemberChannels, yet nothing is counted, although a written 0 would be
        // reset. Settings that joined the format later take their initial value when absent. The
        // absent LED and note tables read as zeros, which are legal.
        EXPECT_EQ (result.valuesReset, 0);
        EXPECT_TRUE (data.fastVelocity.load());
        EXPECT_TRUE (data.highResolutionController.load());
        EXPECT_FALSE (data.expressionOnExpPort);
        EXPECT_EQ (data.channel.load(), 3);
        EXPECT_EQ (data.pollInterval.load(), 2);
        EXPECT_EQ (data.thin.load(), 0.5f);
        EXPECT_EQ (data.lineCurve.numNodes(), 2);
    }

    //==============================================================================================
    TEST_F (PresetFileTest, OlderFormReadsTheUpLeftIntervalAndTheNotesInDocumentOrder)
    {
        // The attribute names are deliberately not in alphabetical order, so reading by name or
        // sorted would put the notes on the wrong pads. The channel is there to show that this
        // form ignores it.
        const auto preset = withText ("older.manta", "<dataTree upLeft=\"3\" channel=\"9\">"
                                                     "<isoNoteTree z=\"10\" a=\"11\" m=\"-4\"/></dataTree>");
        const auto arbBefore = entries (data.freeLayout.freeNote);

        CapturedStdout::start();
        const auto result = data.readOlderPresetFile (preset);
        const auto printed = CapturedStdout::take();

        EXPECT_EQ (result.outcome, Outcome::loaded);
        EXPECT_EQ (data.isoLayout.upLeft, 3);
        // Still the initial value: of the two intervals this form supplies only upLeft.
        EXPECT_EQ (data.isoLayout.upRight, 7);
        EXPECT_EQ (data.channel.load(), 1);
        EXPECT_EQ (data.isoLayout.isoNote[0], 10);
        EXPECT_EQ (data.isoLayout.isoNote[1], 11);
        EXPECT_EQ (data.isoLayout.isoNote[2], -4);

        // Three values were given, so the remaining 47 entries are cleared and do not keep the
        // model's earlier notes.
        for (int pad = 3; pad < 50; ++pad)
            EXPECT_EQ (data.isoLayout.isoNote[pad], 0);

        EXPECT_EQ (entries (data.freeLayout.freeNote), arbBefore);
        EXPECT_NE (printed.find ("isoNoteEl = 11"), std::string::npos);
    }

    TEST_F (PresetFileTest, OlderFormWithoutNotesOrWithABadIntervalOrRoot)
    {
        const auto isoBefore = entries (data.isoLayout.isoNote);

        // The root is again matched in another letter case. 80 is beyond the largest interval, so
        // upLeft goes back to 5; without an isoNoteTree element the notes stay as they are and are
        // not cleared.
        auto result = data.readOlderPresetFile (withText ("no-notes.manta", "<DataTree upLeft=\"80\"/>"));
        EXPECT_EQ (result.outcome, Outcome::loaded);
        EXPECT_EQ (result.valuesReset, 1);
        EXPECT_EQ (data.isoLayout.upLeft, 5);
        EXPECT_EQ (entries (data.isoLayout.isoNote), isoBefore);

        // Neither the initial 5 nor the 2 in the file, so the check below can tell that nothing
        // was written.
        data.isoLayout.upLeft = -6;
        // isoNoteTree is a known element name, but not as the root, so the file is no preset and
        // its upLeft must not be read.
        result = data.readOlderPresetFile (withText ("other.manta", "<isoNoteTree upLeft=\"2\"/>"));
        EXPECT_EQ (result.outcome, Outcome::notPreset);
        EXPECT_EQ (data.isoLayout.upLeft, -6);
    }

    //==============================================================================================
    // Files kept byte for byte: a model written today must give the same bytes as the files of
    // today's format, and every file, those of earlier formats too, must load into the model that
    // wrote it (the settings added since at their initial values).
    struct GoldenCase
    {
        const char* file;
        // Turns a new model into the one whose saved form the file holds.
        std::function<void (Settings&)> makeModel;
    };

    const GoldenCase goldenCases[] {
        { "new-model.manta", [] (Settings&) {} },
        { "every-member.manta", changeEverySavedSetting },
    };

    // Every saved setting changed but those added since a file was written.
    void changeSettingsBeforeTunings (Settings& m)
    {
        // The order matters: everything is changed first, then the later settings are put back. A
        // setting added to the format in future has to be put back here too, or the older files
        // will no longer match.
        changeEverySavedSetting (m);
        const Settings initial;
        m.scale = initial.scale;
        m.scaleRoot = initial.scaleRoot;
        m.tuning = initial.tuning;
    }

    // Before the MPE settings existed, and before the tunings and the scales.
    const GoldenCase earlierGoldenCases[] {
        { "before-mpe/new-model.manta", [] (Settings&) {} },
        { "before-mpe/every-member.manta",
          [] (Settings& m) {
              changeSettingsBeforeTunings (m);
              const Settings initial;
              // The members are atomics, which cannot be copied from one another, so the value is
              // loaded first.
              m.mpeMemberChannels = initial.mpeMemberChannels.load();
              m.mpeBendRange = initial.mpeBendRange.load();
          } },
        { "before-tunings/new-model.manta", [] (Settings&) {} },
        { "before-tunings/every-member.manta", changeSettingsBeforeTunings },
    };

    juce::File goldenFile (const char* name)
    {
        // The build must define this directory, and as an absolute path, which juce::File expects.
        return juce::File (PADLOOM_GOLDEN_PRESETS_DIR).getChildFile (name);
    }

    TEST_F (PresetFileTest, AModelIsWrittenByteForByteAsTheGoldenFile)
    {
        // Only files of today's format take part, since a save has no way to write an earlier one.
        for (const auto& golden : goldenCases)
        {
            SCOPED_TRACE (golden.file);
            Settings model;
            golden.makeModel (model);
            ASSERT_TRUE (model.writePresetFile (file ("written.manta")));

            // Compared as raw bytes and not as text or XML, so attribute order, number formatting
            // and line ends all count.
            juce::MemoryBlock written, expected;
            ASSERT_TRUE (file ("written.manta").loadFileAsData (written));
            ASSERT_TRUE (goldenFile (golden.file).loadFileAsData (expected));
            EXPECT_TRUE (written == expected) << "compare " << file ("written.manta").getFullPathName() << " with "
                                              << goldenFile (golden.file).getFullPathName();
        }
    }

    TEST_F (PresetFileTest, AGoldenFileLoadsIntoTheModelThatWroteIt)
    {
        // Files of today's format and of the earlier ones go through the same check; only the
        // models they are compared with differ.
        std::vector<GoldenCase> everyGolden (std::begin (goldenCases), std::end (goldenCases));
        everyGolden.insert (everyGolden.end(), std::begin (earlierGoldenCases), std::end (earlierGoldenCases));

        for (const auto& golden : everyGolden)
        {
            SCOPED_TRACE (golden.file);
            Settings expected;
            golden.makeModel (expected);

            Settings loaded;
            const auto result = loaded.readPresetFile (goldenFile (golden.file));

            EXPECT_EQ (result.outcome, Outcome::loaded);
            // Settings missing from an earlier file must not be counted, or opening an old preset
            // would report values out of range.
            EXPECT_EQ (result.valuesReset, 0);
            EXPECT_TRUE (loaded.buildDataTree().isEquivalentTo (expected.buildDataTree()));
        }
    }
}

} // namespace padloom
