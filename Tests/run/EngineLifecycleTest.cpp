#include <chrono>
#include <string>

#include <gtest/gtest.h>

#include "run/Engine.h"
#include "device/MantaAccess.h"
#include "support/HidDouble.h"
#include "support/ListeningSynth.h"
#include "support/StuckEngine.h"

namespace padloom
{

// The engine's own lifecycle, as every one of its users drives it: connect, disconnect, shutdown,
// and the news of a lost controller. This test's thread is the message thread.
namespace
{
    using namespace std::chrono_literals;
    using Result = ConnectOutcome::Result;

    constexpr int hangTimeoutMs = 10000;

    class CountingListener : public Engine::LossListener
    {
    public:
        void controllerLost() override { ++calls; }

        int calls = 0;
    };

    class EngineLifecycleTest : public ::testing::Test
    {
    protected:
        EngineLifecycleTest()
        {
            HidDouble::reset();
            engine.addLossListener (&listener);
        }

        ~EngineLifecycleTest() override
        {
            engine.removeLossListener (&listener);
            engine.shutdown();
            EXPECT_TRUE (engine.waitForThreadToExit (hangTimeoutMs));
        }

        static void dispatchFor (int ms) { juce::MessageManager::getInstance()->runDispatchLoopUntil (ms); }

        void pressPad (int pad)
        {
            HidDouble::queueInput (controller, HidDouble::MantaReport().pad (pad, 100));
            HidDouble::queueInput (controller, HidDouble::MantaReport().pad (pad, 120));
        }

        bool soundsWithin (int count)
        {
            for (int waited = 0; waited < hangTimeoutMs && synth.soundingCount() != count; waited += 10)
                juce::Thread::sleep (10);

            return synth.soundingCount() == count;
        }

        juce::ScopedJuceInitialiser_GUI gui;
        HidDouble::Controller controller = -1;
        CountingListener listener;
        Settings settings;
        MidiIO midiIO;
        Engine engine { settings, midiIO };
        ListeningSynth synth { midiIO };
    };

    //==============================================================================================
    TEST_F (EngineLifecycleTest, WithoutAControllerConnectSaysWhyAndStartsNothing)
    {
        const auto outcome = engine.connect();

        EXPECT_EQ (outcome.result, Result::notFound);
        EXPECT_EQ (outcome.cause, describeMissingManta());
        EXPECT_FALSE (outcome.cause.empty());
        EXPECT_FALSE (engine.isRunning());
        EXPECT_FALSE (engine.isThreadRunning());
        EXPECT_FALSE (engine.isDeviceConnected());
    }

    TEST_F (EngineLifecycleTest, ConnectStartsARunThatLightsThePads)
    {
        controller = HidDouble::attach (L"12345");

        const auto outcome = engine.connect();

        EXPECT_EQ (outcome.result, Result::connected);
        EXPECT_EQ (outcome.serial, 12345);
        EXPECT_TRUE (engine.isRunning());
        ASSERT_TRUE (HidDouble::waitForWrittenReports (controller, 1, 5s));
        EXPECT_FALSE (HidDouble::allLedsDark (HidDouble::writtenReports (controller).front()));

        // A second connect while the run goes on changes nothing.
        const auto again = engine.connect();
        EXPECT_EQ (again.result, Result::alreadyConnected);
        EXPECT_EQ (again.serial, 12345);
        EXPECT_EQ (HidDouble::openCount(), 1);
    }

    // Every way out stops what sounds, clears the LEDs and closes the device, through the
    // thread's own exit steps.
    TEST_F (EngineLifecycleTest, DisconnectAndShutdownStopTheNotesClearTheLedsAndCloseTheDevice)
    {
        struct WayOut
        {
            const char* what;
            void (*end) (Engine&);
        };
        const WayOut waysOut[] = {
            { "disconnect", [] (Engine& e) { e.disconnect(); } },
            { "shutdown", [] (Engine& e) { e.shutdown(); } },
        };

        for (const auto& wayOut : waysOut)
        {
            SCOPED_TRACE (wayOut.what);
            HidDouble::reset();
            controller = HidDouble::attach (L"12345");
            ASSERT_EQ (engine.connect().result, Result::connected);

            // Another pad each time: the device still counts the last one touched as held.
            pressPad ((int) (&wayOut - waysOut));
            ASSERT_TRUE (soundsWithin (1));

            wayOut.end (engine);
            EXPECT_FALSE (engine.isRunning());
            ASSERT_TRUE (engine.waitForThreadToExit (hangTimeoutMs));

            EXPECT_EQ (synth.soundingCount(), 0);
            EXPECT_TRUE (HidDouble::allLedsDark (HidDouble::writtenReports (controller).back()));
            EXPECT_EQ (HidDouble::openHandleCount(), 0);
            EXPECT_FALSE (engine.isDeviceConnected());
        }

        dispatchFor (50);
        EXPECT_EQ (listener.calls, 0);
    }

    // A run that cannot end in time: connect refuses rather than start a second thread or open
    // the device twice, and connects once the run has ended.
    TEST_F (EngineLifecycleTest, ConnectRefusesWhileTheLastRunCannotEnd)
    {
        controller = HidDouble::attach (L"12345");
        StuckEngine stuck (midiIO);
        ASSERT_EQ (engine.connect().result, Result::connected);
        pressPad (0);
        ASSERT_TRUE (stuck.waitUntilStuck());

        engine.disconnect();
        EXPECT_EQ (engine.connect().result, Result::stillDisconnecting);
        EXPECT_EQ (HidDouble::openCount(), 1);

        stuck.release();
        ASSERT_TRUE (engine.waitForThreadToExit (hangTimeoutMs));
        EXPECT_EQ (HidDouble::openHandleCount(), 0);

        EXPECT_EQ (engine.connect().result, Result::connected);
        EXPECT_EQ (HidDouble::openHandleCount(), 1);
    }

    //==============================================================================================
    // The news of a loss is told once, on the message thread, after the run has ended; the next
    // connect may follow at once.
    TEST_F (EngineLifecycleTest, ALossIsToldOnceAfterTheRunEndedAndConnectFollows)
    {
        controller = HidDouble::attach (L"12345");
        ASSERT_EQ (engine.connect().result, Result::connected);
        pressPad (3);
        ASSERT_TRUE (soundsWithin (1));

        HidDouble::detach (controller);

        for (int waited = 0; waited < hangTimeoutMs && listener.calls == 0; waited += 10)
            dispatchFor (10);

        EXPECT_EQ (listener.calls, 1);
        EXPECT_FALSE (engine.isRunning());
        EXPECT_EQ (synth.soundingCount(), 0);
        EXPECT_EQ (HidDouble::openHandleCount(), 0);

        controller = HidDouble::attach (L"54321");
        const auto outcome = engine.connect();
        EXPECT_EQ (outcome.result, Result::connected);
        EXPECT_EQ (outcome.serial, 54321);

        dispatchFor (50);
        EXPECT_EQ (listener.calls, 1);
    }

    // A connect made before the news arrived replaces it: the news is of a run that is gone.
    TEST_F (EngineLifecycleTest, AConnectBeforeTheNewsArrivesDropsIt)
    {
        controller = HidDouble::attach (L"12345");
        ASSERT_EQ (engine.connect().result, Result::connected);
        HidDouble::failNextRead (controller);
        ASSERT_TRUE (engine.waitForThreadToExit (hangTimeoutMs));

        EXPECT_EQ (engine.connect().result, Result::connected);
        dispatchFor (100);

        EXPECT_EQ (listener.calls, 0);
        EXPECT_TRUE (engine.isRunning());
    }

    // A listener that goes before the news arrives is not told.
    TEST_F (EngineLifecycleTest, ARemovedListenerIsNotTold)
    {
        CountingListener leaving;
        engine.addLossListener (&leaving);
        controller = HidDouble::attach (L"12345");
        ASSERT_EQ (engine.connect().result, Result::connected);
        HidDouble::failNextRead (controller);
        ASSERT_TRUE (engine.waitForThreadToExit (hangTimeoutMs));

        engine.removeLossListener (&leaving);
        dispatchFor (100);

        EXPECT_EQ (leaving.calls, 0);
        EXPECT_EQ (listener.calls, 1);
    }
}

} // namespace padloom
