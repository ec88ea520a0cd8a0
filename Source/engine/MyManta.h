#pragma once

#include <array>
#include <mutex>

#include <juce_core/juce_core.h>

#include "model/MantaData.h"
#include "engine/MidiIO.h"
#include "device/Manta.h"

/*
    The performance engine: the device object of one Manta and the worker thread "MyMantaThread"
    that serves it, turns its events into notes and expression on the MIDI ports, and lights the pad
    LEDs from the active note layout. It owns the settings model and the MIDI ports.

    Threads. The engine thread runs every service pass with the event handlers, every LED refresh
    and the transpositions of the device buttons. The message thread writes the settings in
    mantaData, which the engine reads afresh at each use, and touches the engine's own state only
    through the methods under "Message thread", which take the engine lock. The engine holds that
    lock for each service pass and each LED refresh, and never while it waits for the message
    thread, so none of those methods waits longer than one pass. The thread sleeps until the
    device's reading thread brings a report, an LED request is posted or it is asked to end.

    How the main panel drives it:
      connect     waitForPreviousRun (ms) (false: refuse for now); Connect (0); startThread();
                  mantaData.postLedRefresh (MantaData::refreshAllPads)
      disconnect  signalThreadShouldExit(); the thread clears the LEDs and closes the device as it ends
      is it on?   isDeviceConnected()
      close       clearLedsForClose(); signalThreadShouldExit(); waitForThreadToExit (200);
                  never stopThread: a killed thread unwinds into JUCE's catch-all, which aborts the
                  process. ~MyManta waits for a thread that is still ending.
    A lost controller ends the thread by itself and tells mainComponent once.

    Notes. Every note that starts is recorded with the note number and channel it went out on, and
    its note off comes from that record, whatever changed meanwhile (tables, channel, modes). Every
    way out (Disconnect, a lost controller, close) stops what still sounds, and the controllers of
    the one-controller and per-note modes go back to the curve's level at 0 once no pad is touched.
*/
class MyManta : public Manta,
                public juce::Thread,
                private juce::Thread::Listener
{
public:
    // The main panel. mantaDisconnected is called from the engine thread while it holds the
    // message-thread lock, so it never overlaps other message-thread code.
    struct Owner
    {
        virtual ~Owner() = default;
        virtual void mantaDisconnected() = 0;
    };

    static constexpr int padTableSize = NoteLayout::PadTable::size;   // the 48 pads and two spares
    static constexpr int firstEventWaitMs = 5;

    MyManta();
    ~MyManta() override;

    //==============================================================================================
    // The engine thread's loop and its steps. A test may run the steps itself, pass by pass, while
    // the thread is not running.
    void run() override;
    void onRun();
    void onExit();
    // One service pass under the engine lock. Throws MantaCommunicationException when the
    // controller stopped answering.
    void servicePass();
    // servicePass, reporting whatever it throws; false when the controller was lost, whose sounding
    // notes it has stopped before it says so.
    bool passSurvivingErrors();
    // Takes a waiting ledRefreshRequest and rewrites the pad LEDs for it.
    void serviceLedRequest();
    // What the loop waits after a pass while LEDs are still to be written: 5 ms until the first
    // event, then pollInterval. With nothing to write it sleeps until a report, an LED request or
    // the exit signal wakes it.
    int waitInterval() const noexcept;

    // Sends an LED colour code (0 off, 1 yellow, 2 red) unchanged; another code is reported and
    // the pad skipped. On the engine thread, like every device command.
    void SetPadLED (int code, int pad);
    using Manta::SetPadLED;

    //==============================================================================================
    // Device events, on the thread that runs the pass.
    void PadEvent (int row, int column, int pad, int value) override;
    void SliderEvent (int slider, int value) override;
    void PadVelocityEvent (int row, int column, int pad, int velocity) override;
    void ButtonVelocityEvent (int button, int velocity) override;

    // The largest stored pad value; on the engine thread.
    int getMaxPadPressure() const noexcept;

    //==============================================================================================
    // Message thread: the resets, each serialised against the handlers by the engine lock.
    // Stops every sounding note, then sends All Notes Off on every channel of the main port;
    // whatever is still held starts again with its next reading.
    void panic();
    // Lets every pad's next level go out (thinning, resolution or routing changed); the notes
    // sound on.
    void resetExpression();
    // Returns the controllers to rest on the old route before expression moves to the other port.
    void routeExpression (bool toExpressionPort);
    // Empties heldPads and frees its storage; call it when polyMono changes.
    void clearHeldPads();
    // Transposes the active layout under the lock, as a device button does.
    void transposeFromUi (int semitones);
    void clearLedsForClose();
    // IsConnected, safe while the ending thread closes the device.
    bool isDeviceConnected();
    // Waits at most timeoutMs for an engine thread that is still ending (it ends within one wait
    // of the poll interval). True when none runs, so Connect and startThread may follow; false
    // means the connection must be refused for now.
    bool waitForPreviousRun (int timeoutMs);

    MantaData mantaData;
    MidiIO midiIO;
    Owner* mainComponent = nullptr;   // set before the thread starts

private:
    static constexpr int firstChannel = 1;
    static constexpr int lastMidiChannel = 16;
    static constexpr int freeChannel = -1;

    void deviceLost();
    void exitSignalSent() override;
    bool ledWorkPending();
    void takeRealtimePriority();
    void setLEDs (int request);

    void startOrStopFromReading (int pad, int value);
    void handleNoteOnOff (int note, int pad, int velocity, bool on);
    void noteOn (int note, int pad, int velocity);
    void noteOff (int pad);
    void noteOnLeg (int note, int pad, int velocity);
    void noteOffLeg (int pad);
    void noteOnRetrig (int note, int pad, int velocity);
    void noteOffRetrig (int pad);
    void stopOtherNotes (int pad);
    void holdPad (int pad);
    void restartLastHeld (int releasedPad);
    int getNextChannel();
    bool isSounding (int pad) const noexcept    { return soundingNotes[(size_t) pad].channel != 0; }

    void sendExpression (int pad, int value, float level, int maximum);
    void sendCC (int pad, int value, int channel);
    int sendLevel (int channel, float level);
    void returnControllersToRest();
    // The largest pad reading and how many pads read it.
    struct PadMaximum
    {
        int value = 0;
        int count = padTableSize;
    };

    PadMaximum maximumWith (int pad, int value) const noexcept;

    // Under the engine lock: stops every recorded note, returns the controllers to rest and
    // forgets every touch, as when the controller goes away.
    void silence();

    // The note a pad started and where it went; channel 0 = the pad has no sounding note.
    // ownsChannel: the channel came from the rotation of the per-note controller mode.
    struct SoundingNote
    {
        int note = 0;
        int channel = 0;
        bool ownsChannel = false;
    };

    // The engine thread's state; the message thread reaches it only through the methods above,
    // under engineLock.
    bool eventSeen = false;
    bool acceptingNotes = true;   // false for the last pass of the exit
    std::array<SoundingNote, padTableSize> soundingNotes {};
    std::array<int, lastMidiChannel + 1> channelOwner {};   // pad holding channel 1..16, or freeChannel
    std::array<bool, lastMidiChannel + 1> controllerAwayFromRest {};   // by channel, modes 2 and 3
    const NoteLayout::PadTable* activeLedArray = &mantaData.activeResolvedLeds();
    int lastChannel = 1;
    int lastPad = 0;
    PadMaximum maxPadValue;   // of padValue, kept as each reading is stored
    std::array<int, padTableSize> padValue {};
    std::array<int, padTableSize> lastSent {};
    bool priorityReported = false;
    std::mutex engineLock;

    JUCE_DECLARE_NON_COPYABLE (MyManta)
};
