#include "CoreTestSupport.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>

using HidDouble::MantaReport;
using namespace std::chrono_literals;

namespace
{
    using HidDoubleTest = CoreTest;

    // The engine runs passes on its own thread while a test feeds the controller and waits for
    // what the device sends; the double is the only thing both threads touch.
    TEST_F (HidDoubleTest, FeedsAndRecordsPassesRunningOnAnotherThread)
    {
        HidDouble::attach (L"1");
        EventLog log;
        RecordingManta manta (log);
        manta.Connect (0);

        std::atomic<bool> stop { false };
        std::thread engine ([&]
        {
            for (int pad = 0; ! stop; pad = (pad + 1) % 48)
            {
                manta.SetPadLED (Manta::Yellow, pad);
                MantaUSB::HandleEvents();
                std::this_thread::yield();
            }
        });

        for (int reading = -127; reading <= 0; ++reading)
            HidDouble::queueInput (0, MantaReport().pad (0, reading));

        const bool consumed = HidDouble::waitForInputConsumed (0, 10s);
        const bool written = HidDouble::waitForWrittenReports (0, 20, 10s);
        stop = true;
        engine.join();

        EXPECT_TRUE (consumed);
        EXPECT_TRUE (written);
        EXPECT_EQ (std::count (log.begin(), log.end(), "Frame"), 128);
        EXPECT_EQ (log.back(), "Pad 0 0 0 152");
    }

    TEST_F (HidDoubleTest, WaitsGiveUpWhenNothingHappens)
    {
        HidDouble::attach (L"1");
        HidDouble::queueInput (0, MantaReport());

        EXPECT_FALSE (HidDouble::waitForInputConsumed (0, 10ms));
        EXPECT_FALSE (HidDouble::waitForWrittenReports (0, 1, 10ms));
    }
}
