#pragma once

#include <memory>
#include <optional>

#include <juce_data_structures/juce_data_structures.h>

#include "model/Tuning.h"

namespace padloom
{

class Settings;

// What became of a save, and what the user is told about it.
struct PresetSaveResult
{
    enum class Outcome
    {
        saved,
        cancelled,
        failed
    };

    Outcome outcome = Outcome::cancelled;
    juce::File file;

    // The status line's text: empty unless the file could not be written.
    juce::String describe() const;
};

// What became of a load, and what the user is told about it.
struct PresetLoadResult
{
    // refused: the text never reached the XML parser, for the reason given.
    enum class Outcome
    {
        loaded,
        cancelled,
        unreadable,
        notXml,
        notPreset,
        refused
    };

    Outcome outcome = Outcome::cancelled;
    juce::File file;
    int valuesReset = 0; // values outside their member's range, replaced by its initial value
    juce::String reason; // why it was refused

    // The status line's text: why nothing was loaded, or how many values were reset; empty when
    // the load was cancelled or went through untouched.
    juce::String describe() const;
};

/*
    The preset file format: a juce::ValueTree of type "dataTree" written as XML. The root carries
    the scalar settings as attributes; each table is a child whose attributes i0, i1, ... are its
    entries; the line graph's child carries numNodes and the node slots x0, y0 ... x9, y9. The
    order of the root's attributes and of the children is part of the format, because the XML
    writer keeps the order in which they were set.

    A preset may come from anywhere, so reading screens it: every value outside its member's range
    is replaced by that member's initial value (taken from the saved form of a new model) before
    the model sees it, since the engine thread reads the model while a load runs. A line-graph node
    list off only by rounding at its ends, or by the order of its inputs, is repaired instead.
*/
namespace PresetFile
{
    juce::ValueTree fromModel (const Settings& model);

    // The tree's XML with the UTF-8 declaration; false when the file could not be written.
    bool write (const juce::ValueTree& preset, const juce::File& file);

    // The document element of a file whose root is named "dataTree" in any letter case; nullptr
    // with result.outcome saying why not. What is not a regular file (a FIFO, a folder, a device)
    // is refused before anything reads it.
    std::unique_ptr<juce::XmlElement> readRoot (const juce::File& file, PresetLoadResult& result);

    // A preset made ready to go into a model: its values, and the tuning its Scala text makes,
    // already parsed. Making one is the slow part of a load and needs no lock; putting it into the
    // model while the engine plays (intoModel, under the engine lock) then only stores and swaps.
    struct Prepared
    {
        juce::ValueTree preset;
        std::optional<Tuning> tuning; // nothing: the model keeps the tuning it has
        int valuesReset = 0;          // the tuning, when its text no longer makes one
    };

    // Any thread. keepTuning: the preset's tuning is neither read nor played, and the model's stays.
    Prepared prepare (const juce::ValueTree& preset, bool keepTuning = false);

    // Reads a prepared preset into the model, screened against initial (the saved form of a new
    // model); its tuning is swapped in, so the model's previous one is left in prepared to be freed
    // by its owner. Returns how many values were reset.
    int intoModel (Prepared& prepared, const juce::ValueTree& initial, Settings& model);

    // The older form: the root's "upLeft" and the attributes of an "isoNoteTree" child, in
    // document order whatever their names, as the isomorphic notes. Returns how many values
    // were reset.
    int olderIntoModel (const juce::XmlElement& root, const juce::ValueTree& initial, Settings& model);
}

} // namespace padloom
