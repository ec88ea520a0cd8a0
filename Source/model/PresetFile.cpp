#include "model/PresetFile.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <type_traits>
#include <utility>

#include "base/Log.h"
#include "model/Settings.h"
#include "model/PresetText.h"
#include "model/RegularFile.h"

namespace padloom
{

namespace
{
    constexpr const char* rootType = "dataTree";

    // The keys of one note layout: its two settings on the root and its four tables.
    struct LayoutKeys
    {
        const char* ledDisplayMode;
        const char* settingMode;
        const char* notes;
        const char* padLeds;
        const char* pitchClassLeds;
        const char* midiNoteLeds;
    };

    constexpr LayoutKeys isoKeys { "ledMantaModeIso", "settingModeIso", "isoNote", "padLedArrayIso", "pitchClassLedArrayIso", "midiNoteLedArrayIso" };
    constexpr LayoutKeys arbKeys { "ledMantaModeArb", "settingModeArb", "arbNote", "padLedArrayArb", "pitchClassLedArrayArb", "midiNoteLedArrayArb" };
    constexpr const char* mapGraphKey = "mapGraph";
    constexpr const char* nodesKey = "lineGraphNodes";
    constexpr const char* numNodesKey = "numNodes";
    // A tuning from Scala files, as their names and text; a preset in 12-tone equal has none.
    constexpr const char* tuningKey = "tuning";
    constexpr const char* scaleNameKey = "scaleName";
    constexpr const char* scaleTextKey = "scale";
    constexpr const char* mapNameKey = "keyboardMapName";
    constexpr const char* mapTextKey = "keyboardMap";

    // What a file holds of each table: the spare MIDI-note entries and the drag mapper's last
    // entry are not saved. Every node slot of the line graph is, in use or not.
    constexpr int savedMidiNotes = 128;
    constexpr int savedMapperEntries = MapperCurve::lastEntry + 1;

    // Every entry of every table is looked up by its key on each load and save; made once, the
    // keys spare a search of JUCE's string pool per entry, which was most of a preset load.
    // Text and character data, which a preset never holds, have no place in a ValueTree (JUCE
    // asserts on them and leaves them out), so they go before the tree is made.
    void removeTextElements (juce::XmlElement& element)
    {
        element.deleteAllTextElements();

        for (auto* child : element.getChildIterator())
            removeTextElements (*child);
    }

    const juce::Identifier& entryKey (int index)
    {
        static const auto keys = [] {
            std::array<juce::Identifier, (size_t) savedMapperEntries> made;

            for (size_t i = 0; i < made.size(); ++i)
                made[i] = "i" + juce::String ((int) i);

            return made;
        }();

        jassert (index >= 0 && index < (int) keys.size());
        return keys[(size_t) index];
    }

    juce::Identifier nodeKey (const char* axis, int slot)
    {
        return axis + juce::String (slot);
    }

    // Entries are written in the types the format names: ints, and floats widened to double.
    juce::var savedForm (int value)
    {
        return value;
    }
    juce::var savedForm (float value)
    {
        return (double) value;
    }

    // A setting that takes one of a set is saved as its number.
    template <typename Enum, std::enable_if_t<std::is_enum_v<Enum>, int> = 0>
    juce::var savedForm (Enum value)
    {
        return static_cast<int> (value);
    }

    template <typename Table>
    juce::ValueTree tableTree (const char* name, const Table& table, int count)
    {
        juce::ValueTree child (name);

        for (int i = 0; i < count; ++i)
            child.setProperty (entryKey (i), savedForm (table[i]), nullptr);

        return child;
    }

    void appendLayoutTables (juce::ValueTree& root, const LayoutKeys& keys, const NoteLayout::PadTable& notes, const NoteLayout& layout)
    {
        root.appendChild (tableTree (keys.notes, notes, notes.size), nullptr);
        root.appendChild (tableTree (keys.padLeds, layout.padLeds, layout.padLeds.size), nullptr);
        root.appendChild (tableTree (keys.pitchClassLeds, layout.pitchClassLeds, layout.pitchClassLeds.size), nullptr);
        root.appendChild (tableTree (keys.midiNoteLeds, layout.midiNoteLeds, savedMidiNotes), nullptr);
    }

    juce::ValueTree nodesTree (const LineCurve& curve)
    {
        juce::ValueTree child (nodesKey);
        child.setProperty (numNodesKey, curve.numNodes(), nullptr);

        for (int slot = 0; slot < LineCurve::maxNodes; ++slot)
        {
            const auto& node = curve.nodeArray()[(size_t) slot];
            child.setProperty (nodeKey ("x", slot), savedForm (node.x), nullptr);
            child.setProperty (nodeKey ("y", slot), savedForm (node.y), nullptr);
        }

        return child;
    }

    //==============================================================================================
    // Whether a value read from a preset may be stored; each takes the value as it would be stored.
    using Accepts = bool (*) (double);

    template <int low, int high>
    bool within (double value)
    {
        return value >= low && value <= high; // NaN fails
    }

    template <typename T, size_t N>
    bool isOneOf (const std::array<T, N>& values, T value)
    {
        return std::find (values.begin(), values.end(), value) != values.end();
    }

    bool isSliderController (double value)
    {
        return isOneOf (Settings::sliderControllers, (int) value);
    }
    bool isPadController (double value)
    {
        return isOneOf (Settings::padControllers, (int) value);
    }
    bool isThinStep (double value)
    {
        return isOneOf (Settings::thinSteps, (float) value);
    }

    constexpr Accepts ledCode = within<0, 2>;
    constexpr Accepts ledDisplayMode = within<0, 2>;
    constexpr Accepts settingMode = within<(int) LedSettingMode::byPitchClass, (int) LedSettingMode::fromMidiIn>;
    constexpr Accepts interval = within<-NoteLayout::maxInterval, NoteLayout::maxInterval>;
    constexpr Accepts scaleIndex = within<0, (int) Scales::all.size() - 1>;
    constexpr Accepts dragMapperValue = within<0, 128>;
    // The settings that take one of a set, numbered in the file as their enums are, first to last
    // of the settings' list, so that a mode added there is accepted here.
    constexpr Accepts editMode = within<(int) Settings::editModes.front(), (int) Settings::editModes.back()>;
    constexpr Accepts expressionMode = within<(int) Settings::expressionModes.front(), (int) Settings::expressionModes.back()>;
    constexpr Accepts layoutNote = within<NoteLayout::lowestNote, NoteLayout::highestNote>;

    struct NodeList
    {
        int count = 0;
        LineCurve::NodeSlots nodes {};
    };

    // An end input written as pixel x / xScale lands a single-precision rounding away from 0 or
    // 210 (209.99998 or 210.00002 at 110 of the window widths from 500 to 1200); within this it
    // is that end.
    constexpr float endInputTolerance = 0.001f;

    bool isNear (float input, float end) noexcept
    {
        return std::abs (input - end) <= endInputTolerance; // NaN fails
    }

    // Makes the list one the line graph accepts (2..10 nodes from input 0 to input 210, inputs in
    // order, levels 0..1) where that changes no more than rounding or the order: end inputs near
    // 0 and 210 become 0 and 210, and an interior input is held between its left neighbour and
    // the last node. False when the count, a level or an input beyond the ends rules that out.
    bool repair (NodeList& list)
    {
        if (list.count < LineCurve::minNodes || list.count > LineCurve::maxNodes)
            return false;

        auto* first = list.nodes.data();
        auto* last = first + list.count - 1;

        if (! isNear (first->x, 0.0f) || ! isNear (last->x, LineCurve::maxInput))
            return false;

        for (const auto* node = first; node <= last; ++node)
        {
            const bool inputWithinEnds = node->x >= -endInputTolerance && node->x <= LineCurve::maxInput + endInputTolerance;

            if (! inputWithinEnds || ! (node->y >= 0.0f && node->y <= 1.0f))
                return false;
        }

        first->x = 0.0f;
        last->x = LineCurve::maxInput;

        for (auto* node = first + 1; node != last; ++node)
        {
            const float held = juce::jlimit ((node - 1)->x, last->x, node->x);

            if (std::abs (held - node->x) > endInputTolerance)
                padloom::log ("preset line graph node ", node - first, " at input ", node->x, " held at ", held);

            node->x = held;
        }

        return true;
    }

    //==============================================================================================
    // Reads values the way the format always has (a missing property or child reads as 0, text as
    // juce::var converts it) and replaces each one its check refuses by the value of the same key
    // in the saved form of a new model, naming it on standard output.
    class ScreenedReader
    {
    public:
        ScreenedReader (const juce::ValueTree& presetToRead, const juce::ValueTree& initialValues) : preset (presetToRead), initial (initialValues) {}

        bool boolean (const char* key) const { return (bool) preset[key]; }

        int integer (const char* key, Accepts accepts) { return value<int> (nullptr, key, accepts); }

        // A setting that presets saved before it existed do not have: such a file takes the
        // initial value, as it was made with, and nothing counts as reset.
        int laterInteger (const char* key, Accepts accepts) { return preset.hasProperty (key) ? integer (key, accepts) : (int) initial[key]; }

        float real (const char* key, Accepts accepts) { return value<float> (nullptr, key, accepts); }

        // A setting that takes one of a set: its number, screened, becomes the choice.
        template <typename Enum>
        Enum choice (const char* key, Accepts accepts)
        {
            return static_cast<Enum> (integer (key, accepts));
        }

        template <typename Table>
        void table (const char* child, Table& table, int count, Accepts accepts)
        {
            using Entry = decltype (table[0]);
            // Found once, not once per entry: a missing child reads as zeros all the same.
            const auto entries = preset.getChildWithName (child);

            for (int i = 0; i < count; ++i)
                table.set (i, screened ((Entry) entries[entryKey (i)], child, entryKey (i), accepts));
        }

        // Screened as a whole: a single bad node or count that cannot be repaired would leave a
        // list the line graph cannot draw or rebuild from.
        NodeList nodeList()
        {
            auto list = nodeListIn (preset);

            if (repair (list))
                return list;

            report (nodesKey, "a list the line graph cannot use", "the initial one");
            return nodeListIn (initial);
        }

        // A tuning that its own files no longer make (text edited by hand, say) is reported like
        // a value out of range, and 12-tone equal plays instead.
        Tuning tuning()
        {
            const auto child = preset.getChildWithName (tuningKey);

            if (! child.isValid())
                return {};

            const Tuning::Files files { child[scaleNameKey].toString(), child[scaleTextKey].toString(), child[mapNameKey].toString(),
                                        child[mapTextKey].toString() };
            juce::String error;

            if (auto read = Tuning::fromFiles (files, error))
                return std::move (*read);

            report (tuningKey, error, "12-tone equal");
            return {};
        }

        // A value read some other way, screened as if it stood under that child and key.
        int integer (int read, const char* child, const juce::Identifier& key, Accepts accepts) { return screened (read, child, key, accepts); }

        int valuesReset = 0;

    private:
        static juce::var valueIn (const juce::ValueTree& tree, const char* child, const juce::Identifier& key)
        {
            return (child == nullptr ? tree : tree.getChildWithName (child)).getProperty (key);
        }

        static NodeList nodeListIn (const juce::ValueTree& tree)
        {
            NodeList list;
            list.count = (int) valueIn (tree, nodesKey, numNodesKey);

            for (int slot = 0; slot < LineCurve::maxNodes; ++slot)
                list.nodes[(size_t) slot] = { (float) valueIn (tree, nodesKey, nodeKey ("x", slot)), (float) valueIn (tree, nodesKey, nodeKey ("y", slot)) };

            return list;
        }

        template <typename T>
        T value (const char* child, const juce::Identifier& key, Accepts accepts)
        {
            return screened ((T) valueIn (preset, child, key), child, key, accepts);
        }

        template <typename T>
        T screened (T read, const char* child, const juce::Identifier& key, Accepts accepts)
        {
            if (accepts ((double) read))
                return read;

            const auto replacement = (T) valueIn (initial, child, key);
            const auto name = child == nullptr ? key.toString() : child + juce::String (" ") + key.toString();
            report (name, read, replacement);
            return replacement;
        }

        template <typename Read, typename Replacement>
        void report (const juce::String& name, const Read& read, Replacement replacement)
        {
            padloom::log ("preset value out of range: ", name, " = ", read, ", reset to ", replacement);
            ++valuesReset;
        }

        const juce::ValueTree preset;
        const juce::ValueTree initial;
    };

    void readLayoutTables (ScreenedReader& read, const LayoutKeys& keys, NoteLayout& layout)
    {
        auto& notes = layout.noteTable();
        read.table (keys.notes, notes, notes.size, layoutNote); // notes outside 0..127 are legal here
        read.table (keys.padLeds, layout.padLeds, layout.padLeds.size, ledCode);
        read.table (keys.pitchClassLeds, layout.pitchClassLeds, layout.pitchClassLeds.size, ledCode);
        read.table (keys.midiNoteLeds, layout.midiNoteLeds, savedMidiNotes, ledCode);
    }

    std::unique_ptr<juce::XmlElement> nothingLoaded (PresetLoadResult& result, PresetLoadResult::Outcome outcome, const juce::String& reason = {})
    {
        result.outcome = outcome;
        result.reason = reason;
        return {};
    }
}

//==================================================================================================
juce::String PresetSaveResult::describe() const
{
    if (outcome != Outcome::failed)
        return {};

    return "Could not save the preset to " + file.getFullPathName();
}

juce::String PresetLoadResult::describe() const
{
    const auto name = file.getFileName();

    switch (outcome)
    {
        case Outcome::unreadable: return "Could not read " + name + "; nothing was loaded";
        case Outcome::notXml: return name + " is not an XML file; nothing was loaded";
        case Outcome::notPreset: return name + " is not a Padloom preset; nothing was loaded";
        case Outcome::refused: return name + ": not a Padloom preset: " + reason + "; nothing was loaded";
        case Outcome::cancelled: return {};
        case Outcome::loaded: break;
    }

    if (valuesReset == 0)
        return {};

    return "Preset loaded; " + juce::String (valuesReset) + (valuesReset == 1 ? " value was" : " values were") + " out of range and reset to the default";
}

//==================================================================================================
// The free layout's two settings come after the isomorphic tables, where files have always had
// them, because the writer keeps the order in which the root's properties were set.
juce::ValueTree PresetFile::fromModel (const Settings& model)
{
    const auto& iso = model.isoLayout;
    const auto& arb = model.freeLayout;
    juce::ValueTree root (rootType);

    const auto set = [&root] (const char* key, const juce::var& value) { root.setProperty (key, value, nullptr); };

    set ("fastVel", model.fastVelocity.load());
    set ("channel", model.channel.load());
    set ("pollInterval", model.pollInterval.load());
    set ("editMode", savedForm (model.editMode));
    set ("thin", savedForm (model.thin.load()));
    set ("slider0CC", model.slider0CC.load());
    set ("slider1CC", model.slider1CC.load());
    set ("numMultiChannels", model.numMultiChannels.load());
    set ("expressionMode", savedForm (model.expressionMode.load()));
    set ("ccToUse", model.ccToUse.load());
    set ("hirescc", model.highResolutionController.load());
    set ("exprOut", model.expressionOnExpPort);
    set ("mpeMemberChannels", model.mpeMemberChannels.load());
    set ("mpeBendRange", model.mpeBendRange.load());
    set ("scale", model.scale);
    set ("scaleRoot", model.scaleRoot);
    set (isoKeys.ledDisplayMode, savedForm (iso.ledDisplayMode.load()));
    set ("upLeft", iso.upLeft);
    set ("upRight", iso.upRight);
    set (isoKeys.settingMode, savedForm (iso.settingMode.load()));
    appendLayoutTables (root, isoKeys, iso.isoNote, iso);
    set (arbKeys.ledDisplayMode, savedForm (arb.ledDisplayMode.load()));
    set (arbKeys.settingMode, savedForm (arb.settingMode.load()));
    appendLayoutTables (root, arbKeys, arb.freeNote, arb);
    root.appendChild (tableTree (mapGraphKey, model.mapperCurve, savedMapperEntries), nullptr);
    root.appendChild (nodesTree (model.lineCurve), nullptr);

    if (! model.tuning.isStandard())
    {
        const auto& files = model.tuning.files();
        juce::ValueTree tuning (tuningKey);
        tuning.setProperty (scaleNameKey, files.scaleName, nullptr);
        tuning.setProperty (scaleTextKey, files.scaleText, nullptr);
        tuning.setProperty (mapNameKey, files.mapName, nullptr);
        tuning.setProperty (mapTextKey, files.mapText, nullptr);
        root.appendChild (tuning, nullptr);
    }

    return root;
}

bool PresetFile::write (const juce::ValueTree& preset, const juce::File& file)
{
    const auto xml = preset.createXml();
    return xml != nullptr && xml->writeTo (file);
}

std::unique_ptr<juce::XmlElement> PresetFile::readRoot (const juce::File& file, PresetLoadResult& result)
{
    using Outcome = PresetLoadResult::Outcome;
    result.file = file;
    const auto read = RegularFile::read (file, PresetText::maxBytes);

    switch (read.outcome)
    {
        case RegularFile::Outcome::missing:
        case RegularFile::Outcome::unreadable: return nothingLoaded (result, Outcome::unreadable);
        case RegularFile::Outcome::notRegular: return nothingLoaded (result, Outcome::refused, read.whatItIs);
        case RegularFile::Outcome::tooLarge: return nothingLoaded (result, Outcome::refused, "larger than " + juce::String (PresetText::maxMebibytes) + " MiB");
        case RegularFile::Outcome::read: break;
    }

    const auto decoded = read.text();
    const auto text = PresetText::withoutProcessingInstructions (decoded.toRawUTF8());

    switch (PresetText::screen (text))
    {
        case PresetText::Verdict::declaresTypes:
            return nothingLoaded (result, Outcome::refused, "it declares a document type or entities, which presets never do");
        case PresetText::Verdict::tooDeep:
            return nothingLoaded (result, Outcome::refused, "elements nested deeper than " + juce::String (PresetText::maxDepth) + " levels");
        case PresetText::Verdict::malformed: return nothingLoaded (result, Outcome::notXml);
        case PresetText::Verdict::parsable: break;
    }

    auto root = juce::XmlDocument::parse (juce::String::fromUTF8 (text.data(), (int) text.size()));

    if (root == nullptr)
        return nothingLoaded (result, Outcome::notXml);

    if (! root->getTagName().equalsIgnoreCase (rootType))
        return nothingLoaded (result, Outcome::notPreset);

    removeTextElements (*root);
    result.outcome = Outcome::loaded;
    return root;
}

// A tuning's text is screened on its own, against no initial value: a broken one plays 12-tone equal.
PresetFile::Prepared PresetFile::prepare (const juce::ValueTree& preset, bool keepTuning)
{
    Prepared prepared { preset, {}, 0 };

    if (! keepTuning)
    {
        ScreenedReader read (preset, {});
        prepared.tuning = read.tuning();
        prepared.valuesReset = read.valuesReset;
    }

    return prepared;
}

// In the order of the format, each value screened before it is stored.
int PresetFile::intoModel (Prepared& prepared, const juce::ValueTree& initial, Settings& model)
{
    ScreenedReader read (prepared.preset, initial);
    auto& iso = model.isoLayout;
    auto& arb = model.freeLayout;

    model.fastVelocity = read.boolean ("fastVel");
    model.channel = read.integer ("channel", within<1, 16>);
    model.pollInterval = read.integer ("pollInterval", within<1, 6>);
    model.editMode = read.choice<Settings::EditMode> ("editMode", editMode);
    model.thin = read.real ("thin", isThinStep);
    model.slider0CC = read.integer ("slider0CC", isSliderController);
    model.slider1CC = read.integer ("slider1CC", isSliderController);
    model.numMultiChannels = read.integer ("numMultiChannels", within<2, 16>);
    model.expressionMode = read.choice<Settings::ExpressionMode> ("expressionMode", expressionMode);
    model.ccToUse = read.integer ("ccToUse", isPadController);
    model.highResolutionController = read.boolean ("hirescc");
    model.expressionOnExpPort = read.boolean ("exprOut");
    model.mpeMemberChannels = read.laterInteger ("mpeMemberChannels", within<1, 15>);
    model.mpeBendRange = read.laterInteger ("mpeBendRange", within<0, 96>);
    model.scale = read.laterInteger ("scale", scaleIndex);
    model.scaleRoot = read.laterInteger ("scaleRoot", within<0, 127>);
    iso.ledDisplayMode = read.choice<LedDisplayMode> (isoKeys.ledDisplayMode, ledDisplayMode);
    iso.upLeft = read.integer ("upLeft", interval);
    iso.upRight = read.integer ("upRight", interval);
    iso.settingMode = read.choice<LedSettingMode> (isoKeys.settingMode, settingMode);
    arb.ledDisplayMode = read.choice<LedDisplayMode> (arbKeys.ledDisplayMode, ledDisplayMode);
    arb.settingMode = read.choice<LedSettingMode> (arbKeys.settingMode, settingMode);
    readLayoutTables (read, isoKeys, iso);
    readLayoutTables (read, arbKeys, arb);
    read.table (mapGraphKey, model.mapperCurve, savedMapperEntries, dragMapperValue);

    const auto nodes = read.nodeList();
    model.lineCurve.setNodes (nodes.count, nodes.nodes);

    if (prepared.tuning)
        std::swap (model.tuning, *prepared.tuning);

    return prepared.valuesReset + read.valuesReset;
}

int PresetFile::olderIntoModel (const juce::XmlElement& root, const juce::ValueTree& initial, Settings& model)
{
    ScreenedReader read (juce::ValueTree::fromXml (root), initial);
    auto& iso = model.isoLayout;
    iso.upLeft = read.integer ("upLeft", interval);

    if (const auto* notes = root.getChildByName ("isoNoteTree"))
    {
        for (int pad = 0; pad < iso.isoNote.size; ++pad)
        {
            const auto& text = notes->getAttributeValue (pad); // empty past the last attribute
            padloom::trace ("isoNoteEl = ", text);
            iso.isoNote.set (pad, read.integer (text.getIntValue(), isoKeys.notes, entryKey (pad), layoutNote));
        }
    }

    return read.valuesReset;
}

} // namespace padloom
