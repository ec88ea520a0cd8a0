#include "model/MantaData.h"

MantaData::MantaData()
{
    for (NoteLayout* layout : { (NoteLayout*) &isoLayout, (NoteLayout*) &freeLayout })
        layout->postToEngine = [this] (int request) { postLedRefresh (request); };

    activeGraphMap = &lineCurve.table();

    // Also resolves the isomorphic LEDs, so a new model holds a pending full LED refresh.
    isoLayout.fillIsoNoteMap();
    initialPreset = buildDataTree();
}

void MantaData::postLedRefresh (int request)
{
    combineLedRequests (ledRefreshRequest, request);

    if (ledRefreshPosted)
        ledRefreshPosted();
}

void MantaData::combineLedRequests (SharedValue<int>& slot, int request)
{
    int current = slot.load();

    while (current != request)
    {
        const int combined = current == noRefresh ? request : refreshAllPads;

        if (slot.compareExchange (current, combined))
            return;
    }
}

// The wrap is by ten octaves so the pitch class stays; one correction per call, so an entry far
// outside 0..127 (possible in the isomorphic layout) comes back 120 at a time.
void MantaData::transpose (int semitones)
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

void MantaData::activateLayout (NoteLayout& layout)
{
    activeNoteLayout = &layout;
    layout.refresh();
}

// So the engine keeps the layout last activated while a curve is edited, and the other way round.
void MantaData::activateEditMode (EditMode mode)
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

void MantaData::announceLayouts()
{
    isoLayout.sendChangeMessage();
    freeLayout.sendChangeMessage();
}

//==================================================================================================
juce::ValueTree MantaData::buildDataTree() const
{
    return PresetFile::fromModel (*this);
}

bool MantaData::writePresetFile (const juce::File& file) const
{
    return PresetFile::write (buildDataTree(), file);
}

// Nothing is recomputed or refreshed here: a stored note table stays as stored, and the main
// panel shows the loaded editor, which makes its layout or curve active. The layouts' editors
// only hear that their tables changed.
PresetLoadResult MantaData::readPresetFile (const juce::File& file)
{
    PresetLoadResult result;

    if (const auto root = PresetFile::readRoot (file, result))
    {
        result.valuesReset = PresetFile::intoModel (juce::ValueTree::fromXml (*root), initialPreset, *this);
        announceLayouts();
    }

    return result;
}

PresetLoadResult MantaData::readOlderPresetFile (const juce::File& file)
{
    PresetLoadResult result;

    if (const auto root = PresetFile::readRoot (file, result))
    {
        result.valuesReset = PresetFile::olderIntoModel (*root, initialPreset, *this);
        announceLayouts();
    }

    return result;
}
