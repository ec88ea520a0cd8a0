#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <future>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include "support/CaseName.h"
#include "support/CapturedStdout.h"
#include "base/Log.h"
#include "run/Engine.h"
#include "device/CoreTestSupport.h"
#include "support/HidDouble.h"
#include "support/MessageThread.h"
#include "support/MidiCapture.h"

namespace padloom
{

// The engine with its thread running, as the main panel runs it. This test's thread is the message
// thread; it dispatches messages only where a test says so.
namespace
{
    using namespace std::chrono_literals;
    using CaseNames::operator<<;

    // Generous bounds for "did not hang" and "ended by itself"; nothing here measures speed.
    constexpr int hangTimeoutMs = 10000;
    constexpr auto hangTimeout = std::chrono::milliseconds (hangTimeoutMs);

    class CountingListener : public Engine::LossListener
    {
    public:
        void controllerLost() override
        {
            onMessageThread = juce::MessageManager::getInstance()->isThisTheMessageThread();
            ++calls;
        }

        std::atomic<int> calls { 0 };
        std::atomic<bool> onMessageThread { false };
    };

    HidDouble::Controller freshBusWithOneController()
    {
        HidDouble::reset();
        return HidDouble::attach (L"1");
    }

    class EngineThreadTest : public ::testing::Test
    {
    protected:
        EngineThreadTest()
        {
            engine.addLossListener (&listener);
            engine.device().connect (0);
        }

        // As the main panel closes; the thread must end by itself, never killed.
        ~EngineThreadTest() override
        {
            engine.removeLossListener (&listener);
            engine.shutdown();
            EXPECT_TRUE (engine.waitForThreadToExit (hangTimeoutMs));
            EXPECT_EQ (HidDouble::closedHandleUseCount(), 0);
        }

        static bool dispatchUntil (const std::function<bool()>& condition)
        {
            for (int waited = 0; waited < hangTimeoutMs && ! condition(); waited += 10)
                juce::MessageManager::getInstance()->runDispatchLoopUntil (10);

            return condition();
        }

        // Runs action as the message thread on another thread and tells whether it returned in
        // time: an action that needs a lock the engine thread holds while it waits for the message
        // thread never would. Then asking the engine thread to exit ends its wait, so the test
        // itself does not hang.
        bool returnsWhileTheMessageThreadIsBusy (std::function<void()> action)
        {
            auto done = std::async (std::launch::async, asTheMessageThread (std::move (action)));
            const bool returned = done.wait_for (hangTimeout) == std::future_status::ready;
            takeBackTheMessageThread();

            if (! returned)
                engine.signalThreadShouldExit();

            return returned;
        }

        void pressPad0() { HidDouble::queueInput (controller, HidDouble::MantaReport().pad (0, 0)); }

        juce::ScopedJuceInitialiser_GUI gui;
        const HidDouble::Controller controller = freshBusWithOneController();
        CountingListener listener;
        Settings settings;
        MidiIO midiIO;
        Engine engine { settings, midiIO };
        MidiCapture capture { midiIO };
    };

    TEST_F (EngineThreadTest, DisconnectClearsTheLedsAndClosesTheDevice)
    {
        CapturedStdout::start();
        ASSERT_TRUE (engine.startThread());
        settings.postLedRefresh (Settings::refreshAllPads);
        ASSERT_TRUE (HidDouble::waitForWrittenReports (controller, 1, hangTimeout));

        // Asked to end while it sleeps with nothing to do, without a separate wake-up.
        engine.signalThreadShouldExit();
        ASSERT_TRUE (engine.waitForThreadToExit (hangTimeoutMs));

        // The scheduling it got depends on the machine's limits; it says which, once.
        const auto printed = CapturedStdout::take();
        const auto priority = printed.find ("engine thread: ");
        ASSERT_NE (priority, std::string::npos);
        EXPECT_EQ (printed.find ("engine thread: ", priority + 1), std::string::npos) << printed;

        // The last frame: every pad and button LED off, pad LEDs still under host control.
        HidDouble::Report cleared (17, 0);
        cleared[10] = 0x01;
        EXPECT_EQ (HidDouble::writtenReports (controller).back(), cleared);
        EXPECT_FALSE (engine.isDeviceConnected());
        EXPECT_EQ (HidDouble::closeCount(), 1);
        EXPECT_EQ (listener.calls, 0);
    }

    struct UnplugCase
    {
        std::string name;
        std::function<void (HidDouble::Controller)> unplug;
        bool exitPassWritesTheClearedLeds;
    };

    class EngineLostControllerTest : public EngineThreadTest, public ::testing::WithParamInterface<UnplugCase>
    {
    };

    TEST_P (EngineLostControllerTest, EndsTheThreadByItselfAndTellsTheListenerOnce)
    {
        ASSERT_TRUE (engine.startThread());

        GetParam().unplug (controller);

        EXPECT_TRUE (dispatchUntil ([this] { return ! engine.isThreadRunning() && listener.calls > 0; }));
        EXPECT_EQ (listener.calls, 1);
        EXPECT_TRUE (listener.onMessageThread);
        EXPECT_FALSE (engine.isDeviceConnected());

        const auto written = HidDouble::writtenReports (controller);
        EXPECT_EQ (! written.empty() && HidDouble::allLedsDark (written.back()), GetParam().exitPassWritesTheClearedLeds);
    }

    INSTANTIATE_TEST_SUITE_P (Table, EngineLostControllerTest,
                              ::testing::Values (UnplugCase { "OneFailedRead", HidDouble::failNextRead, true },
                                                 UnplugCase { "Detached", HidDouble::detach, false }),
                              CaseName());

    TEST_F (EngineThreadTest, ConnectAfterALostControllerRestartsTheSameThread)
    {
        ASSERT_TRUE (engine.startThread());
        HidDouble::failNextRead (controller);
        ASSERT_TRUE (dispatchUntil ([this] { return listener.calls == 1; }));

        ASSERT_EQ (engine.connect().result, ConnectOutcome::Result::connected);

        pressPad0();
        EXPECT_TRUE (dispatchUntil ([this] { return ! capture.bytes().empty(); }));
        EXPECT_EQ (capture.bytes().front()[0], 0x90);
        EXPECT_TRUE (engine.isThreadRunning());
        EXPECT_EQ (listener.calls, 1);
    }

    // An engine asleep with nothing to do still writes an LED refresh, and comes back for the
    // transfer that waits behind it ("red only" needs two) without any input to wake it.
    TEST_F (EngineThreadTest, AnIdleEngineWritesAnLedRefreshAndTheTransferBehindIt)
    {
        settings.pollInterval = 6;
        settings.isoLayout.ledDisplayMode = LedDisplayMode::redOnly;
        settings.ledRefreshRequest = Settings::noRefresh;
        ASSERT_TRUE (engine.startThread());
        juce::Thread::sleep (50);
        ASSERT_TRUE (HidDouble::writtenReports (controller).empty());

        settings.postLedRefresh (Settings::refreshAllPads);

        EXPECT_TRUE (HidDouble::waitForWrittenReports (controller, 2, hangTimeout));
    }

    // Every report of a burst is handled, however long the poll interval: nothing waits in the
    // controller for later passes, nothing is left behind.
    TEST_F (EngineThreadTest, ABurstOfReportsIsHandledWhole)
    {
        settings.pollInterval = 6;
        settings.thin = 0.0f;
        ASSERT_TRUE (engine.startThread());

        for (int report = 0; report < 60; ++report)
            HidDouble::queueInput (controller, HidDouble::MantaReport().pad (0, (report & 1) != 0 ? 40 : 60));

        // A note on, then one aftertouch a report.
        EXPECT_TRUE (dispatchUntil ([this] { return capture.bytes().size() == 61; }));
        EXPECT_EQ (HidDouble::pendingInputCount (controller), 0u);
    }

    // A fault inside a pass (here a listener of the MIDI ports that throws once, on the note on)
    // is reported, and the thread goes on serving the controller: a slider moved in a later report
    // still sends its controller.
    TEST_F (EngineThreadTest, AFaultyPassIsReportedAndTheThreadGoesOn)
    {
        struct ThrowsOnce : MidiIO::Listener
        {
            void midiMessageSent (MidiIO::Port, const juce::MidiMessage&, bool) override
            {
                if (! thrown.exchange (true))
                    throw std::runtime_error ("a listener failed");
            }

            std::atomic<bool> thrown { false };
        } faulty;

        midiIO.addListener (&faulty);
        const juce::ScopeGuard removeFaulty { [this, &faulty] {
            engine.signalThreadShouldExit();
            engine.waitForThreadToExit (hangTimeoutMs);
            midiIO.removeListener (&faulty);
        } };
        CapturedStdout::start();
        ASSERT_TRUE (engine.startThread());

        HidDouble::queueInput (controller, HidDouble::MantaReport().pad (0, 60));
        ASSERT_TRUE (dispatchUntil ([&faulty] { return faulty.thrown.load(); }));
        HidDouble::queueInput (controller, HidDouble::MantaReport().slider (0, 1000));

        const MidiCapture::Bytes sliderController { 0xb0, 2, 15 };
        EXPECT_TRUE (dispatchUntil ([this, &sliderController] {
            const auto sent = capture.bytes();
            return std::find (sent.begin(), sent.end(), sliderController) != sent.end();
        }));
        EXPECT_TRUE (engine.isThreadRunning());
        EXPECT_NE (CapturedStdout::take().find ("a listener failed\n"), std::string::npos);
    }

    // A read that fails in the pass whose handler throws is not lost with the pass: the run ends as
    // a loss, the note that started stops, and the listener hears of it.
    TEST_F (EngineThreadTest, AReadFailureBehindAFaultyHandlerEndsTheRunAsALoss)
    {
        // The controller fails while the handler is still at work.
        struct ThrowsOnNoteOn : MidiIO::Listener
        {
            explicit ThrowsOnNoteOn (HidDouble::Controller c) : controller (c) {}

            void midiMessageSent (MidiIO::Port, const juce::MidiMessage& message, bool) override
            {
                if (! message.isNoteOn())
                    return;

                HidDouble::failNextRead (controller);
                throw std::runtime_error ("a listener failed");
            }

            HidDouble::Controller controller;
        } faulty { controller };

        midiIO.addListener (&faulty);
        const juce::ScopeGuard removeFaulty { [this, &faulty] {
            engine.signalThreadShouldExit();
            engine.waitForThreadToExit (hangTimeoutMs);
            midiIO.removeListener (&faulty);
        } };
        ASSERT_TRUE (engine.startThread());
        pressPad0();

        EXPECT_TRUE (dispatchUntil ([this] { return listener.calls == 1; }));
        EXPECT_FALSE (engine.isRunning());
        const auto sent = capture.bytes();
        ASSERT_FALSE (sent.empty());
        EXPECT_EQ (sent.front()[0], 0x90);
        EXPECT_NE (std::find (sent.begin(), sent.end(), MidiCapture::Bytes { 0x80, sent.front()[1], 0 }), sent.end());
    }

    // LED frames stream (a device button transposes while a pad is held, and each transposition
    // relights every pad) while reports arrive and the controller is unplugged. hidapi may have one
    // thread inside it for a handle, and the stand-in aborts the test if a second one enters.
    TEST_F (EngineThreadTest, AnUnplugWhileLedFramesStreamStopsTheNoteWithOneThreadAtTheController)
    {
        settings.pollInterval = 6;
        ASSERT_TRUE (engine.startThread());
        pressPad0();
        ASSERT_TRUE (dispatchUntil ([this] { return ! capture.bytes().empty(); }));

        // Each press waits for a frame, so that the frames of one press are not all collapsed
        // into one transfer by a pass that reads every press at once.
        for (size_t press = 1; press <= 20; ++press)
        {
            HidDouble::queueInput (controller, HidDouble::MantaReport().pad (0, 0).button (3, 0));
            HidDouble::queueInput (controller, HidDouble::MantaReport().pad (0, 0).button (3, 0));
            HidDouble::queueInput (controller, HidDouble::MantaReport().pad (0, 0));
            ASSERT_TRUE (HidDouble::waitForWrittenReports (controller, press, hangTimeout));
        }

        HidDouble::detach (controller);

        EXPECT_TRUE (dispatchUntil ([this] { return listener.calls == 1; }));
        const auto sent = capture.bytes();
        EXPECT_EQ (std::count_if (sent.begin(), sent.end(), [] (const auto& m) { return m[0] == 0x90; }), 1);
        EXPECT_EQ (std::count_if (sent.begin(), sent.end(), [] (const auto& m) { return m[0] == 0x80; }), 1);
    }

    // Standard output that nobody reads (a paused terminal, a stalled pipe or journal) holds up
    // only the log's writer: the engine plays on, the panel's Panic and the close go through, and
    // the lines that did not fit are counted.
    TEST_F (EngineThreadTest, AStalledStandardOutputNeverHoldsUpTheEngine)
    {
        // Standard output becomes a small pipe that nobody reads until unstall: the writer then
        // catches up and standard output comes back, before anything is checked, so that a
        // failure's own message does not wait on the stalled pipe.
        struct StalledStdout
        {
            StalledStdout()
            {
                padloom::flushLog();
                // As in Padloom, which ignores SIGPIPE for its whole life, a write still under way
                // when the pipe is closed below (on a slow machine the drain can give up first)
                // fails with EPIPE rather than ending the test program. It stays ignored: the
                // writer may be woken by the close only after this test has ended.
                struct sigaction ignore = {};
                ignore.sa_handler = SIG_IGN;
                ::sigaction (SIGPIPE, &ignore, nullptr);
                [[maybe_unused]] const int made = ::pipe (ends);
                ::fcntl (ends[1], F_SETPIPE_SZ, 4096);
                ::dup2 (ends[1], STDOUT_FILENO);
            }

            ~StalledStdout() { unstall(); }

            void unstall()
            {
                if (std::exchange (stalled, false))
                {
                    ::fcntl (ends[0], F_SETFL, O_NONBLOCK);
                    char drained[4096];

                    for (int tries = 0; tries < 1000 && ! padloom::flushLog (10); ++tries)
                        while (::read (ends[0], drained, sizeof (drained)) > 0)
                        {
                        }

                    ::dup2 (savedStdout, STDOUT_FILENO);
                    ::close (savedStdout);
                    ::close (ends[0]);
                    ::close (ends[1]);
                }
            }

            const int savedStdout = ::dup (STDOUT_FILENO);
            int ends[2] = { -1, -1 };
            bool stalled = true;
        };

        const size_t droppedBefore = padloom::droppedLogLines();
        StalledStdout stdoutStalled;

        // With the portamento controller on slider 1 every slider reading prints a line: more
        // than the queue and the writer's batch hold together.
        settings.slider1CC = 5;
        const bool started = engine.startThread();
        pressPad0();

        for (int report = 0; report < 12000; ++report)
            HidDouble::queueInput (controller, HidDouble::MantaReport().pad (0, 0).slider (1, report % 4000));

        const bool consumed = HidDouble::waitForInputConsumed (controller, hangTimeout);
        const bool returned = returnsWhileTheMessageThreadIsBusy ([this] {
            engine.panic();
            engine.shutdown();
        });
        const bool ended = ! engine.isThreadRunning();
        const size_t dropped = padloom::droppedLogLines() - droppedBefore;
        stdoutStalled.unstall();

        ASSERT_TRUE (started);
        EXPECT_TRUE (consumed);
        EXPECT_TRUE (returned);
        EXPECT_TRUE (ended);
        EXPECT_GT (dropped, 0u);

        const auto sent = capture.bytes();
        ASSERT_FALSE (sent.empty());
        EXPECT_NE (std::find (sent.begin(), sent.end(), MidiCapture::Bytes { 0x80, sent.front()[1], 0 }), sent.end());
    }

    // The loss is news for the message thread, posted to it: the engine thread ends its run by
    // itself while the message thread is busy elsewhere (here: this test, which does not
    // dispatch), and the listener hears of it once the message thread dispatches again.
    TEST_F (EngineThreadTest, ALossIsPostedAndTheThreadEndsWithoutTheMessageThread)
    {
        ASSERT_TRUE (engine.startThread());
        HidDouble::failNextRead (controller);

        EXPECT_TRUE (engine.waitForThreadToExit (hangTimeoutMs));
        EXPECT_FALSE (engine.isDeviceConnected());
        EXPECT_EQ (listener.calls, 0);

        EXPECT_TRUE (dispatchUntil ([this] { return listener.calls > 0; }));
        juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
        EXPECT_EQ (listener.calls, 1);
        EXPECT_TRUE (listener.onMessageThread);
    }

    // Closing the window while a loss is on its way: nothing is told after shutdown.
    TEST_F (EngineThreadTest, NoLossIsToldAfterShutdown)
    {
        ASSERT_TRUE (engine.startThread());
        HidDouble::failNextRead (controller);
        ASSERT_TRUE (engine.waitForThreadToExit (hangTimeoutMs));

        engine.shutdown();
        juce::MessageManager::getInstance()->runDispatchLoopUntil (100);

        EXPECT_EQ (listener.calls, 0);
    }

    // The message thread is busy here: a device button's transposition moves the notes and gets
    // its new LEDs to the controller without it, and the panel's resets go through meanwhile.
    TEST_F (EngineThreadTest, DeviceButtonTranspositionNeverWaitsForTheMessageThread)
    {
        auto& data = settings;
        const int before = data.isoLayout.isoNote[0];
        data.ledRefreshRequest = Settings::noRefresh;
        ASSERT_TRUE (engine.startThread());

        // Button 3 transposes up with its velocity, one report after the press.
        const auto pressed = HidDouble::MantaReport().button (3, 0);
        HidDouble::queueInput (controller, pressed);
        HidDouble::queueInput (controller, pressed);

        EXPECT_TRUE (HidDouble::waitForWrittenReports (controller, 1, hangTimeout));
        EXPECT_EQ (data.isoLayout.isoNote[0], before + 1);
        EXPECT_TRUE (returnsWhileTheMessageThreadIsBusy ([this] {
            engine.panic();
            engine.clearHeldPads();
            engine.transposeFromUi (-1, 0);
            engine.shutdown();
        }));
        EXPECT_EQ (data.isoLayout.isoNote[0], before);

        engine.signalThreadShouldExit();
        EXPECT_TRUE (engine.stopThread (hangTimeoutMs));
    }
}

} // namespace padloom
