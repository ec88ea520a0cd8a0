#include "model/Settings.h"

namespace padloom
{

Settings::Settings()
{
    for (NoteLayout* layout : { (NoteLayout*) &isoLayout, (NoteLayout*) &freeLayout })
        layout->postToEngine = [this] (int request) { postLedRefresh (request); };

    activeGraphMap = &lineCurve.table();

    // Also resolves the isomorphic LEDs, so a new model holds a pending full LED refresh.
    isoLayout.fillIsoNoteMap();
    initialPreset = buildDataTree();
}

void Settings::postLedRefresh (int request)
{
    combineLedRequests (ledRefreshRequest, request);

    if (ledRefreshPosted)
        ledRefreshPosted();
}

void Settings::combineLedRequests (SharedValue<int>& slot, int request)
{
    int current = slot.load();

    // Always a release write, even when the slot already holds the request: the resolved LED
    // entries written before this post then reach whoever takes it, not only those of an earlier one.
    for (;;)
    {
        const int combined = current == noRefresh || current == request ? request : refreshAllPads;

        if (slot.compareExchange (current, combined, std::memory_order_release))
            return;
    }
}

// The wrap is by ten octaves so the pitch class stays; one correction per call, so an entry far
// outside 0..127 (possible in the isomorphic layout) comes back 120 at a time.
void Settings::transpose (int semitones)
{
    auto& layout = activeLayout();
    auto& notes = layout.noteTable();

    for (int i = 0; i < notes.size; ++i)
    {
        int note = notes[i] + semitones;

        if (note > 127)
            note -= 120;
        else if (note < 0)
            note += 120;

        notes.set (i, note);
    }

    layout.refresh();
}

void Settings::activateLayout (NoteLayout& layout)
{
    activeNoteLayout = &layout;
    layout.refresh();
}

// So the engine keeps the layout last activated while a curve is edited, and the other way round.
void Settings::activateEditMode (EditMode mode)
{
    switch (mode)
    {
        case EditMode::lineGraphEditor:
            lineCurve.recalcGraphMap();
            activeGraphMap = &lineCurve.table();
            break;

        case EditMode::dragMapperEditor:
            activeGraphMap = &mapperCurve.table();
            break;

        case EditMode::isoLayoutEditor:
            activateLayout (isoLayout);
            break;

        case EditMode::freeLayoutEditor:
            activateLayout (freeLayout);
            break;
    }
}

void Settings::announceLayouts()
{
    isoLayout.sendChangeMessage();
    freeLayout.sendChangeMessage();
}

//==================================================================================================
juce::ValueTree Settings::buildDataTree() const
{
    return PresetFile::fromModel (*this);
}

bool Settings::writePresetFile (const juce::File& file) const
{
    return PresetFile::write (buildDataTree(), file);
}

PresetLoadResult Settings::readPresetFile (const juce::File& file)
{
    PresetLoadResult result;

    if (const auto root = PresetFile::readRoot (file, result))
        result.valuesReset = applyPreset (*root);

    return result;
}

// A stored note table stays as stored. What the engine plays and lights is then made from the
// loaded values alone: the line graph's table from its nodes, both layouts' LEDs from their tables,
// and the layout or curve of the loaded edit mode made active, as its editor would.
int Settings::applyPreset (const juce::XmlElement& root)
{
    const int valuesReset = PresetFile::intoModel (juce::ValueTree::fromXml (root), initialPreset, *this);
    lineCurve.recalcGraphMap();
    isoLayout.refresh();
    freeLayout.refresh();
    activateEditMode (editMode);
    return valuesReset;
}

PresetLoadResult Settings::readOlderPresetFile (const juce::File& file)
{
    PresetLoadResult result;

    if (const auto root = PresetFile::readRoot (file, result))
    {
        result.valuesReset = PresetFile::olderIntoModel (*root, initialPreset, *this);
        announceLayouts();
    }

    return result;
}

} // namespace padloom
