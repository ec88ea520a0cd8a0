#include <atomic>
#include <chrono>
#include <functional>
#include <string>
#include <thread>

#include "support/CapturedStdout.h"
#include "ui/panel/PanelTestSupport.h"
#include "reliability/ReliabilitySupport.h"

namespace padloom
{

// Closing the window under load. Were the engine thread killed after the 200 ms the close gives
// it, the controller would be left half written and its handle open. So each situation is
// repeated many times, the close landing at a different moment of the load each time, and every
// run must end with the thread's own exit steps, once: the device opened once and closed by them,
// the LEDs dark (a lost controller's run may have ended so before the close).
namespace
{
    using namespace std::chrono_literals;
    using namespace Reliability;

    constexpr int repetitionsPerSituation = 100;

    struct Situation
    {
        const char* what;
        // Loads the controller until stop is set, counting the reports it queues; called on a
        // thread of its own.
        void (*load) (HidDouble::Controller, int repetition, const std::atomic<bool>& stop, std::atomic<int>& queued);
        bool deviceStaysAttached; // only then can the exit steps write the dark LED frame
    };

    // Keeps at most a few hundred reports waiting, so the flood never runs dry nor eats memory.
    void keepFed (HidDouble::Controller c, const std::atomic<bool>& stop, std::atomic<int>& queued, const std::function<HidDouble::MantaReport (int)>& next)
    {
        while (! stop)
        {
            if (HidDouble::pendingInputCount (c) > 200)
            {
                std::this_thread::yield();
            }
            else
            {
                HidDouble::queueInput (c, next (queued));
                ++queued;
            }
        }
    }

    const Situation situations[] = {
        { "a flood of pad reports",
          [] (HidDouble::Controller c, int, const std::atomic<bool>& stop, std::atomic<int>& queued) {
              keepFed (c, stop, queued, [] (int n) {
                  HidDouble::MantaReport report;
                  for (int pad = n % 5; pad < 48; pad += 5)
                      report.pad (pad, n % 3 == 2 ? HidDouble::MantaReport::untouched : (n * 13 + pad) % 128);
                  return report.slider (n % 2, (n * 97) % 4096);
              });
          },
          true },
        { "the controller being lost",
          [] (HidDouble::Controller c, int repetition, const std::atomic<bool>& stop, std::atomic<int>& queued) {
              for (; queued < 20; ++queued)
                  HidDouble::queueInput (c, HidDouble::MantaReport().pad (queued % 48, 80));

              std::this_thread::sleep_for (std::chrono::microseconds (300 * (repetition % 7)));
              HidDouble::detach (c);

              while (! stop)
                  std::this_thread::yield();
          },
          false },
        { "device buttons transposing",
          [] (HidDouble::Controller c, int, const std::atomic<bool>& stop, std::atomic<int>& queued) {
              keepFed (c, stop, queued, [] (int n) { return n % 2 == 0 ? HidDouble::MantaReport().button ((n / 2) % 4, 100) : HidDouble::MantaReport(); });
          },
          true },
    };

    class ShutdownUnderLoadTest : public PanelFixture
    {
    };

    TEST_F (ShutdownUnderLoadTest, TheEngineEndsByItselfWhenThePanelIsDestroyedUnderLoad)
    {
        for (const auto& situation : situations)
        {
            int failures = 0;

            for (int repetition = 0; repetition < repetitionsPerSituation && failures < 5; ++repetition)
            {
                SCOPED_TRACE (std::string (situation.what) + ", repetition " + std::to_string (repetition));
                build (Bus::withController);
                model().pollInterval = 1;
                ASSERT_TRUE (engine().isThreadRunning());
                ASSERT_TRUE (HidDouble::waitForWrittenReports (controller, 1, 5s));

                // From here on: a lost controller ends the run by itself, before the close.
                CapturedStdout::start();
                std::atomic<bool> stop { false };
                std::atomic<int> queued { 0 };
                std::thread loader (situation.load, controller, repetition, std::cref (stop), std::ref (queued));

                // The engine is at work on the load (a transposition makes it wait for the message
                // thread at once); the close lands somewhere in the next few milliseconds.
                const auto deadline = std::chrono::steady_clock::now() + 5s;
                const auto loadReached = [&] {
                    const int sent = queued; // read first: the queue then holds at least these, less what was read
                    return ! situation.deviceStaysAttached || (sent > 0 && (int) HidDouble::pendingInputCount (controller) < sent);
                };

                // The message thread keeps dispatching while it waits, as the application's does:
                // a transposition's editor refresh needs it before the engine reads on. A true
                // answer is kept: asked again, a burst of the loader between its two reads can
                // make it false though the engine has read.
                bool reached = loadReached();

                while (! reached && std::chrono::steady_clock::now() < deadline)
                {
                    juce::MessageManager::getInstance()->runDispatchLoopUntil (1);
                    reached = loadReached();
                }

                EXPECT_TRUE (reached);

                std::this_thread::sleep_for (std::chrono::microseconds (500 * (repetition % 9)));

                close();
                const auto printed = CapturedStdout::take();

                stop = true;
                loader.join();

                const auto written = HidDouble::writtenReports (controller);
                const bool ledsDark = ! situation.deviceStaysAttached || (! written.empty() && HidDouble::allLedsDark (written.back()));
                // The close returned, so the run has ended; it was the only one, and it closed what
                // it opened. (Counting its printed lines would not do: under a flood of events the log
                // drops lines rather than hold the engine up.)
                const bool ok = HidDouble::openCount() == 1 && HidDouble::openHandleCount() == 0 && HidDouble::closedHandleUseCount() == 0 && ledsDark;

                EXPECT_EQ (HidDouble::openCount(), 1) << printed;
                EXPECT_EQ (HidDouble::openHandleCount(), 0);
                EXPECT_EQ (HidDouble::closedHandleUseCount(), 0);
                EXPECT_TRUE (ledsDark);
                failures += ok ? 0 : 1;
            }
        }
    }
}

} // namespace padloom
