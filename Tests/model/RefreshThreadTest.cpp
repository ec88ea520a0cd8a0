#include <atomic>
#include <functional>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "model/Settings.h"

namespace padloom
{

// A device-button transposition resolves a layout on the engine thread while the message thread
// may resolve it too. These tests stand in for the engine thread.
namespace
{
    // Generous bound for "did not hang"; nothing here measures speed.
    constexpr int hangTimeoutMs = 20000;

    class EngineLikeThread : public juce::Thread
    {
    public:
        explicit EngineLikeThread (std::function<void()> bodyToRun) : juce::Thread ("PadloomEngine"), body (std::move (bodyToRun)) {}

        ~EngineLikeThread() override { stopThread (hangTimeoutMs); }

        void run() override
        {
            body();
            finished = true;
        }

        std::atomic<bool> finished { false };

    private:
        std::function<void()> body;
    };

    // A layout whose resolution on another thread stops once, as it begins to read the notes,
    // until the test lets it go on: the test thread's change lands inside it.
    class PausingLayout : public NoteLayout
    {
    public:
        PadTable& noteTable() noexcept override
        {
            if (std::this_thread::get_id() != testThread && pauseOnce.exchange (false))
            {
                paused.signal();
                goOn.wait (hangTimeoutMs);
            }

            return notes;
        }

        PadTable notes; // all 0: pitch class C, red by default
        const std::thread::id testThread = std::this_thread::get_id();
        std::atomic<bool> pauseOnce { true };
        juce::WaitableEvent paused, goOn;
    };

    // Records on which thread the layout's change messages arrive.
    struct ChangeRecorder : public juce::ChangeListener
    {
        void changeListenerCallback (juce::ChangeBroadcaster*) override { calls.push_back (std::this_thread::get_id()); }

        std::vector<std::thread::id> calls;
    };

    // The message thread is this test's, busy in the test and never dispatching: the engine's
    // transposition must neither wait for it nor need to be told to give up. The editor hears of
    // it on the message thread, once that dispatches.
    TEST (RefreshThreadTest, AnEngineThreadTranspositionNeverWaitsForTheMessageThread)
    {
        juce::MessageManager::getInstance();
        {
            Settings data;
            ChangeRecorder editor;
            data.isoLayout.addChangeListener (&editor);
            data.ledRefreshRequest = Settings::noRefresh;
            EngineLikeThread engine ([&data] { data.transpose (1); });
            engine.startThread();

            ASSERT_TRUE (engine.waitForThreadToExit (hangTimeoutMs));
            EXPECT_TRUE (engine.finished);
            EXPECT_FALSE (engine.threadShouldExit());
            EXPECT_EQ (data.isoLayout.isoNote[0], 31);
            EXPECT_EQ (data.ledRefreshRequest.load(), Settings::refreshAllPads);
            EXPECT_TRUE (editor.calls.empty());

            juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
            EXPECT_EQ (editor.calls, std::vector<std::thread::id> { std::this_thread::get_id() });
            data.isoLayout.removeChangeListener (&editor);
        }
        juce::MessageManager::deleteInstance();
    }

    // A device button's refresh on the engine thread and the user's change on the message thread
    // overlap: what is resolved last must follow the change, on screen and on the device.
    TEST (RefreshThreadTest, TheLastChangeWinsWhenTwoThreadsResolveAtOnce)
    {
        Settings data;
        PausingLayout layout;
        layout.postToEngine = [&data] (int request) { data.postLedRefresh (request); };
        layout.padLeds.fill (1);
        ASSERT_EQ (layout.settingMode.load(), LedSettingMode::byPitchClass);
        data.ledRefreshRequest = Settings::noRefresh;

        EngineLikeThread engine ([&layout] { layout.refresh(); });
        engine.startThread();
        ASSERT_TRUE (layout.paused.wait (hangTimeoutMs));

        // The user switches to LEDs by pad while the engine thread is half-way through by pitch class.
        layout.setSettingMode (LedSettingMode::byPad);
        layout.goOn.signal();

        ASSERT_TRUE (engine.waitForThreadToExit (hangTimeoutMs));

        for (int pad = 0; pad < NoteLayout::numPads; ++pad)
            EXPECT_EQ (layout.resolvedLeds[pad], 1) << "pad " << pad;

        EXPECT_EQ (data.ledRefreshRequest.load(), Settings::refreshAllPads);
    }
}

} // namespace padloom
