#include "model/NoteLayout.h"

#include "model/Settings.h"

namespace padloom
{

namespace
{
    // The LED colour-code cycle 0 -> 1 -> 2 -> 0. A note can lie outside the table it looks up
    // (isomorphic notes are not clamped); such a pad has no entry to advance.
    template <typename Table>
    bool advanceCode (Table& table, int index)
    {
        if (index < 0 || index >= Table::size)
            return false;

        table.set (index, (table[index] + 1) % 3);
        return true;
    }
}

void NoteLayout::refresh()
{
    resolveAndPost (Settings::refreshAllPads);
}

void NoteLayout::setSettingMode (LedSettingMode mode)
{
    settingMode = mode;
    refresh();
}

void NoteLayout::setLedDisplayMode (LedDisplayMode mode)
{
    ledDisplayMode = mode;
    refresh();
}

void NoteLayout::clearLEDs()
{
    switch (settingMode.load())
    {
        case LedSettingMode::byPitchClass: pitchClassLeds.fill (0); break;
        case LedSettingMode::byPad: padLeds.fill (0); break;
        case LedSettingMode::byMidiNote: midiNoteLeds.fill (0); break;
        case LedSettingMode::byScale:
        case LedSettingMode::fromMidiIn: break;
    }

    refresh();
}

// By pad only the one pad changes, so the engine rewrites only its LED; by note or pitch class
// every pad that shares the note or pitch class changes with it.
void NoteLayout::advanceLedOfPad (int pad)
{
    const int note = noteTable()[pad];

    switch (settingMode.load())
    {
        case LedSettingMode::byPad:
            advanceCode (padLeds, pad);
            resolveAndPost (pad);
            break;

        case LedSettingMode::byMidiNote:
            if (advanceCode (midiNoteLeds, note))
                refresh();
            break;

        case LedSettingMode::byPitchClass:
            if (advanceCode (pitchClassLeds, pitchClassOf (note)))
                refresh();
            break;

        case LedSettingMode::byScale:
        case LedSettingMode::fromMidiIn: break;
    }
}

void NoteLayout::copyLedTablesFrom (const NoteLayout& other, LedTables which)
{
    const bool all = which == LedTables::all;

    if (all || which == LedTables::pitchClass)
        pitchClassLeds.copyFrom (other.pitchClassLeds);

    if (all || which == LedTables::pad)
        padLeds.copyFrom (other.padLeds);

    if (all || which == LedTables::midiNote)
        midiNoteLeds.copyFrom (other.midiNoteLeds);

    refresh();
}

void NoteLayout::postLedRefresh (int request)
{
    if (postToEngine)
        postToEngine (request);
}

// A device button resolves on the engine thread while an LED click or a transposition may
// resolve on the message thread. Unserialised, the older result could land last, on screen and
// on the device. Each resolution takes the requests made before it began and posts them once
// its table is complete, so the engine never rewrites LEDs from a table still being written.
void NoteLayout::resolveAndPost (int request)
{
    Settings::combineLedRequests (pendingLedRequest, request);

    resolving.run ([this] {
        const int requested = pendingLedRequest.exchange (Settings::noRefresh);
        resolve();

        if (requested != Settings::noRefresh)
            postLedRefresh (requested);
    });

    sendChangeMessage();
}

void NoteLayout::resolve()
{
    switch (settingMode.load())
    {
        case LedSettingMode::byPitchClass: setByPitchClass(); break;
        case LedSettingMode::byPad: resolvedLeds.copyFrom (padLeds); break;
        case LedSettingMode::byMidiNote: setByMidiNote(); break;
        case LedSettingMode::byScale: setByNoteColours (scaleColours); break;
        case LedSettingMode::fromMidiIn: setByNoteColours (midiInColours); break;
    }
}

// A note far outside the usual range (the isomorphic layout is not clamped) has no pitch class to
// look up and its pad stays off. The spare entries keep their previous codes.
void NoteLayout::setByPitchClass()
{
    auto& notes = noteTable();

    for (int pad = 0; pad < numPads; ++pad)
    {
        const int pitchClass = pitchClassOf (notes[pad]);
        resolvedLeds.set (pad, pitchClass >= 0 ? pitchClassLeds[pitchClass] : 0);
    }
}

void NoteLayout::setByMidiNote()
{
    auto& notes = noteTable();

    for (int pad = 0; pad < numPads; ++pad)
    {
        const int note = notes[pad];
        const bool inTable = note >= 0 && note < midiNoteLeds.size;
        resolvedLeds.set (pad, inTable ? midiNoteLeds[note] : 0);
    }
}

void NoteLayout::setByNoteColours (const NoteColours* colours)
{
    auto& notes = noteTable();

    for (int pad = 0; pad < numPads; ++pad)
    {
        const int note = notes[pad];
        const bool lit = colours != nullptr && note >= 0 && note < NoteColours::size;
        resolvedLeds.set (pad, lit ? (*colours)[note] : 0);
    }
}

// C++ division truncates toward zero, so the remainder carries the sign of note + 3.
int NoteLayout::pitchClassOf (int note) noexcept
{
    return (note + 3) % 12;
}

juce::String NoteLayout::getNoteNameFromNumber (int note)
{
    static const char* const names[] = { "A", "Bb", "B", "C", "C#", "D", "Eb", "E", "F", "F#", "G", "G#" };
    const int pitchClass = pitchClassOf (note);
    return pitchClass >= 0 ? names[pitchClass] : "-";
}

int NoteLayout::getOctaveFromNumber (int note) noexcept
{
    return (note + 3) / 12;
}

} // namespace padloom
