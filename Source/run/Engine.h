#pragma once

#include <atomic>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include <juce_core/juce_core.h>
#include <juce_events/juce_events.h>

#include "device/Manta.h"
#include "model/Settings.h"
#include "parts/LedPainter.h"
#include "ports/MidiIO.h"
#include "run/ConnectOutcome.h"
#include "run/Performance.h"

namespace padloom
{

/*
    The performance engine: the run of one Manta. Its worker thread "PadloomEngine" serves the
    device and hands each event to the class that knows what it means, on the MIDI ports or on the
    controller:

    - Performance: the notes, the expression, the sliders and the buttons, and what the
      synthesisers were told;
    - LedPainter: the pad LEDs from the active note layout.

    The engine itself keeps the thread and its passes, the lifecycle, and the lock under which the
    panel's resets reach the performance. It owns the device; it plays the settings it is given on
    the MIDI ports it is given (see Instrument, which holds all three).

    Threads. The engine thread runs every service pass with the event handlers, every LED refresh
    and the transpositions of the device buttons. The message thread writes the settings,
    which the engine and its parts read afresh at each use, and touches their own state
    only through the methods under "Message thread", which take the engine lock. The engine holds
    that lock for each service pass and each LED refresh, and never while it waits for the message
    thread, so none of those methods waits longer than one pass. The thread sleeps in the device's
    read until a report arrives, an LED request is posted or it is asked to end; it is the only
    thread that reaches hidapi for the device while the run goes on. Both contracts are asserted:
    the message thread's methods with JUCE_ASSERT_MESSAGE_THREAD, the steps of the run against the
    thread that runs it (live in the builds with tests or a sanitizer).

    Its life is driven from the message thread by whoever plays it (the window, the headless runner,
    the automatic connection) through connect, disconnect and shutdown; none of them touches the
    thread itself. A run is one connection: connect opens the first attached controller, starts the
    thread and lights the pads; the run ends when disconnect or shutdown asks, or by itself when
    the controller stops answering. Either way the thread stops every note, clears the LEDs and
    closes the device as it ends. A run that ended by itself is told to the loss listeners
    afterwards, through a message: the engine thread never waits for the message thread.

    Every way out (Disconnect, a lost controller, close) stops each note as it went out and returns
    the controllers to rest.
*/
class Engine : public juce::Thread, private juce::Thread::Listener, private juce::AsyncUpdater
{
public:
    // Hears, on the message thread, that the controller stopped answering. By then the run it
    // served has ended (its notes stopped, the device closed), so connect may follow at once.
    // A run ended by disconnect or shutdown is no loss, and a connect made before the news
    // arrived replaces it.
    struct LossListener
    {
        virtual ~LossListener() = default;
        virtual void controllerLost() = 0;
    };

    static constexpr int firstEventWaitMs = 5;
    static constexpr int idleWaitMs = 100;
    // How long connect waits for a run that is still ending, and shutdown for the last run.
    static constexpr int previousRunWaitMs = 500;
    static constexpr int shutdownWaitMs = 200;

    // The settings and the ports must outlive the engine.
    Engine (Settings& settingsToPlay, MidiIO& portsToPlayOn);
    // Waits for a run still ending: shutdown should have come first.
    ~Engine() override;

    //==============================================================================================
    // The lifecycle, on the message thread.

    // Connects to the first attached controller and starts a run, whose first LED refresh lights
    // the pads of the active layout. Does nothing while a run goes on (alreadyConnected); refuses
    // while the previous run has not ended within previousRunWaitMs (stillDisconnecting).
    ConnectOutcome connect();
    // Asks the run to end; the thread stops every note, clears the LEDs and closes the device on
    // its way out. Returns at once.
    void disconnect();
    // For the end of the process: the LEDs go dark now, the run is asked to end and given up to
    // shutdownWaitMs. The thread is never killed: a killed thread unwinds into JUCE's catch-all,
    // which aborts the process. No loss is reported after it.
    void shutdown();
    // A run goes on and was not asked to end: what the panel shows as connected.
    bool isRunning() const;
    // The device is open; it still is while an ending run closes it.
    bool isDeviceConnected();

    void addLossListener (LossListener* listener);
    void removeLossListener (LossListener* listener);

    //==============================================================================================
    // The engine thread's loop and its steps. A test may run the steps itself, pass by pass, while
    // the thread is not running.
    void run() override;
    void onRun();
    void onExit();
    // One service pass under the engine lock: a channel that new notes go out on and that has not
    // been told to select the tuning program yet is told first (see selectTuningProgram), then
    // the controller's reports are handled. Throws MantaCommunicationException when the
    // controller stopped answering.
    void servicePass();
    // servicePass, reporting whatever it throws; false when the controller was lost, whose sounding
    // notes it has stopped before it says so.
    bool passSurvivingErrors();
    // Takes a waiting ledRefreshRequest and rewrites the pad LEDs for it.
    void serviceLedRequest();
    // What the loop waits after a pass while LEDs are still to be written: 5 ms until the first
    // event, then pollInterval. With nothing to write it sleeps until a report, an LED request or
    // the exit signal wakes it, or idleWaitMs.
    int waitInterval() const noexcept;

    // The largest stored pad value; on the engine thread.
    int getMaxPadPressure() const noexcept;

    //==============================================================================================
    // Message thread: the resets, each serialised against the handlers by the engine lock.
    // Stops every sounding note, then sends All Notes Off on every channel of the main port;
    // whatever is still held starts again with its next reading. Outside the MPE mode the pitch
    // bend of every channel a note ever went out on is centred; in it every member channel is
    // reset and the zone configured again.
    void panic();
    // Lets every pad's next level go out (thinning, resolution or routing changed); the notes
    // sound on.
    void resetExpression();
    // Returns the controllers to rest as they went out (controller, resolution, route, channels),
    // then makes the change (a setting of what pad pressure goes out as, or where), with no event
    // between the two; each pad's next level then goes out. The route follows the settings:
    // expression goes to the expression port when expressionOnExpPort says so, except in the MPE mode, which
    // plays on the main port alone. In the MPE mode the zone is configured anew after the change;
    // leaving it ends the zone and gives its channels back centred, at a bend range of 2 semitones
    // (MpeZone::end).
    void changeExpressionOutput (const std::function<void()>& change);
    // The same, for a switch of preset while the player may hold pads: every note stops first,
    // and a pad still held sounds again only when it is touched again.
    void switchSettings (const std::function<void()>& change);
    // Moves expression to the other port (sets expressionOnExpPort), the controllers returned to rest first.
    void routeExpression (bool toExpressionPort);
    // Tells the synthesiser the MPE zone again (the panel's button); nothing outside the MPE mode.
    void configureMpeZone();
    // A program has just subscribed to the main port: it hears the MPE zone in the MPE mode, and
    // the tuning, if it is not the built-in one, in the others.
    void greetSubscriber();
    // Plays the notes that start from now in the new tuning; the synthesiser is retuned at once
    // outside the MPE mode, where its notes carry their own bends. The tuning is swapped in, and
    // the previous one freed once the lock is let go.
    void changeTuning (Tuning tuning);
    // Forgets the pads held in the mono modes; call it when polyMono changes.
    void clearHeldPads();
    // Transposes the active layout under the lock by steps of the tuning and whole periods of it,
    // as the device's buttons do.
    void transposeFromUi (int steps, int periods);

    // The controller, for tests that drive it pass by pass while the thread is not running.
    Manta& device() noexcept { return mantaDevice; }
    // The pads held in the mono modes, oldest first, as the engine has them between two passes.
    juce::Array<int> heldPads();

private:
    // The controller, raising each of its events straight into the engine's handlers.
    class Device : public Manta
    {
    public:
        explicit Device (Engine& engineToTell) : engine (engineToTell) {}

        void padEvent (int, int, int pad, int value) override
        {
            engine.eventSeen = true;
            engine.performance.padMoved (pad, value);
        }
        void padVelocityEvent (int, int, int pad, int velocity) override { engine.performance.padVelocity (pad, velocity); }
        void sliderEvent (int slider, int value) override
        {
            engine.eventSeen = true;
            engine.performance.sliderMoved (slider, value);
        }
        void buttonVelocityEvent (int button, int velocity) override
        {
            engine.eventSeen = true;
            engine.performance.buttonPressed (button, velocity);
        }

    private:
        Engine& engine;
    };

    void clearLedsForClose();
    void deviceLost();
    // signalThreadShouldExit, from any thread; its listener only wakes the thread.
    void askTheRunToEnd();
    void exitSignalSent() override;
    void handleAsyncUpdate() override;
    bool ledWorkPending();
    void takeRealtimePriority();

    Settings& settings;
    MidiIO& midiIO;
    std::mutex engineLock;
    std::mutex exitSignalLock;
    Device mantaDevice { *this };

    // The engine thread's state; the message thread reaches it only through the methods above,
    // under engineLock.
    LedPainter ledPainter { mantaDevice };
    Performance performance { settings, midiIO };
    bool eventSeen = false;
    bool priorityReported = false;
    bool runLost = false; // the controller stopped answering while nobody had asked the run to end

    // The engine thread while it runs (from the start of run to its end): the only thread that
    // may step the run then. Without it, a test or a benchmark steps it on its own thread.
    std::atomic<std::thread::id> runThread {};
    bool mayStepTheRun() const noexcept;

    bool shutDown = false;                    // message thread: no news of a loss from now on
    std::vector<LossListener*> lossListeners; // message thread only

    JUCE_DECLARE_NON_COPYABLE (Engine)
};

} // namespace padloom
