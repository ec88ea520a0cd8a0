#pragma once

#include <array>
#include <limits>
#include <optional>
#include <vector>

#include <juce_core/juce_core.h>

namespace padloom
{

/*
    A tuning: the frequency of every MIDI note number, from a scale and a keyboard mapping in the
    Scala formats (".scl", ".kbm"), or 12-tone equal temperament at A = 440 Hz.

    A scale lists its degrees above the implicit 1/1, each in cents (a number with a period) or as
    a ratio (n/d, or n alone for n/1); the last is the period, which the scale repeats at. Lines
    starting with "!" are comments; the first other line describes the scale (it may be blank), the
    second gives the number of degrees; text after a pitch is ignored.

    A mapping gives, one per line after its comments: its size (0: every key the next degree),
    the first and last note it retunes, the middle note (where its first entry is), the reference
    note and its frequency, the degree that is its formal octave, and then one entry per key of the
    pattern, a degree or "x" for a key left unmapped, a line each: a blank line among the entries
    is refused, while blank lines after the last are not. A scale without a mapping puts its first
    degree on note 60 at 261.6256 Hz (12-tone middle C) and maps every key.

    The parsers say what is wrong in one line, "<name>: line <n>: <what>", and give nothing then.
    A tuning made from files keeps their text, so that a preset carries it whole to another machine.
    A plain value: no thread, no GUI.
*/
class Tuning
{
public:
    struct Scale
    {
        juce::String description;
        std::vector<double> cents; // degrees 1..size; the last is the period
    };

    struct KeyboardMap
    {
        static constexpr int unmapped = -1;

        int firstNote = 0, lastNote = 127, middleNote = 60, referenceNote = 60;
        double referenceFrequency = 261.6255653005986;
        int octaveDegree = 0;     // 0: the scale's size
        std::vector<int> degrees; // the pattern; empty: linear
    };

    // A tuning's files as read: their names (for messages) and their text. No map text: the scale
    // alone.
    struct Files
    {
        juce::String scaleName, scaleText, mapName, mapText;

        bool operator== (const Files& other) const noexcept
        {
            return scaleName == other.scaleName && scaleText == other.scaleText && mapName == other.mapName && mapText == other.mapText;
        }
    };

    static constexpr int notes = 128;

    // The file's text; name is what the error line calls the file.
    static std::optional<Scale> parseScale (const juce::String& text, const juce::String& name, juce::String& error);
    static std::optional<KeyboardMap> parseKeyboardMap (const juce::String& text, const juce::String& name, juce::String& error);

    // 12-tone equal temperament, A = 440 Hz on note 69.
    Tuning();
    // Fails, with the reason, when the mapping's reference note is not mapped.
    static std::optional<Tuning> of (const Scale& scale, const KeyboardMap& map, juce::String& error);
    static std::optional<Tuning> of (const Scale& scale, juce::String& error) { return of (scale, KeyboardMap(), error); }
    // The scale and the mapping read from their text; fails with the first error line.
    static std::optional<Tuning> fromFiles (const Files& files, juce::String& error);
    static std::optional<Tuning> fromFiles (const juce::File& scaleFile, const juce::File& mapFile, juce::String& error);
    // A Scala file's text; false, with "<name>: <why>", for a file missing, not a regular file (a FIFO
    // would never be done opening) or too large to be one.
    static bool readFile (const juce::File& file, juce::String& text, juce::String& error);

    // The built-in tuning, which nothing needs to be told of.
    bool isStandard() const noexcept { return source.scaleText.isEmpty(); }
    const Files& files() const noexcept { return source; }
    // The scale's file name, or "12-tone equal".
    juce::String name() const;

    // 0 for a note that the mapping leaves unmapped, out of its range, or out of 0..127.
    double frequency (int note) const noexcept { return note >= 0 && note < notes ? frequencies[(size_t) note] : 0.0; }
    bool isMapped (int note) const noexcept { return frequency (note) > 0.0; }
    // A mapped note's pitch as a fractional 12-tone note number (A = 440 Hz on 69), worked out
    // once so that a note start pays for no logarithm.
    double twelveToneNumber (int note) const noexcept { return twelveToneNumbers[(size_t) note]; }
    // The scale's number of degrees to its period: 12 for the built-in tuning.
    int stepsPerPeriod() const noexcept { return steps; }
    // The degree nearest a just fifth (3/2): 7 for the built-in tuning.
    int fifthSteps() const noexcept { return fifth; }

    // A note's degree within the period (0 .. stepsPerPeriod - 1), -1 for a note that is not mapped
    // or out of 0..127; and its period, the middle note's being 4 (middle C's octave).
    int degreeOf (int note) const noexcept;
    int periodOf (int note) const noexcept;
    // "<degree> o<period>", as the pads show a note of a tuning of other than 12 steps; empty for
    // an unmapped note.
    juce::String degreeName (int note) const;

    bool sameFrequencies (const Tuning& other) const noexcept { return frequencies == other.frequencies; }

private:
    static constexpr int noDegree = std::numeric_limits<int>::min();
    static constexpr int middlePeriod = 4;

    void numberTheNotes();

    std::array<double, notes> frequencies {};
    std::array<double, notes> twelveToneNumbers {};
    std::array<int, notes> degrees {}; // counted from the middle note's, noDegree where unmapped
    int steps = 12;
    int fifth = 7;
    Files source;
};

} // namespace padloom
