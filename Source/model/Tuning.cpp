/*
 * Works out the pitch of each MIDI note from the text of a Scala scale and an optional keyboard
 * mapping. Files are read into a Files value, whose text the two parsers walk line by line with a
 * shared reader; the plain Scale and KeyboardMap they give are then combined into per-note
 * frequencies and degrees. Each stage returns nothing on failure and leaves its reason in the
 * caller's error string, so the next stage must not run after a failed one. The lookups at the end
 * only read the finished tables and fold a note's degree into a period.
 */
#include "model/Tuning.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <string>

#include "model/RegularFile.h"

namespace padloom
{

namespace
{
    // Far more than any published scale or mapping needs: a bigger file is no Scala file.
    constexpr std::size_t maxFileBytes = 1 << 20;

    // The lines of a Scala file that carry something, with their numbers: comments go, and blank
    // lines too except where a blank line means something (a scale's description).
    class ScalaLines
    {
    public:
        // The error string is held by reference and must outlive the reader; the text and the name
        // are copied.
        ScalaLines (const juce::String& text, const juce::String& fileName, juce::String& errorToSet)
            : lines (linesOf (text)), name (fileName), error (errorToSet)
        {
        }

        // The next line that is no comment; false at the end.
        bool next (bool blankCounts)
        {
            while (++index < lines.size())
            {
                const auto trimmed = lines[index].trim();

                if (trimmed.startsWithChar ('!') || (trimmed.isEmpty() && ! blankCounts))
                    continue;

                // Set only for a line that is handed out, so after the end has been reached text()
                // and firstWord() still give the last line returned.
                current = trimmed;
                return true;
            }

            return false;
        }

        // The first word of the current line; what follows it is a comment.
        std::string firstWord() const { return current.upToFirstOccurrenceOf (" ", false, false).upToFirstOccurrenceOf ("\t", false, false).toStdString(); }

        const juce::String& text() const noexcept { return current; }

        // Whether nothing but blank lines and comments follow the current line.
        bool onlyBlankFollows() const
        {
            // Looks ahead on its own counter, so the reading position stays where it is.
            for (int later = index + 1; later < lines.size(); ++later)
            {
                const auto trimmed = lines[later].trim();

                if (trimmed.isNotEmpty() && ! trimmed.startsWithChar ('!'))
                    return false;
            }

            return true;
        }

        // At the end of the file, the last line is named.
        bool fail (const juce::String& what)
        {
            const int number = index < lines.size() ? index + 1 : juce::jmax (1, lines.size());
            error = name + ": line " + juce::String (number) + ": " + what;
            // The constant false lets a bool reader report and return in one statement.
            return false;
        }

    private:
        // The line break that ends the last line starts no line of its own.
        static juce::StringArray linesOf (const juce::String& text)
        {
            auto lines = juce::StringArray::fromLines (text);

            if (text.endsWithChar ('\n') || text.endsWithChar ('\r'))
                lines.remove (lines.size() - 1);

            return lines;
        }

        const juce::StringArray lines;
        const juce::String name;
        juce::String& error;
        int index = -1;
        juce::String current;
    };

    bool wholeInteger (const std::string& word, long long& value)
    {
        // strtoll finds no digits in an empty word and stops at its terminator, which the test
        // below would take for a valid 0.
        if (word.empty())
            return false;

        // strtoll reports overflow only through errno and never clears it, so an earlier failure
        // must be wiped first. The end pointer catches trailing characters, as in "12x". The value
        // is written even when the result is false.
        errno = 0;
        char* end = nullptr;
        value = std::strtoll (word.c_str(), &end, 10);
        return errno == 0 && *end == '\0';
    }

    bool wholeNumber (const std::string& word, double& value)
    {
        if (word.empty())
            return false;

        errno = 0;
        char* end = nullptr;
        value = std::strtod (word.c_str(), &end);
        // strtod accepts "inf" and "nan" without an error, so finiteness is tested separately;
        // "1e999" is already caught by errno.
        return errno == 0 && *end == '\0' && std::isfinite (value);
    }

    juce::String quoted (const std::string& word)
    {
        return "\"" + juce::String (word) + "\"";
    }

    // A pitch in cents: with a period it is cents already; otherwise a ratio n/d or n.
    bool pitchInCents (const std::string& word, double& cents, juce::String& why)
    {
        // The period alone decides the reading: "2.0" is two cents, while "2" is the ratio 2/1, or
        // 1200 cents.
        if (word.find ('.') != std::string::npos)
        {
            if (wholeNumber (word, cents))
                return true;

            why = "not a pitch in cents: " + quoted (word);
            return false;
        }

        const auto slash = word.find ('/');
        long long numerator = 0, denominator = 1;

        // Without a slash, substr (0, npos) is the whole word and the denominator keeps its 1.
        if (! wholeInteger (word.substr (0, slash), numerator) || (slash != std::string::npos && ! wholeInteger (word.substr (slash + 1), denominator)))
        {
            why = "not a pitch (cents with a period, or a ratio): " + quoted (word);
            return false;
        }

        // The logarithm needs a positive ratio. Pitches written in cents are not held to this and
        // may be zero or negative.
        if (numerator <= 0 || denominator <= 0)
        {
            why = "a ratio must be of two positive numbers: " + quoted (word);
            return false;
        }

        // For 3/2 this gives about 701.955 cents.
        cents = 1200.0 * std::log2 ((double) numerator / (double) denominator);
        return true;
    }

    bool readInteger (ScalaLines& lines, const char* what, long long low, long long high, int& value)
    {
        if (! lines.next (false))
            return lines.fail (juce::String ("the file ends before the ") + what);

        long long read = 0;

        if (! wholeInteger (lines.firstWord(), read))
            return lines.fail (juce::String ("not a number for the ") + what + ": " + quoted (lines.firstWord()));

        // Compared as long long, before the narrowing below, so a number too big for an int is
        // refused rather than cut down. On any failure value keeps what it held.
        if (read < low || read > high)
            return lines.fail (juce::String ("the ") + what + " must be " + juce::String (low) + " to " + juce::String (high) + ", not " + juce::String (read));

        value = (int) read;
        return true;
    }

    // Rounds down where C++ division rounds towards zero, so keys below the middle note fall in
    // the period beneath it: -1 by 12 gives -1, and so does -12, while -13 gives -2. b must be
    // positive.
    int floorDivision (int a, int b) noexcept
    {
        return a >= 0 ? a / b : -((-a + b - 1) / b);
    }
}

std::optional<Tuning::Scale> Tuning::parseScale (const juce::String& text, const juce::String& name, juce::String& error)
{
    ScalaLines lines (text, name, error);
    Scale scale;

    // Blank lines count here only, since the description may be empty; skipping one would take the
    // number of notes for the description.
    if (! lines.next (true))
    {
        lines.fail ("the file is empty");
        return {};
    }

    scale.description = lines.text();
    int count = 0;

    if (! readInteger (lines, "number of notes", 1, 100000, count))
        return {};

    for (int degree = 1; degree <= count; ++degree)
    {
        if (! lines.next (false))
        {
            lines.fail (juce::String (count) + " pitches announced, " + juce::String (degree - 1) + " given");
            return {};
        }

        double cents = 0.0;
        juce::String why;

        if (! pitchInCents (lines.firstWord(), cents, why))
        {
            lines.fail (why);
            return {};
        }

        scale.cents.push_back (cents);
    }

    // The count is at least 1, so there is a last pitch. Only this one must be positive, because
    // the scale repeats at it; the degrees before it may come in any order.
    if (scale.cents.back() <= 0.0)
    {
        lines.fail ("the last pitch, the period, must be above 1/1");
        return {};
    }

    return scale;
}

std::optional<Tuning::KeyboardMap> Tuning::parseKeyboardMap (const juce::String& text, const juce::String& name, juce::String& error)
{
    ScalaLines lines (text, name, error);
    KeyboardMap map;
    int size = 0;

    // The calls stand in the order of the file's lines, and || stops at the first failure, so its
    // message is the one kept. The last note's lower limit is the first note, which has been read
    // by then.
    if (! readInteger (lines, "map size", 0, 100000, size) || ! readInteger (lines, "first note", 0, notes - 1, map.firstNote)
        || ! readInteger (lines, "last note", map.firstNote, notes - 1, map.lastNote) || ! readInteger (lines, "middle note", 0, notes - 1, map.middleNote)
        || ! readInteger (lines, "reference note", 0, notes - 1, map.referenceNote))
        return {};

    if (! lines.next (false))
    {
        lines.fail ("the file ends before the reference frequency");
        return {};
    }

    if (! wholeNumber (lines.firstWord(), map.referenceFrequency) || map.referenceFrequency <= 0.0)
    {
        lines.fail ("not a frequency in Hz: " + quoted (lines.firstWord()));
        return {};
    }

    if (! readInteger (lines, "formal octave degree", 0, 100000, map.octaveDegree))
        return {};

    // Fewer entries than the size leave the rest of the pattern unmapped, as in Scala. Each key has
    // its line, so a blank line among them would move every later key up a degree: only blank
    // lines that end the file are no entries.
    for (int key = 0; key < size; ++key)
    {
        // A size of 7 with 5 entries given ends as 5 degrees and 2 unmapped keys. A size of 0
        // never enters the loop and leaves the pattern empty, which means a linear mapping.
        if (! lines.next (true) || (lines.text().isEmpty() && lines.onlyBlankFollows()))
        {
            map.degrees.resize ((size_t) size, KeyboardMap::unmapped);
            break;
        }

        if (lines.text().isEmpty())
        {
            lines.fail ("a blank line where the entry of a key belongs (x leaves a key unmapped)");
            return {};
        }

        const auto word = lines.firstWord();
        long long degree = 0;

        if (word == "x" || word == "X")
            map.degrees.push_back (KeyboardMap::unmapped);
        else if (wholeInteger (word, degree) && degree >= 0 && degree <= 100000)
            map.degrees.push_back ((int) degree);
        else
        {
            lines.fail ("not a scale degree or x: " + quoted (word));
            return {};
        }
    }

    return map;
}

// Degrees count from note 60, so note 59 is -1 and note 69 is 9; the step count and the fifth keep
// their defaults of 12 and 7.
Tuning::Tuning()
{
    for (int note = 0; note < notes; ++note)
    {
        frequencies[(size_t) note] = 440.0 * std::exp2 ((note - 69) / 12.0);
        degrees[(size_t) note] = note - 60;
    }

    numberTheNotes();
}

// Reads the frequencies, so it must run after they are filled. Unmapped notes get 0.0 to keep log2
// away from zero, but note 0 of the built-in tuning has that number too: only isMapped tells them
// apart.
void Tuning::numberTheNotes()
{
    for (int note = 0; note < notes; ++note)
    {
        const double f = frequencies[(size_t) note];
        twelveToneNumbers[(size_t) note] = f > 0.0 ? 69.0 + 12.0 * std::log2 (f / 440.0) : 0.0;
    }
}

std::optional<Tuning> Tuning::of (const Scale& scale, const KeyboardMap& map, juce::String& error)
{
    // The scale needs at least one degree, as size is a divisor below; parseScale gives no scale
    // without one.
    const int size = (int) scale.cents.size();
    const int patternSize = (int) map.degrees.size();
    const int octaveDegree = map.octaveDegree == 0 ? size : map.octaveDegree;

    // The scale degree of a key, or unmapped.
    const auto degreeOf = [&] (int note) {
        const int key = note - map.middleNote;

        if (patternSize == 0)
            return std::optional<int> (key);

        // With a pattern of 7 keys, a formal octave of 12 and middle note 60, note 59 is key -1:
        // repeat -1, entry 6. If that entry is 11, the degree is 11 - 12 = -1.
        const int repeat = floorDivision (key, patternSize);
        const int entry = map.degrees[(size_t) (key - repeat * patternSize)];
        return entry == KeyboardMap::unmapped ? std::optional<int>() : std::optional<int> (entry + repeat * octaveDegree);
    };

    const auto centsOf = [&] (int degree) {
        // Degree 0 is the implicit 1/1 and has no entry, hence the step - 1. In twelve steps of
        // 100 cents, degree -1 is period -1, step 11: -1200 + 1100 = -100 cents.
        const int periods = floorDivision (degree, size);
        const int step = degree - periods * size;
        return periods * scale.cents.back() + (step == 0 ? 0.0 : scale.cents[(size_t) step - 1]);
    };

    // Looked up without regard to the first and last note, so the reference may lie outside the
    // range that is retuned.
    const auto reference = degreeOf (map.referenceNote);

    if (! reference)
    {
        error = "the reference note " + juce::String (map.referenceNote) + " is not mapped";
        return {};
    }

    Tuning tuning;
    tuning.steps = size;
    const double referenceCents = centsOf (*reference);

    for (int note = 0; note < notes; ++note)
    {
        // A scale with a vast period (a ratio of 120060, say) carries the far keys beyond what a
        // double holds; they are left unmapped like a key the mapping leaves out.
        const auto degree = degreeOf (note);
        const double frequency = degree ? map.referenceFrequency * std::exp2 ((centsOf (*degree) - referenceCents) / 1200.0) : 0.0;
        // isnormal refuses zero, subnormal and infinite results and NaN. Both tables below follow
        // this one flag, so a note has a degree exactly when it has a frequency.
        const bool mapped = degree && note >= map.firstNote && note <= map.lastNote && std::isnormal (frequency);
        tuning.frequencies[(size_t) note] = mapped ? frequency : 0.0;
        tuning.degrees[(size_t) note] = mapped ? *degree : noDegree;
    }

    // Within the period, the degree whose pitch is nearest 3/2.
    static const double justFifth = 1200.0 * std::log2 (1.5);
    // Starts from the unison, and the strict comparison keeps the lower step on a tie. The period
    // itself takes part: a scale of one 1200-cent step gives 1.
    int nearest = 0;

    for (int step = 1; step <= size; ++step)
        if (std::abs (centsOf (step) - justFifth) < std::abs (centsOf (nearest) - justFifth))
            nearest = step;

    tuning.fifth = nearest;
    // The constructor numbered the notes by 12-tone frequencies, so they must be numbered again
    // from the new ones.
    tuning.numberTheNotes();
    return tuning;
}

std::optional<Tuning> Tuning::fromFiles (const Files& files, juce::String& error)
{
    const auto scale = parseScale (files.scaleText, files.scaleName, error);

    if (! scale)
        return {};

    // The default mapping stands when there is no mapping text.
    std::optional<KeyboardMap> map (KeyboardMap {});

    if (files.mapText.isNotEmpty())
        map = parseKeyboardMap (files.mapText, files.mapName, error);

    if (! map)
        return {};

    auto tuning = of (*scale, *map, error);

    if (! tuning)
    {
        // The default mapping is linear and always maps its reference note, so a failure here
        // comes from the mapping file, which the message names.
        error = files.mapName + ": " + error;
        return {};
    }

    // isStandard goes by this text: until it is set, the new tuning counts as the built-in one.
    tuning->source = files;
    return tuning;
}

// A file that cannot be read is named like a broken one.
bool Tuning::readFile (const juce::File& file, juce::String& text, juce::String& error)
{
    const auto read = RegularFile::read (file, maxFileBytes);

    switch (read.outcome)
    {
        case RegularFile::Outcome::missing:
        case RegularFile::Outcome::unreadable: error = file.getFileName() + ": no such file, or it cannot be read"; return false;
        case RegularFile::Outcome::notRegular: error = file.getFileName() + ": " + read.whatItIs; return false;
        case RegularFile::Outcome::tooLarge: error = file.getFileName() + ": larger than a Scala file can be"; return false;
        case RegularFile::Outcome::read: break;
    }

    // Reached only after a successful read; on failure the caller's text is left as it was.
    text = read.text();
    return true;
}

std::optional<Tuning> Tuning::fromFiles (const juce::File& scaleFile, const juce::File& mapFile, juce::String& error)
{
    Files files { scaleFile.getFileName(), {}, mapFile.getFileName(), {} };

    // A default File stands for no mapping and is not read.
    if (! readFile (scaleFile, files.scaleText, error) || (mapFile != juce::File() && ! readFile (mapFile, files.mapText, error)))
        return {};

    return fromFiles (files, error);
}

juce::String Tuning::name() const
{
    return isStandard() ? juce::String ("12-tone equal") : source.scaleName;
}

int Tuning::degreeOf (int note) const noexcept
{
    // The range is tested before the table is indexed, and noDegree must not reach floorDivision,
    // which cannot negate the smallest int.
    if (note < 0 || note >= notes || degrees[(size_t) note] == noDegree)
        return -1;

    const int degree = degrees[(size_t) note];
    // In the built-in tuning note 59 has degree -1 and comes out as -1 + 12 = 11.
    return degree - floorDivision (degree, steps) * steps;
}

int Tuning::periodOf (int note) const noexcept
{
    // 0 is also the period of mapped notes, such as 12 to 23 in the built-in tuning, so it doesn't
    // show that a note is unmapped; degreeOf does.
    if (note < 0 || note >= notes || degrees[(size_t) note] == noDegree)
        return 0;

    return middlePeriod + floorDivision (degrees[(size_t) note], steps);
}

juce::String Tuning::degreeName (int note) const
{
    const int degree = degreeOf (note);
    // In the built-in tuning note 61 would read "1 o4" and note 59 "11 o3".
    return degree < 0 ? juce::String() : juce::String (degree) + " o" + juce::String (periodOf (note));
}

} // namespace padloom
