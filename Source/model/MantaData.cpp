#include "model/MantaData.h"

MantaData::MantaData()
{
    isoEditor.mantaData = this;
    arbEditor.mantaData = this;
    activeNoteMap = &isoEditor.isoNote;
    activeLedMantaMode = &isoEditor.ledMantaMode;
    activeGraphMap = &lineGraph.graphMap;

    // Also resolves the isomorphic LEDs, so a new model holds a pending full LED refresh.
    isoEditor.fillIsoNoteMap();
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

void MantaData::transpose (int semitones)
{
    shiftActiveNotes (semitones);
    refreshActiveLayout();
}

// The wrap is by ten octaves so the pitch class stays; one correction per call, so an entry far
// outside 0..127 (possible in the isomorphic layout) comes back 120 at a time.
void MantaData::shiftActiveNotes (int semitones)
{
    auto& notes = *activeNoteMap.load();

    for (int i = 0; i < notes.size; ++i)
    {
        int note = notes[i] + semitones;

        if (note > 127)
            note -= 120;
        else if (note < 0)
            note += 120;

        notes.set (i, note);
    }
}

void MantaData::refreshActiveLayout()
{
    activeLayout().refresh();
}

// So the engine keeps the layout last activated while a curve is edited, and the other way round.
bool MantaData::activateEditMode (int mode)
{
    switch (mode)
    {
        case lineGraphEditor:
            lineGraph.recalcGraphMap();
            activeGraphMap = &lineGraph.graphMap;
            return true;

        case dragMapperEditor:
            activeGraphMap = &mapperGraph.graphMap;
            return true;

        case isoLayoutEditor:
            activeNoteMap = &isoEditor.isoNote;
            activeLedMantaMode = &isoEditor.ledMantaMode;
            arbActive = false;
            isoEditor.refresh();
            return true;

        case freeLayoutEditor:
            activeNoteMap = &arbEditor.arbNote;
            arbActive = true;
            activeLedMantaMode = &arbEditor.ledMantaMode;
            arbEditor.refresh();
            return true;

        default:
            return false;
    }
}

LayoutEditor& MantaData::activeLayout() noexcept
{
    if (arbActive)
        return arbEditor;

    return isoEditor;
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
// panel shows the loaded editor, which makes its layout or curve active.
PresetLoadResult MantaData::readPresetFile (const juce::File& file)
{
    PresetLoadResult result;

    if (const auto root = PresetFile::readRoot (file, result))
        result.valuesReset = PresetFile::intoModel (juce::ValueTree::fromXml (*root), initialPreset, *this);

    return result;
}

PresetLoadResult MantaData::readOlderPresetFile (const juce::File& file)
{
    PresetLoadResult result;

    if (const auto root = PresetFile::readRoot (file, result))
        result.valuesReset = PresetFile::olderIntoModel (*root, initialPreset, *this);

    return result;
}
