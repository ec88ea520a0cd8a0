#pragma once

#include <functional>

#include <juce_events/juce_events.h>

#include "model/SerialJob.h"
#include "base/SharedValue.h"

namespace padloom
{

// Which of a layout's LED tables drives its resolved LEDs; by scale the settings' scale colours
// each note, from MIDI in the notes the control input lit. The numbers are the preset file's.
enum class LedSettingMode
{
    byPitchClass = 1,
    byPad = 2,
    byMidiNote = 3,
    byScale = 4,
    fromMidiIn = 5
};

// How the engine presents a layout's resolved LEDs on the controller. The numbers are the preset
// file's.
enum class LedDisplayMode
{
    redAndYellow = 0,
    redOnly = 1,          // yellow is left to the controller, which lights a touched pad
    yellowOnTouchOnly = 2 // every LED off; the controller lights a touched pad yellow
};

/*
    What the isomorphic and the free note layout share: a note per pad, the LED colour codes kept
    per pad, per pitch class and per MIDI note (0 off, 1 yellow, 2 red), and their resolution into
    one code per pad, which the engine sends to the controller.

    Threads. The message thread edits a layout; the engine thread reads its notes and resolved
    codes at every event, and shifts its notes when a device button transposes. Every entry and
    setting is read and written whole (SharedValue/SharedTable), without a lock. A resolution may
    run on either thread and never waits for the other; the two never resolve at once, and the one
    that ends last follows every change made before either asked.

    After each resolution the layout sends a change message, which its editor follows on the
    message thread. It is asynchronous and never waits; without a juce::MessageManager it is dropped.
*/
class NoteLayout : public juce::ChangeBroadcaster
{
public:
    static constexpr int numPads = 48;

    // 48 pads and two spare entries, which are kept, saved and copied but belong to no pad.
    using PadTable = SharedTable<int, 50>;

    // The notes a layout can hold: the isomorphic layout computes -1050..1110 from its base note
    // 30 and intervals of -72..72, and a transposition of a note in this range stays in it.
    static constexpr int maxInterval = 72;
    static constexpr int lowestNote = 30 - 15 * maxInterval;
    static constexpr int highestNote = 30 + 15 * maxInterval;

    // A colour code per MIDI note 0..127.
    using NoteColours = SharedTable<int, 128>;

    // Which LED tables a copy takes, in the order the main panel offers them.
    enum class LedTables
    {
        none,
        pitchClass,
        pad,
        midiNote,
        all
    };

    // The layout's note per pad (isoNote or freeNote).
    virtual PadTable& noteTable() noexcept = 0;

    // Re-resolves resolvedLeds from the table of the setting mode and posts a full LED
    // refresh. Whoever changes a note table, an LED table or the setting mode directly calls it.
    void refresh();

    // Each sets its mode, then refreshes, so that the engine shows the result at once.
    void setSettingMode (LedSettingMode mode);
    void setLedDisplayMode (LedDisplayMode mode);

    // Turns off every entry of the setting mode's table (no undo), then refreshes. The scale and
    // the MIDI input have no table of the layout's: nothing is cleared in their modes.
    void clearLEDs();

    // Advances, 0 -> 1 -> 2 -> 0, the LED code of what the setting mode tracks: the pad itself,
    // its note or its pitch class. By pad the engine rewrites only that pad's LED. A note outside
    // the lookup has no code to advance, nor have the scale and the MIDI input: nothing changes then.
    void advanceLedOfPad (int pad);

    // Copies whole tables, spares included, from the other layout, then refreshes; this layout
    // keeps its setting mode. LedTables::none copies nothing but still refreshes.
    void copyLedTablesFrom (const NoteLayout& other, LedTables which);

    // Asks the engine to rewrite pad LEDs (a pad 0..47 or Settings::refreshAllPads) from the
    // resolved table as it stands.
    void postLedRefresh (int request);

    // Index 0 is A. It takes the sign of note + 3, so a note below -3 that is not a whole number
    // of octaves below A has a negative index: no pitch class.
    static int pitchClassOf (int note) noexcept;
    static juce::String getNoteNameFromNumber (int note);
    // The octave number advances at A, not at C.
    static int getOctaveFromNumber (int note) noexcept;

    PadTable resolvedLeds;
    PadTable padLeds;
    SharedTable<int, 14> pitchClassLeds { 2, 0, 0, 2, 0, 0, 1, 1 }; // A and C red, Eb and E yellow
    SharedTable<int, 130> midiNoteLeds;                             // 0..127 the notes, two spares
    SharedValue<LedSettingMode> settingMode { LedSettingMode::byPitchClass };
    SharedValue<LedDisplayMode> ledDisplayMode { LedDisplayMode::redAndYellow };

    // Where the layout's LED requests go: the owning model's mailbox to the engine. Set once by
    // the owner before any thread uses the layout; a layout of its own posts nowhere.
    std::function<void (int request)> postToEngine;
    // What lights a note by scale and from MIDI in: the owner's tables, set once like
    // postToEngine; none lights nothing.
    const NoteColours* scaleColours = nullptr;
    const NoteColours* midiInColours = nullptr;

protected:
    // Resolves, then posts the request (a pad or Settings::refreshAllPads) and announces the
    // change. Requests that meet on the way are combined.
    void resolveAndPost (int request);

private:
    void resolve();
    void setByPitchClass();
    void setByMidiNote();
    void setByNoteColours (const NoteColours* colours);

    SerialJob resolving;
    SharedValue<int> pendingLedRequest { -1 }; // combined requests not yet taken by a resolution
};

} // namespace padloom
