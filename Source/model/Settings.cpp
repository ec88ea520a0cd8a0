#include "model/Settings.h"

#include <utility>

namespace padloom
{

Settings::Settings()
{
    for (NoteLayout* layout : { (NoteLayout*) &isoLayout, (NoteLayout*) &freeLayout })
    {
        layout->postToEngine = [this] (int request) { postLedRefresh (request); };
        layout->scaleColours = &scaleColours;
        layout->midiInColours = &midiInColours;
    }

    colourScale();
    activeCurve = &lineCurve.table();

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

// The wrap is by as many whole periods as fit in 128 notes (ten octaves in 12 steps) so the degree
// stays; one correction per call, so an entry far outside 0..127 (possible in the isomorphic
// layout) comes back one wrap at a time.
void Settings::transpose (int steps)
{
    auto& layout = activeLayout();
    auto& notes = layout.noteTable();
    const int period = juce::jlimit (1, Tuning::notes, tuning.stepsPerPeriod());
    const int wrap = Tuning::notes / period * period;

    for (int i = 0; i < notes.size; ++i)
    {
        int note = notes[i] + steps;

        if (note > 127)
            note -= wrap;
        else if (note < 0)
            note += wrap;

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
            activeCurve = &lineCurve.table();
            break;

        case EditMode::dragMapperEditor: activeCurve = &mapperCurve.table(); break;

        case EditMode::isoLayoutEditor: activateLayout (isoLayout); break;

        case EditMode::freeLayoutEditor: activateLayout (freeLayout); break;
    }
}

void Settings::setTuning (const Tuning& newTuning)
{
    auto copy = newTuning;
    swapTuning (copy);
}

void Settings::swapTuning (Tuning& newTuning)
{
    std::swap (tuning, newTuning);
    colourScale();
    refreshLayouts();
}

void Settings::setScale (int scaleIndex, int root)
{
    scale = scaleIndex;
    scaleRoot = root;
    colourScale();
    refreshLayouts();
}

// A Scala tuning's own degrees are its scale; the named scales are of 12-tone pitch classes.
void Settings::colourScale()
{
    const auto& named = Scales::all[(size_t) juce::jlimit (0, (int) Scales::all.size() - 1, scale)];
    const int steps = tuning.isStandard() ? 12 : tuning.stepsPerPeriod();
    const int root = ((scaleRoot % steps) + steps) % steps;

    for (int note = 0; note < NoteLayout::NoteColours::size; ++note)
    {
        const int degree = tuning.degreeOf (note);
        const int aboveRoot = degree < 0 ? -1 : (degree - root + steps) % steps;
        const bool inScale = aboveRoot >= 0 && (! tuning.isStandard() || named.contains (aboveRoot));
        scaleColours.set (note, ! inScale ? 0 : aboveRoot == 0 ? 2 : 1);
    }
}

void Settings::refreshLayouts()
{
    isoLayout.refresh();
    freeLayout.refresh();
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
    return applyPreset (juce::ValueTree::fromXml (root));
}

int Settings::applyPreset (const juce::ValueTree& preset)
{
    auto prepared = PresetFile::prepare (preset);
    return applyPreset (prepared);
}

int Settings::applyPreset (PresetFile::Prepared& prepared)
{
    const int valuesReset = PresetFile::intoModel (prepared, initialPreset, *this);
    lineCurve.recalcGraphMap();
    colourScale();
    refreshLayouts();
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
