#include <atomic>
#include <functional>

#include <gtest/gtest.h>

#include "model/MantaData.h"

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

    // A layout whose resolution on another thread stops once, as it begins to read the notes,
    // until the test lets it go on: the message thread's change lands inside it.
    class PausingLayout : public LayoutEditor
    {
    public:
        PausingLayout() : LayoutEditor ({ juce::Colours::yellow, juce::Colours::red, juce::Colours::white }, "LEDs by Midi Note") {}

        PadTable& noteTable() noexcept override
        {
            if (! juce::MessageManager::getInstance()->isThisTheMessageThread() && pauseOnce.exchange (false))
            {
                paused.signal();
                goOn.wait (hangTimeoutMs);
            }

            return notes;
        }

        PadTable notes;   // all 0: pitch class C, red by default
        std::atomic<bool> pauseOnce { true };
        juce::WaitableEvent paused, goOn;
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

    // A device button's refresh on the engine thread and the user's change on the message thread
    // overlap: what is resolved last must follow the change, on screen and on the device.
    TEST_F (RefreshThreadTest, TheLastChangeWinsWhenTwoThreadsResolveAtOnce)
    {
        PausingLayout layout;
        layout.mantaData = &data;
        layout.padLedArray.fill (1);
        ASSERT_EQ (layout.settingMode.load(), LayoutEditor::byPitchClass);
        data.ledRefreshRequest = MantaData::noRefresh;

        EngineLikeThread engine ([&layout] (juce::Thread&) { layout.refresh(); });
        engine.startThread();
        ASSERT_TRUE (layout.paused.wait (hangTimeoutMs));

        // The user switches to LEDs by pad while the engine thread is half-way through by pitch class.
        layout.settingModeBox.setSelectedId (LayoutEditor::byPad, juce::sendNotificationSync);
        layout.goOn.signal();

        for (int i = 0; i < hangTimeoutMs / 10 && ! engine.finished; ++i)
            juce::MessageManager::getInstance()->runDispatchLoopUntil (10);

        ASSERT_TRUE (engine.finished);

        for (int pad = 0; pad < LayoutEditor::numPads; ++pad)
            EXPECT_EQ (layout.resolvedLedArray[pad], 1) << "pad " << pad;

        EXPECT_EQ (data.ledRefreshRequest.load(), MantaData::refreshAllPads);
    }
}
