/*
 * Writes presets from changed models to a temporary folder, has a python3 process parse each one,
 * and compares its printed listing with one built from the model's own tree. Both listings share
 * one text form, a tag line followed by name=value lines, so a plain string comparison covers
 * structure, order and values at once. Each case also checks one attribute against a literal,
 * which catches a change that never reached the tree and so would look the same on both sides.
 */
#include <cstdio>
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "model/Settings.h"

namespace padloom
{

// A preset is a file other tools may read and write: Python's own XML parser, which shares no
// code with ours, must find a well-formed document holding exactly the values of the model.
namespace
{
    // Every element in document order as "@tag", each followed by its attributes as
    // "name=value" lines in document order.
    constexpr const char* independentReader = "import sys, xml.etree.ElementTree as E\n"
                                              "for e in E.parse(sys.argv[1]).getroot().iter():\n"
                                              "    print(\"@\" + e.tag)\n"
                                              "    for k, v in e.attrib.items(): print(k + \"=\" + v)\n";

    // What the independent reader printed, and whether it ended well; empty when it failed.
    std::string readIndependently (const juce::File& file)
    {
        // The script sits between single quotes for the shell, so it may use only double quotes
        // itself. Error output is merged in, so a Python traceback ends up in the failed
        // comparison.
        const std::string command = std::string ("python3 -c '") + independentReader + "' '" + file.getFullPathName().toStdString() + "' 2>&1";
        std::string printed;

        // If no pipe opens, the result stays empty, which can't equal a listing that has at least
        // its root tag line.
        if (FILE* pipe = popen (command.c_str(), "r"))
        {
            char buffer[4096];

            // Read to the end before closing: the exit status is only known once the reader has
            // finished.
            for (size_t n; (n = fread (buffer, 1, sizeof (buffer), pipe)) > 0;)
                printed.append (buffer, n);

            if (pclose (pipe) != 0)
                return "reader failed:\n" + printed;
        }

        return printed;
    }

    // The same listing made from the tree the writer was given.
    void list (const juce::ValueTree& tree, std::string& out)
    {
        out += "@" + tree.getType().toString().toStdString() + "\n";

        for (int i = 0; i < tree.getNumProperties(); ++i)
        {
            const auto name = tree.getPropertyName (i);
            out += name.toString().toStdString() + "=" + tree[name].toString().toStdString() + "\n";
        }

        // Parent before children, depth first, is the order in which the script's iter() walks the
        // elements.
        for (const auto& child : tree)
            list (child, out);
    }

    std::string valueOf (const std::string& listing, const std::string& rootAttribute)
    {
        // The newline before and the equals sign after make the whole name match; the first hit in
        // document order wins.
        const auto at = listing.find ("\n" + rootAttribute + "=");

        if (at == std::string::npos)
            return "(missing)";

        // The 2 skips the newline and the equals sign. In "@dataTree\nchannel=11\n" the match is
        // at 9, so the value starts at 9 + 7 + 2 = 18.
        const auto start = at + rootAttribute.size() + 2;
        return listing.substr (start, listing.find ('\n', start) - start);
    }

    struct Case
    {
        const char* what;
        std::function<void (Settings&)> change;
        const char* rootAttribute;
        const char* expected;
    };

    TEST (PresetInteropTest, AnIndependentXmlParserReadsTheValuesOfTheModel)
    {
        juce::ScopedJuceInitialiser_GUI gui;

        const Case cases[] = {
            { "untouched model", [] (Settings&) {}, "channel", "1" },
            { "channel", [] (Settings& m) { m.channel = 11; }, "channel", "11" },
            { "poll interval", [] (Settings& m) { m.pollInterval = 6; }, "pollInterval", "6" },
            { "thinning", [] (Settings& m) { m.thin = 0.5f; }, "thin", "0.5" },
            { "pad controller", [] (Settings& m) { m.ccToUse = 11; }, "ccToUse", "11" },
            { "channel pressure", [] (Settings& m) { m.ccToUse = -1; }, "ccToUse", "-1" },
            { "expression mode", [] (Settings& m) { m.expressionMode = Settings::ExpressionMode::controllerPerNote; }, "expressionMode", "3" },
            { "multi channels", [] (Settings& m) { m.numMultiChannels = 16; }, "numMultiChannels", "16" },
            { "negative interval", [] (Settings& m) { m.isoLayout.upLeft = -12; }, "upLeft", "-12" },
            { "a free-layout note", [] (Settings& m) { m.freeLayout.freeNote.set (7, 127); }, "upRight", "7" },
        };

        const auto folder = juce::File::createTempFile ("interop");
        ASSERT_TRUE (folder.createDirectory());

        for (const auto& c : cases)
        {
            SCOPED_TRACE (c.what);
            Settings model;
            c.change (model);
            const auto file = folder.getChildFile ("preset.manta");

            ASSERT_TRUE (model.writePresetFile (file));
            const auto parsed = readIndependently (file);

            std::string expected;
            list (model.buildDataTree(), expected);

            EXPECT_EQ (parsed, expected);
            EXPECT_EQ (parsed.rfind ("@dataTree\n", 0), 0u) << parsed;
            EXPECT_EQ (valueOf (parsed, c.rootAttribute), c.expected);
        }

        folder.deleteRecursively();
    }
}

} // namespace padloom
