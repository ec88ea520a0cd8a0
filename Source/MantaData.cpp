#include "MantaData.h"

namespace
{
    const juce::String presetPattern = "*.manta";

    juce::File presetDirectory()
    {
        return juce::File::getSpecialLocation (juce::File::userHomeDirectory);
    }
}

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
    ledRefreshRequest = request;

    if (ledRefreshPosted)
        ledRefreshPosted();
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

LayoutEditor& MantaData::activeLayout() noexcept
{
    if (arbActive)
        return arbEditor;

    return isoEditor;
}

//==================================================================================================
PresetSaveResult MantaData::createDataTree() const
{
    return save (buildDataTree());
}

// The file is written at exactly the chosen path: no extension is added.
PresetSaveResult MantaData::save (const juce::ValueTree& preset) const
{
    juce::FileChooser chooser ("Please select manta file or enter filename", presetDirectory(), presetPattern, true);

    if (! chooser.browseForFileToSave (true))
        return {};

    const auto file = chooser.getResult();
    return { PresetFile::write (preset, file) ? PresetSaveResult::Outcome::saved : PresetSaveResult::Outcome::failed, file };
}

juce::File MantaData::load() const
{
    juce::FileChooser chooser ("Please select a .manta file to load", presetDirectory(), presetPattern, true);
    return chooser.browseForFileToOpen() ? chooser.getResult() : juce::File();
}

PresetLoadResult MantaData::loadDataTree()
{
    const auto file = load();
    return file.getFullPathName().isEmpty() ? PresetLoadResult {} : readPresetFile (file);
}

PresetLoadResult MantaData::loadXml()
{
    const auto file = load();
    return file.getFullPathName().isEmpty() ? PresetLoadResult {} : readOlderPresetFile (file);
}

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
