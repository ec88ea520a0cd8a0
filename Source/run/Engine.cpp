#include "run/Engine.h"

#include <algorithm>
#include <iterator>
#include <utility>

#include "base/Log.h"

#include <pthread.h>
#include <sched.h>
#include <sys/resource.h>

#include "device/MantaAccess.h"
#include "device/MantaExceptions.h"

namespace padloom
{

Engine::Engine (Settings& settingsToPlay, MidiIO& portsToPlayOn) : juce::Thread ("PadloomEngine"), settings (settingsToPlay), midiIO (portsToPlayOn)
{
    addListener (this);
    settings.ledRefreshPosted = [this] { mantaDevice.interruptWait(); };
}

// The owner shuts the engine down first. Should it not have, the thread must still end before the
// members it uses go, and without the forced kill that would leave the device half written.
Engine::~Engine()
{
    askTheRunToEnd();
    waitForThreadToExit (-1);
    cancelPendingUpdate();
    removeListener (this);
    settings.ledRefreshPosted = nullptr;
}

//==================================================================================================
// A run that was asked to end may still be closing the device, which takes it one wait of the
// poll interval and its exit steps; a new run waits for it, so that there is never a second
// engine thread, nor an open device without one.
ConnectOutcome Engine::connect()
{
    JUCE_ASSERT_MESSAGE_THREAD;

    using Result = ConnectOutcome::Result;

    if (isRunning())
        return { Result::alreadyConnected, mantaDevice.getSerialNumber(), {} };

    if (! waitForThreadToExit (previousRunWaitMs))
        return { Result::stillDisconnecting, 0, {} };

    // The news of a loss that the ended run has not delivered yet is out of date now.
    cancelPendingUpdate();
    shutDown = false;

    try
    {
        mantaDevice.connect (0);
    }
    catch (const MantaNotFoundException&)
    {
        return { Result::notFound, 0, describeMissingManta() };
    }

    const int serial = mantaDevice.getSerialNumber();
    padloom::trace ("serial is ", serial);

    // Never an open device without a thread to serve and close it.
    if (! startThread())
    {
        mantaDevice.disconnect();
        return { Result::notFound, 0, "the engine thread could not be started" };
    }

    settings.postLedRefresh (Settings::refreshAllPads);
    return { Result::connected, serial, {} };
}

void Engine::disconnect()
{
    JUCE_ASSERT_MESSAGE_THREAD;

    if (isRunning())
        askTheRunToEnd(); // which also wakes it
}

// The LEDs go dark first; the thread, woken from its sleep, clears them again on its way out and
// closes the device, which takes it one pass. Should it not have ended in time (a machine short
// of CPU), the destructor waits for it.
void Engine::shutdown()
{
    JUCE_ASSERT_MESSAGE_THREAD;

    shutDown = true;
    clearLedsForClose();
    askTheRunToEnd();
    waitForThreadToExit (shutdownWaitMs);
}

bool Engine::isRunning() const
{
    return isThreadRunning() && ! threadShouldExit();
}

void Engine::addLossListener (LossListener* listener)
{
    JUCE_ASSERT_MESSAGE_THREAD;

    if (std::find (lossListeners.begin(), lossListeners.end(), listener) == lossListeners.end())
        lossListeners.push_back (listener);
}

void Engine::removeLossListener (LossListener* listener)
{
    JUCE_ASSERT_MESSAGE_THREAD;

    lossListeners.erase (std::remove (lossListeners.begin(), lossListeners.end(), listener), lossListeners.end());
}

// A listener may connect again, or remove itself or another, from its call; one removed before
// its turn is not called.
void Engine::handleAsyncUpdate()
{
    JUCE_ASSERT_MESSAGE_THREAD;

    if (shutDown)
        return;

    const auto toTell = lossListeners;

    for (auto* listener : toTell)
        if (std::find (lossListeners.begin(), lossListeners.end(), listener) != lossListeners.end())
            listener->controllerLost();
}

//==================================================================================================
// The thread sleeps inside the device's read until there is something to do: a report, which it
// reads and handles itself, an LED request, or the exit signal. Only while LED transfers wait does
// it come back after the poll interval, one transfer a pass; otherwise after idleWaitMs, which
// bounds a wake that came in the instant before the read began.
void Engine::run()
{
    runThread = std::this_thread::get_id();
    onRun();
    takeRealtimePriority();

    while (! threadShouldExit())
    {
        if (! passSurvivingErrors())
            deviceLost();

        if (! threadShouldExit())
            mantaDevice.waitForInput (ledWorkPending() ? waitInterval() : idleWaitMs);

        serviceLedRequest();
    }

    onExit();
    runThread = std::thread::id();
}

bool Engine::mayStepTheRun() const noexcept
{
    const auto running = runThread.load();
    return running == std::thread::id() || running == std::this_thread::get_id();
}

// Also when the panel or the window asks the thread to end, so that it wakes from its sleep.
void Engine::exitSignalSent()
{
    mantaDevice.interruptWait();
}

bool Engine::ledWorkPending()
{
    if (settings.ledRefreshRequest.load() != Settings::noRefresh)
        return true;

    const std::lock_guard<std::mutex> lock (engineLock);
    return mantaDevice.messageQueued();
}

// Where the system grants it (RLIMIT_RTPRIO, or root), the engine thread, which reads the
// controller, is not held up by the desktop; elsewhere it runs as any thread does.
void Engine::takeRealtimePriority()
{
    static constexpr int wantedPriority = 60;

    const auto schedule = [] (int schedulingPriority) {
        sched_param parameters {};
        parameters.sched_priority = schedulingPriority;
        return pthread_setschedparam (pthread_self(), SCHED_FIFO, &parameters) == 0;
    };

    int schedulingPriority = wantedPriority;
    bool granted = schedule (schedulingPriority);

    if (rlimit limit {}; ! granted && getrlimit (RLIMIT_RTPRIO, &limit) == 0 && limit.rlim_cur > 0 && limit.rlim_cur < (rlim_t) wantedPriority)
    {
        schedulingPriority = (int) limit.rlim_cur;
        granted = schedule (schedulingPriority);
    }

    if (std::exchange (priorityReported, true))
        return;

    if (granted)
        padloom::log ("engine thread: real-time priority ", schedulingPriority);
    else
        padloom::log ("engine thread: normal priority (no real-time scheduling granted)");
}

// A synthesiser that started before the run hears the MPE zone as the run starts.
void Engine::onRun()
{
    jassert (mayStepTheRun());

    {
        const std::lock_guard<std::mutex> lock (engineLock);
        performance.start();
    }

    padloom::trace ("running  ");
}

void Engine::servicePass()
{
    jassert (mayStepTheRun());

    const std::lock_guard<std::mutex> lock (engineLock);
    const MidiIO::Batch messagesOfThePass (midiIO);
    performance.selectTuningProgram();
    MantaUSB::handleEvents();
}

// A bad value that only a fault could bring (a poly/mono mode out of its set, say) must not end the
// engine thread, so anything a pass throws is reported and the loop goes on. False when the
// controller was lost.
bool Engine::passSurvivingErrors()
{
    jassert (mayStepTheRun());

    try
    {
        servicePass();
    }
    catch (const MantaCommunicationException&)
    {
        // The notes stop before anyone hears of the loss, so nothing is left sounding whatever
        // happens next.
        {
            const std::lock_guard<std::mutex> lock (engineLock);
            performance.silence();
        }

        padloom::trace ("MantaCommunicationException");
        return false;
    }
    catch (const std::exception& e)
    {
        padloom::log (e.what());
    }

    return true;
}

// A loss while the run was already asked to end (a disconnect, the close) is no news to anyone.
void Engine::deviceLost()
{
    runLost = ! threadShouldExit();
    askTheRunToEnd();
}

// The engine thread asks when the controller is lost, the message thread at any moment: JUCE 8's
// thread tells its listeners through a list that refuses two callers at once (an assertion where
// assertions are live), so one asks at a time.
void Engine::askTheRunToEnd()
{
    const std::lock_guard<std::mutex> lock (exitSignalLock);
    signalThreadShouldExit();
}

int Engine::waitInterval() const noexcept
{
    return eventSeen ? settings.pollInterval.load() : firstEventWaitMs;
}

// The request is taken and emptied in one step, so a request written meanwhile is never lost.
// Acquire: the resolved entries that the post released are seen with it.
void Engine::serviceLedRequest()
{
    jassert (mayStepTheRun());

    const int request = settings.ledRefreshRequest.exchange (Settings::noRefresh, std::memory_order_acquire);

    if (request == Settings::noRefresh)
        return;

    const std::lock_guard<std::mutex> lock (engineLock);
    ledPainter.paint (request, settings.activeLedMode(), settings.activeResolvedLeds());
}

void Engine::onExit()
{
    jassert (mayStepTheRun());

    padloom::trace ("exiting thread  ");

    {
        const std::lock_guard<std::mutex> lock (engineLock);
        mantaDevice.setLEDControl (Manta::PadLEDs, true);
        mantaDevice.clearPadAndButtonLEDs();

        // The last pass writes the cleared LEDs; a touch it reads may end a note but starts none.
        performance.refuseNewNotes();
    }

    if (passSurvivingErrors())
        padloom::trace ("should have cleared leds ");

    {
        const std::lock_guard<std::mutex> lock (engineLock);
        performance.silence();
        mantaDevice.disconnect();
    }

    // Posted, not called: the message thread may be waiting for this thread to end.
    if (std::exchange (runLost, false))
        triggerAsyncUpdate();
}

//==================================================================================================
int Engine::getMaxPadPressure() const noexcept
{
    return performance.maximumPressure();
}

//==================================================================================================
void Engine::panic()
{
    JUCE_ASSERT_MESSAGE_THREAD;

    const std::lock_guard<std::mutex> lock (engineLock);
    performance.panic();
}

void Engine::resetExpression()
{
    JUCE_ASSERT_MESSAGE_THREAD;

    const std::lock_guard<std::mutex> lock (engineLock);
    performance.resendLevels();
}

void Engine::changeExpressionOutput (const std::function<void()>& change)
{
    JUCE_ASSERT_MESSAGE_THREAD;

    const std::lock_guard<std::mutex> lock (engineLock);
    performance.changeExpressionOutput (change);
}

void Engine::switchSettings (const std::function<void()>& change)
{
    JUCE_ASSERT_MESSAGE_THREAD;

    const std::lock_guard<std::mutex> lock (engineLock);
    performance.switchSettings (change);
}

void Engine::routeExpression (bool toExpressionPort)
{
    JUCE_ASSERT_MESSAGE_THREAD;

    changeExpressionOutput ([this, toExpressionPort] { settings.expressionOnExpPort = toExpressionPort; });
}

void Engine::configureMpeZone()
{
    JUCE_ASSERT_MESSAGE_THREAD;

    const std::lock_guard<std::mutex> lock (engineLock);
    performance.configureMpeZone();
}

void Engine::greetSubscriber()
{
    JUCE_ASSERT_MESSAGE_THREAD;

    const std::lock_guard<std::mutex> lock (engineLock);
    performance.greetSubscriber();
}

void Engine::changeTuning (Tuning tuning)
{
    JUCE_ASSERT_MESSAGE_THREAD;

    const std::lock_guard<std::mutex> lock (engineLock);
    performance.changeTuning (tuning);
}

void Engine::clearHeldPads()
{
    JUCE_ASSERT_MESSAGE_THREAD;

    const std::lock_guard<std::mutex> lock (engineLock);
    performance.clearHeldPads();
}

juce::Array<int> Engine::heldPads()
{
    const std::lock_guard<std::mutex> lock (engineLock);
    const auto& held = performance.heldPads();
    return { held.data(), (int) held.size() };
}

void Engine::transposeFromUi (int steps, int periods)
{
    JUCE_ASSERT_MESSAGE_THREAD;

    const std::lock_guard<std::mutex> lock (engineLock);
    performance.transpose (steps, periods);
}

void Engine::clearLedsForClose()
{
    const std::lock_guard<std::mutex> lock (engineLock);
    mantaDevice.clearPadAndButtonLEDs();
}

bool Engine::isDeviceConnected()
{
    const std::lock_guard<std::mutex> lock (engineLock);
    return mantaDevice.isConnected();
}

} // namespace padloom
