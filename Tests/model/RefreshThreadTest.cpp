#include <atomic>
#include <functional>

#include <gtest/gtest.h>

#include "MantaData.h"

// A device-button transposition refreshes the layout editor on the engine thread, which needs the
// message-thread lock for the repaint request. These tests stand in for that thread.
namespace
{
    // Generous bound for "did not hang"; nothing here measures speed.
    constexpr int hangTimeoutMs = 20000;

    class EngineLikeThread : public juce::Thread
    {
    public:
        explicit EngineLikeThread (std::function<void (juce::Thread&)> bodyToRun)
            : juce::Thread ("MyMantaThread"), body (std::move (bodyToRun)) {}

        ~EngineLikeThread() override    { stopThread (hangTimeoutMs); }

        void run() override
        {
            started = true;
            body (*this);
            finished = true;
        }

        std::atomic<bool> started { false };
        std::atomic<bool> finished { false };

    private:
        std::function<void (juce::Thread&)> body;
    };

    class RefreshThreadTest : public ::testing::Test
    {
    protected:
        juce::ScopedJuceInitialiser_GUI gui;   // this test's thread is the message thread
        MantaData data;
    };

    TEST_F (RefreshThreadTest, ReturnsWhenAskedToExitWhileWaitingForABusyMessageThread)
    {
        data.ledRefreshRequest = MantaData::noRefresh;
        EngineLikeThread engine ([this] (juce::Thread&) { data.transpose (1); });
        engine.startThread();

        // The message thread stays busy here and never dispatches the lock request.
        while (! engine.started)
            juce::Thread::sleep (1);

        juce::Thread::sleep (100);
        engine.signalThreadShouldExit();

        ASSERT_TRUE (engine.waitForThreadToExit (hangTimeoutMs));
        EXPECT_TRUE (engine.finished);
        EXPECT_EQ (data.isoEditor.isoNote[0], 31);
        EXPECT_EQ (data.ledRefreshRequest.load(), 50);
    }

    TEST_F (RefreshThreadTest, ReturnsAtOnceWhenAlreadyAskedToExit)
    {
        EngineLikeThread engine ([this] (juce::Thread& self)
        {
            self.signalThreadShouldExit();
            data.isoEditor.refresh();
        });
        engine.startThread();

        ASSERT_TRUE (engine.waitForThreadToExit (hangTimeoutMs));
        EXPECT_TRUE (engine.finished);
    }

    TEST_F (RefreshThreadTest, GetsTheLockWhenTheMessageThreadDispatches)
    {
        EngineLikeThread engine ([this] (juce::Thread&) { data.isoEditor.refresh(); });
        engine.startThread();

        for (int i = 0; i < hangTimeoutMs / 10 && ! engine.finished; ++i)
            juce::MessageManager::getInstance()->runDispatchLoopUntil (10);

        EXPECT_TRUE (engine.finished);
        EXPECT_FALSE (engine.threadShouldExit());
    }
}
