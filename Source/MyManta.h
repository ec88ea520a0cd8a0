#pragma once

#include <array>
#include <mutex>

#include <juce_core/juce_core.h>

#include "MantaData.h"
#include "MidiIO.h"
#include "core/Manta.h"

/*
    The performance engine: the device object of one Manta and the worker thread "MyMantaThread"
    that polls it, turns its events into notes and expression on the MIDI ports, and lights the pad
    LEDs from the active note layout. It owns the settings model and the MIDI ports.

    Threads. The engine thread runs every service pass with the event handlers, every LED refresh
    and the transpositions of the device buttons. The message thread writes the settings in
    mantaData, which the engine reads afresh at each use, and touches the engine's own state only
    through the methods under "Message thread", which take the engine lock. The engine holds that
    lock for each service pass and each LED refresh, and never while it waits for the message
    thread, so none of those methods waits longer than one pass.

    How the main panel drives it:
      connect     waitForPreviousRun (ms) (false: refuse for now); Connect (0); startThread();
                  mantaData.ledRefreshRequest = MantaData::refreshAllPads
      disconnect  signalThreadShouldExit(); the thread clears the LEDs and closes the device as it ends
      is it on?   isDeviceConnected()
      close       clearLedsForClose(); signalThreadShouldExit(); notify(); waitForThreadToExit (200);
                  never stopThread: a killed thread unwinds into JUCE's catch-all, which aborts the
                  process. ~MyManta waits for a thread that is still ending.
    A lost controller ends the thread by itself and tells mainComponent once.
*/
class MyManta : public Manta,
                public juce::Thread
{
public:
    // The main panel. mantaDisconnected is called from the engine thread while it holds the
    // message-thread lock, so it never overlaps other message-thread code.
    struct Owner
    {
        virtual ~Owner() = default;
        virtual void mantaDisconnected() = 0;
    };

    static constexpr int padTableSize = LayoutEditor::PadTable::size;   // the 48 pads and two spares
    static constexpr int firstEventWaitMs = 5;

    MyManta();
    ~MyManta() override;

    //==============================================================================================
    // The engine thread's loop and its steps. A test may run the steps itself, pass by pass, while
    // the thread is not running.
    void run() override;
    void onRun();
    void onExit();
    // One service pass under the engine lock, then the layout refresh a device button asked for.
    // Throws MantaCommunicationException when the controller stopped answering.
    void servicePass();
    // Takes a waiting ledRefreshRequest and rewrites the pad LEDs for it.
    void serviceLedRequest();
    // What the loop waits after a pass: 5 ms until the first event, then pollInterval.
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
    void panic();
    // Empties heldPads and frees its storage; call it when polyMono changes.
    void clearHeldPads();
    // Shifts the active note table under the lock and refreshes the layout editor after it (which
    // throws, as refresh does, for a setting mode out of range).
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

    bool passSurvivingErrors();
    void deviceLost();
    void setLEDs (int request);
    int checkedLedMode();

    void startOrStopFromReading (int pad, int value);
    void handleNoteOnOff (int note, int pad, int velocity, bool on);
    void noteOn (int note, int pad, int velocity);
    void noteOff (int note, int pad, int velocity);
    void noteOnLeg (int note, int pad, int velocity);
    void noteOffLeg (int note, int pad, int velocity);
    void noteOnRetrig (int note, int pad, int velocity);
    void noteOffRetrig (int note, int pad, int velocity);
    void stopPad (int pad);
    void restartLastHeld (int releasedPad);
    int getNextChannel();
    void takeChannelFrom (int pad, int channel);

    void sendExpression (int pad, int value, float level);
    int checkedExpressionMode();
    void sendCC (int pad, int channel);
    int sendLevel (int channel, float level);

    // The engine thread's state; the message thread reaches it only through the methods above,
    // under engineLock.
    bool eventSeen = false;
    std::array<int, padTableSize> padChannel {};   // channel of each pad's note, 0 = none
    std::array<int, lastMidiChannel + 1> channelOwner {};   // pad holding channel 1..16, or freeChannel
    const LayoutEditor::PadTable* activeLedArray = &mantaData.activeResolvedLeds();
    int lastChannel = 1;
    int lastPad = 0;
    int maxPadValue = 0;
    std::array<int, padTableSize> padValue {};
    std::array<int, padTableSize> lastSent {};
    bool layoutRefreshPending = false;   // a device button transposed; refresh after the pass
    std::mutex engineLock;

    JUCE_DECLARE_NON_COPYABLE (MyManta)
};
