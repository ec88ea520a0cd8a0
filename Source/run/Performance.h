#pragma once

#include <bitset>
#include <functional>
#include <vector>

#include "model/Settings.h"
#include "parts/MpeChannels.h"
#include "parts/NoteAllocator.h"
#include "parts/PadExpression.h"
#include "parts/RotatingChannels.h"
#include "ports/MidiIO.h"
#include "run/LiveSettings.h"

namespace padloom
{

/*
    What a run plays: the controller's events through the notes and the expression to the MIDI
    ports, the resets the panel asks for, and what the synthesisers on the main port were told
    (the MPE zone, the tuning and the channels that selected its program).

    - A pad's reading is one PadMove: from the expression's stored reading, through the note
      decision of the fast velocity mode, which writes in what the pad sounds, to the expression.
    - With the portamento controller on slider 1 both sliders run at half resolution, as presets
      made for it expect; in the MPE mode the sliders are the zone's, on its manager channel.
    - The device's buttons transpose the active layout by an octave or a step, inside the pass.
    - The synthesiser holds the settings' tuning outside the MPE mode (MIDI Tuning Standard, with
      the tuning program selected on the channels the notes go out on), and 12-tone equal in it,
      where each note carries its own bend.

    Not thread-safe: every call comes from whoever holds the engine lock (Engine), the engine
    thread's passes and the message thread's resets alike.
*/
class Performance
{
public:
    // The settings and the ports must outlive it.
    Performance (Settings& settingsToPlay, MidiIO& portsToPlayOn);

    //==============================================================================================
    // The controller's events, inside a pass.
    void padMoved (int pad, int value);
    void padVelocity (int pad, int velocity);
    void sliderMoved (int slider, int value);
    void buttonPressed (int button, int velocity);
    // The largest stored pad reading.
    int maximumPressure() const noexcept { return expression.maximum(); }

    //==============================================================================================
    // The run's start and end.

    // New notes are accepted; a synthesiser that started before the run hears the MPE zone in the
    // MPE mode, and any tuning that is not 12-tone equal.
    void start();
    // While new notes are refused (the run's last pass) notes stop, but none starts.
    void refuseNewNotes() noexcept { notes.acceptNewNotes (false); }
    // Stops every recorded note, returns the controllers to rest and forgets every touch, as when
    // the controller goes away.
    void silence();
    // Each channel that new notes go out on and that has not been told to select the tuning
    // program yet is told, while the synthesiser holds a Scala tuning (the channel or the count of
    // multi channels changed while the tuning stayed).
    void selectTuningProgram();

    //==============================================================================================
    // The resets (see Engine, whose methods of the same names take the lock for them).
    void panic();
    void resendLevels() { expression.resendLevels(); }
    void changeExpressionOutput (const std::function<void()>& change);
    void switchSettings (const std::function<void()>& change);
    void configureMpeZone();
    void greetSubscriber();
    void changeTuning (Tuning& tuning);
    void clearHeldPads() { notes.clearHeldPads(); }
    const std::vector<int>& heldPads() const noexcept { return notes.heldPads(); }
    void transpose (int steps, int periods);

private:
    using Channels = std::bitset<MidiSink::lastChannel + 1>; // bit n: channel n, 1..16

    // The MPE zone of the settings, or (zone false) the end of the zone.
    void sendMpeZone (bool zone);
    // Retunes the synthesiser (MIDI Tuning Standard) to the settings' tuning outside the MPE mode
    // and to 12-tone equal in it, when that differs from what it was last told; toEveryone: tell
    // it whenever it is not 12-tone equal (a new run, a new subscriber). A Scala tuning is
    // preceded by the selection of its tuning program on every channel of channelsOfNewNotes.
    void sendTuning (bool toEveryone);
    // The channels a note that starts now goes out on, with the settings as they are, when the
    // synthesiser holds its tuning: none in the MPE mode, whose notes carry their own bends.
    Channels channelsOfNewNotes() const noexcept;
    bool inMpe() const noexcept { return settings.expressionMode.load() == ExpressionMode::mpe; }

    Settings& settings;
    MidiIO& midiIO;
    LiveSettings playing { settings };
    RotatingChannels perNoteChannels;
    MpeChannels mpeChannels;
    PadExpression expression { playing, midiIO };
    NoteAllocator notes { playing, midiIO, perNoteChannels, mpeChannels, expression };
    Tuning synthesiserTuning;       // what the main port's synthesisers were last told
    Channels tuningProgramChannels; // where every one of them was told to select its program
};

} // namespace padloom
