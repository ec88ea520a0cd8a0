#include <algorithm>
#include <chrono>
#include <functional>
#include <random>
#include <vector>

#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#include "support/CaseName.h"
#include "connection/AutoConnector.h"
#include "support/StubControllerEvents.h"

namespace padloom
{

// The automatic connection against an engine that behaves as the real one does in time: it
// notices an unplugged controller a little later, reports the loss through the message loop, and
// its thread takes a while to end, during which a connect is refused as "still disconnecting".
// This test's thread is the message thread.
namespace
{
    using namespace std::chrono_literals;
    using Result = ConnectOutcome::Result;

    constexpr auto hangTimeout = 10s; // generous: "it happened", not "it was fast"

    class FakeEngine : public AutoConnector::Link
    {
    public:
        explicit FakeEngine (StubControllerEvents& eventsToAnnounce) : events (eventsToAnnounce) {}

        // Attach order, as hidapi opens the first match and does not go on when it is refused.
        void plugIn (int serial, bool readable = true)
        {
            controllers.push_back ({ nextId++, serial, readable });
            events.plugIn();
        }

        void unplug (int serial)
        {
            const auto gone = find (serial);
            if (state == State::connected && gone->id == connectedId)
                loseController();

            controllers.erase (gone);
            events.unplug();
        }

        void makeReadable (int serial) { find (serial)->readable = true; }

        // The controller stops answering while it stays plugged in.
        void stopAnswering() { loseController(); }

        // A Disconnect click: the thread is asked to end and ends a while later.
        void disconnect()
        {
            state = State::ending;
            later (threadEndMs, [this] { state = State::idle; });
        }

        ConnectOutcome connect() override
        {
            ++attempts;
            maxInFlight = std::max (maxInFlight, ++inFlight);
            connectsWhileConnected += state == State::connected ? 1 : 0;

            if (runsMessageLoopInConnect)
                juce::MessageManager::getInstance()->runDispatchLoopUntil (1);

            --inFlight;
            return open();
        }

        bool isConnected() override { return state == State::connected; }
        bool isIdle() const noexcept { return state == State::idle; }
        int connectedSerial() const { return isConnectedTo().serial; }

        // Runs the delayed steps still waiting, so that none outlives the test.
        void settle()
        {
            for (auto start = std::chrono::steady_clock::now(); pendingSteps > 0 && std::chrono::steady_clock::now() - start < hangTimeout;)
                juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
        }

        std::function<void()> onLost; // the engine's message-thread notification
        int noticeLossMs = 2;         // until the engine thread sees the failed read
        int reportLossMs = 0;         // from then until the message loop hears of it
        int threadEndMs = 20;         // from then until the thread has ended
        bool runsMessageLoopInConnect = false;

        int attempts = 0;
        int connections = 0;
        int inFlight = 0;
        int maxInFlight = 0;
        int connectsWhileConnected = 0;

    private:
        enum class State
        {
            idle,
            connected,
            ending
        };
        struct Controller
        {
            int id;
            int serial;
            bool readable;
        };

        ConnectOutcome open()
        {
            if (state == State::connected)
                return { Result::alreadyConnected, connectedSerial(), {} };

            if (state == State::ending)
                return { Result::stillDisconnecting, 0, {} };

            if (controllers.empty())
                return { Result::notFound, 0, "No Manta is attached." };

            const auto& first = controllers.front();
            if (! first.readable)
                return { Result::notFound, 0, "A Manta is attached at /dev/hidraw" + std::to_string (first.id) + ", but this user may not read and write it." };

            state = State::connected;
            connectedId = first.id;
            ++connections;
            return { Result::connected, first.serial, {} };
        }

        void loseController()
        {
            const int lostId = connectedId;
            later (noticeLossMs, [this, lostId] {
                if (state != State::connected || connectedId != lostId)
                    return;

                state = State::ending;
                later (reportLossMs, [this] { onLost(); });
                later (threadEndMs, [this] { state = State::idle; });
            });
        }

        void later (int ms, std::function<void()> step)
        {
            ++pendingSteps;
            juce::Timer::callAfterDelay (ms, [this, step] {
                --pendingSteps;
                step();
            });
        }

        std::vector<Controller>::iterator find (int serial)
        {
            return std::find_if (controllers.begin(), controllers.end(), [serial] (const Controller& c) { return c.serial == serial; });
        }

        const Controller& isConnectedTo() const
        {
            static const Controller none { -1, 0, false };
            const auto it = std::find_if (controllers.begin(), controllers.end(), [this] (const Controller& c) { return c.id == connectedId; });
            return it != controllers.end() ? *it : none;
        }

        StubControllerEvents& events;
        std::vector<Controller> controllers;
        State state = State::idle;
        int connectedId = -1;
        int nextId = 0;
        int pendingSteps = 0;
    };

    class AutoConnectorTest : public ::testing::Test
    {
    protected:
        AutoConnectorTest()
        {
            autoConnector.onStatus = [this] (const juce::String& status) { statuses.push_back (status); };
            autoConnector.onConnected = [this] (int serial) { announcedSerials.push_back (serial); };
            engine.onLost = [this] { autoConnector.controllerLost(); };
        }

        ~AutoConnectorTest() override { engine.settle(); }

        static void pumpFor (int ms) { juce::MessageManager::getInstance()->runDispatchLoopUntil (ms); }

        static bool pumpUntil (const std::function<bool()>& condition)
        {
            for (auto start = std::chrono::steady_clock::now(); ! condition();)
            {
                if (std::chrono::steady_clock::now() - start > hangTimeout)
                    return false;

                pumpFor (5);
            }

            return true;
        }

        // Connected at start, as with the controller plugged in before Padloom starts.
        void startWithController (int serial)
        {
            engine.plugIn (serial);
            ASSERT_EQ (autoConnector.start().result, Result::connected);
        }

        int statusCount (const juce::String& status) const { return (int) std::count (statuses.begin(), statuses.end(), status); }

        juce::ScopedJuceInitialiser_GUI gui;
        StubControllerEvents events;
        FakeEngine engine { events };
        AutoConnector autoConnector { engine, events };
        std::vector<juce::String> statuses;
        std::vector<int> announcedSerials;
    };

    const juce::String lostStatus = "The Manta was unexpectedly disconnected; waiting for it to come back";

    TEST_F (AutoConnectorTest, AControllerPluggedInAfterStartConnectsAtOnce)
    {
        EXPECT_EQ (autoConnector.start().result, Result::notFound);
        pumpFor (2 * AutoConnector::retryIntervalMs);
        EXPECT_EQ (engine.attempts, 1) << "nothing to retry while no controller is attached";
        EXPECT_TRUE (statuses.empty()) << "the owner shows the outcome of start";

        engine.plugIn (7);

        EXPECT_TRUE (engine.isConnected());
        EXPECT_EQ (announcedSerials, std::vector<int> { 7 });
        EXPECT_EQ (statuses, std::vector<juce::String> { "Connected automatically to serial 7" });
    }

    TEST_F (AutoConnectorTest, AConnectionAtStartIsLeftToTheOwnerToShow)
    {
        engine.plugIn (7);
        const auto outcome = autoConnector.start();

        EXPECT_EQ (outcome.result, Result::connected);
        EXPECT_EQ (outcome.serial, 7);
        EXPECT_TRUE (announcedSerials.empty());
        EXPECT_TRUE (statuses.empty());
    }

    TEST_F (AutoConnectorTest, UnplugAndReplugReconnectWithoutAClick)
    {
        startWithController (7);

        engine.unplug (7);
        ASSERT_TRUE (pumpUntil ([this] { return engine.isIdle() && ! statuses.empty(); }));
        EXPECT_EQ (statuses, std::vector<juce::String> { lostStatus });
        EXPECT_TRUE (autoConnector.isEnabled()) << "a lost controller leaves automatic connection on";

        engine.plugIn (7);
        ASSERT_TRUE (pumpUntil ([this] { return engine.isConnected(); }));
        EXPECT_EQ (engine.connections, 2);
        EXPECT_EQ (announcedSerials, std::vector<int> { 7 });
        EXPECT_EQ (statuses.back(), "Connected automatically to serial 7");
    }

    TEST_F (AutoConnectorTest, ADisconnectClickHoldsAcrossReplugsUntilAConnectClick)
    {
        startWithController (7);
        autoConnector.manualDisconnectClicked();
        engine.disconnect();
        ASSERT_TRUE (pumpUntil ([this] { return engine.isIdle(); }));

        for (int replug = 0; replug < 2; ++replug)
        {
            engine.unplug (7);
            engine.plugIn (7);
            pumpFor (2 * AutoConnector::retryIntervalMs);
        }

        EXPECT_FALSE (engine.isConnected());
        EXPECT_EQ (engine.attempts, 1);
        EXPECT_FALSE (autoConnector.isEnabled());

        // The Connect click connects by itself and turns automatic connection on again.
        EXPECT_EQ (engine.connect().result, Result::connected);
        autoConnector.manualConnectClicked();

        engine.unplug (7);
        ASSERT_TRUE (pumpUntil ([this] { return engine.isIdle(); }));
        engine.plugIn (7);
        ASSERT_TRUE (pumpUntil ([this] { return engine.isConnected(); }));
        EXPECT_EQ (announcedSerials, std::vector<int> { 7 });
    }

    // The kernel announces a node before udev has set its rights; a node another program holds
    // opens once it lets go.
    TEST_F (AutoConnectorTest, ANodeThatCannotBeOpenedYetIsRetriedUntilItOpens)
    {
        autoConnector.start();
        engine.plugIn (7, false);
        EXPECT_FALSE (engine.isConnected());

        ASSERT_TRUE (pumpUntil ([this] { return engine.attempts >= 4; }));
        engine.makeReadable (7);
        ASSERT_TRUE (pumpUntil ([this] { return engine.isConnected(); }));

        EXPECT_EQ (announcedSerials, std::vector<int> { 7 });
        EXPECT_EQ (statuses, std::vector<juce::String> { "Connected automatically to serial 7" });
    }

    TEST_F (AutoConnectorTest, ANodeThatStaysUnreadableIsReportedOnceThenTriedAgainWhenItChanges)
    {
        const juce::String failure = "Could not connect automatically: A Manta is attached at /dev/hidraw0, "
                                     "but this user may not read and write it.";
        autoConnector.start();
        engine.plugIn (7, false);

        ASSERT_TRUE (pumpUntil ([&] { return statusCount (failure) > 0; }));
        EXPECT_EQ (engine.attempts, 2 + AutoConnector::retryCount) << "start, the arrival, then the retries";
        pumpFor (3 * AutoConnector::retryIntervalMs);
        EXPECT_EQ (engine.attempts, 2 + AutoConnector::retryCount) << "no timer runs once it gave up";
        EXPECT_EQ (statusCount (failure), 1);

        // A rule granted access, and udev announced the change.
        engine.makeReadable (7);
        events.nodeChanged();
        EXPECT_TRUE (engine.isConnected());
        EXPECT_EQ (statuses.back(), "Connected automatically to serial 7");
    }

    // What ends the retries at once, without a failure on the status line. A click that connected
    // ends them too: no connect is tried while connected.
    struct RetryEnd
    {
        const char* name;
        void (*happen) (FakeEngine&, AutoConnector&);
    };

    class AutoConnectorRetryEndTest : public AutoConnectorTest, public ::testing::WithParamInterface<RetryEnd>
    {
    };

    TEST_P (AutoConnectorRetryEndTest, EndsTheRetriesQuietly)
    {
        autoConnector.start();
        engine.plugIn (7, false);
        ASSERT_TRUE (pumpUntil ([this] { return engine.attempts >= 3; }));

        GetParam().happen (engine, autoConnector);
        const int attemptsThen = engine.attempts;
        pumpFor (3 * AutoConnector::retryIntervalMs);

        EXPECT_EQ (engine.attempts, attemptsThen);
        EXPECT_TRUE (statuses.empty());
    }

    INSTANTIATE_TEST_SUITE_P (Causes, AutoConnectorRetryEndTest,
                              ::testing::Values (RetryEnd { "Unplugged", [] (FakeEngine& e, AutoConnector&) { e.unplug (7); } },
                                                 RetryEnd { "DisconnectClicked", [] (FakeEngine&, AutoConnector& a) { a.manualDisconnectClicked(); } },
                                                 RetryEnd { "ConnectClicked",
                                                            [] (FakeEngine& e, AutoConnector& a) {
                                                                e.makeReadable (7);
                                                                e.connect();
                                                                a.manualConnectClicked();
                                                            } }),
                              CaseName());

    // Unplugged and plugged in again before the engine noticed: the arrival finds the engine still
    // connected, and is served when the loss is reported.
    TEST_F (AutoConnectorTest, AControllerBackBeforeTheEngineNoticedConnectsWhenTheLossIsReported)
    {
        engine.noticeLossMs = 100;
        startWithController (7);

        engine.unplug (7);
        engine.plugIn (7);
        EXPECT_EQ (engine.attempts, 1) << "no connect while the engine is connected";

        ASSERT_TRUE (pumpUntil ([this] { return engine.connections == 2 && engine.isConnected(); }));
        EXPECT_EQ (engine.connectsWhileConnected, 0);
        EXPECT_EQ (statuses, (std::vector<juce::String> { lostStatus, "Connected automatically to serial 7" }));
    }

    // A controller that fails without being unplugged would fail again: it waits for the player
    // to plug it in again, or for a click.
    TEST_F (AutoConnectorTest, AControllerThatStopsAnsweringIsNotReconnectedUntilItComesAgain)
    {
        startWithController (7);

        engine.stopAnswering();
        ASSERT_TRUE (pumpUntil ([this] { return engine.isIdle() && ! statuses.empty(); }));
        pumpFor (3 * AutoConnector::retryIntervalMs);
        EXPECT_EQ (engine.attempts, 1);
        EXPECT_EQ (statuses, std::vector<juce::String> { lostStatus });

        engine.unplug (7);
        engine.plugIn (7);
        EXPECT_TRUE (engine.isConnected());
    }

    // The arrival met the ending engine thread, the retry connected, and only then did the
    // loss reach the message thread: it is old news.
    TEST_F (AutoConnectorTest, ALossReportedAfterTheControllerIsBackChangesNothing)
    {
        engine.noticeLossMs = 0;
        engine.reportLossMs = 300;
        startWithController (7);

        engine.unplug (7);
        ASSERT_TRUE (pumpUntil ([this] { return ! engine.isConnected(); }));
        engine.plugIn (7);
        ASSERT_TRUE (pumpUntil ([this] { return engine.isConnected(); }));
        engine.settle();

        EXPECT_TRUE (engine.isConnected());
        EXPECT_EQ (engine.connections, 2);
        EXPECT_EQ (statuses, std::vector<juce::String> { "Connected automatically to serial 7" });
    }

    // Flapping as fast as a bad cable can, with the engine noticing each loss after its own delay
    // and a connect that runs the message loop while it waits: never two attempts at once, never
    // a connect while connected, and connected to the controller that stayed in the end.
    TEST_F (AutoConnectorTest, TwoHundredFastFlapsEndConnectedWithOneAttemptAtATime)
    {
        constexpr int flaps = 200;
        std::mt19937 random (2424);
        std::uniform_int_distribution<int> pauseMs (0, 3), noticeMs (0, 6), burstFlaps (1, 3);

        engine.runsMessageLoopInConnect = true;
        startWithController (1);

        // Each change is announced through the message loop, as the kernel's are, a few at a time,
        // so that some arrive while a connect runs the loop.
        for (int flap = 0; flap < flaps;)
        {
            for (int burst = burstFlaps (random); burst > 0 && flap < flaps; --burst, ++flap)
            {
                juce::MessageManager::callAsync ([this, flap] { engine.unplug (flap + 1); });
                juce::MessageManager::callAsync ([this, flap] { engine.plugIn (flap + 2); });
            }

            engine.noticeLossMs = noticeMs (random);
            pumpFor (pauseMs (random));
        }

        ASSERT_TRUE (pumpUntil ([this] { return engine.isConnected(); }));
        engine.settle();
        pumpFor (2 * AutoConnector::retryIntervalMs);

        EXPECT_TRUE (engine.isConnected());
        EXPECT_EQ (engine.connectedSerial(), flaps + 1);
        EXPECT_EQ (engine.maxInFlight, 1);
        EXPECT_EQ (engine.connectsWhileConnected, 0);
    }
}

} // namespace padloom
