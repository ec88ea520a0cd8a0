#pragma once

#include <memory>

#include <juce_core/juce_core.h>

#include "ports/ControlInput.h"
#include "connection/ControllerConnection.h"
#include "run/Engine.h"
#include "ports/MidiIO.h"
#include "ports/MidiMonitor.h"
#include "ports/PortSubscriptions.h"
#include "model/PresetSlots.h"
#include "model/Settings.h"

namespace padloom
{

// What became of a switch to a preset slot, and what the player is told about it.
struct SlotSwitch
{
    int slot = 0;
    juce::File file; // juce::File() for an empty slot
    PresetLoadResult load;

    bool switched() const noexcept { return load.outcome == PresetLoadResult::Outcome::loaded; }
    // "Preset slot 3: lead.manta", or why nothing changed.
    juce::String describe() const;
};

/*
    The instrument as a player has it: the settings, the two MIDI ports and the control input, the
    engine that plays the one on the other from the controller, the connection to the controller,
    and the monitor of the MIDI messages. The application
    builds one and lends it to whatever shows it, the window's main panel or the headless runner;
    what both must do alike (start, load a preset) is done here, once.

    Everything here runs on the message thread. The end of the instrument is the end of playing:
    the LEDs go dark and every note stops.
*/
class Instrument
{
public:
    // The controllers' comings and goings are heard from controllerEvents (a test's stub instead
    // of the kernel's, which needs the MessageManager).
    explicit Instrument (std::unique_ptr<ControllerEvents> controllerEvents = ControllerConnection::kernelEvents());
    // Shuts the engine down.
    ~Instrument();

    // Makes the layout or the curve of the settings' edit mode active, as showing its editor does,
    // and makes the first connection; from then on the connection is kept by itself. Returns the
    // connection's outcome, which the caller shows; set the connection's callbacks before.
    ConnectOutcome start();

    // Reads a preset and applies it whole while the engine may be playing: the file is read and its
    // tuning made first, then its values replace the settings in one step, with the controllers
    // returned to rest as they went out before; the routing of expression and the MPE zone follow
    // the new values. A file that is refused changes nothing; the result says what happened, in
    // words for the player.
    PresetLoadResult loadPreset (const juce::File& file);

    // Plays in the tuning of a Scala scale and its keyboard mapping (juce::File() for none), from
    // the next note on; the synthesiser is retuned as the mode needs. Returns why nothing was
    // loaded, in one line naming the file, or empty.
    juce::String loadTuning (const juce::File& scale, const juce::File& keyboardMap);
    // Places the tuning's scale by another keyboard mapping; the built-in tuning has no scale to
    // place. Returns why nothing was loaded, or empty.
    juce::String loadKeyboardMap (const juce::File& keyboardMap);
    // Back to 12-tone equal temperament.
    void useStandardTuning();
    // Whether the presets loaded from now on leave the tuning as it is instead of playing their
    // own: the command line's tuning stays across program changes.
    void keepTuningAcrossPresets (bool keep) noexcept { tuningKept = keep; }

    // The folder whose presets a program change picks (see PresetSlots); the user's
    // ~/.config/padloom/presets until another is chosen. Read again at each switch.
    static juce::File defaultPresetFolder();
    void usePresetFolder (const juce::File& folder) { presetFolder = folder; }
    const juce::File& presetsFrom() const noexcept { return presetFolder; }
    PresetSlots presetSlots() const { return PresetSlots::scan (presetFolder); }

    // Loads the slot's preset as loadPreset does, but every note stops first and a pad still held
    // sounds again only when touched again. An empty slot, or a file that is refused, changes
    // nothing.
    SlotSwitch switchToSlot (int slot);
    // The slot last switched to, 0 for none.
    int currentSlot() const noexcept { return lastSlot; }
    // Told on the message thread of each switch that a program change asked for.
    std::function<void (const SlotSwitch&)> onSlotSwitched;

    Settings settings;
    MidiIO midiIO;
    MidiMonitor monitor { midiIO };
    ControlInput controlInput { settings, monitor };
    Engine engine { settings, midiIO };
    ControllerConnection connection;
    // A synthesiser that connects to the main port later is told the MPE zone or the tuning at once.
    PortSubscriptions mainPortSubscriptions { midiIO.mainOut != nullptr ? midiIO.mainOut->getIdentifier() : juce::String(),
                                              [this] { engine.greetSubscriber(); } };

private:
    PresetLoadResult load (const juce::File& file, bool stopNotesFirst);

    juce::File presetFolder = defaultPresetFolder();
    int lastSlot = 0;
    bool tuningKept = false;

    JUCE_DECLARE_NON_COPYABLE (Instrument)
};

} // namespace padloom
