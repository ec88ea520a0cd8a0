#include "CoreTestSupport.h"

#include <hidapi/hidapi.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>

namespace padloom
{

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
        manta.connect (0);

        std::atomic<bool> stop { false };
        std::thread engine ([&] {
            for (int pad = 0; ! stop; pad = (pad + 1) % 48)
            {
                manta.setPadLED (Manta::Yellow, pad);
                MantaUSB::handleEvents();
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

    // hidapi corrupts a handle that two threads are inside at once; the stand-in ends the process
    // at the second entry, so a test that lets it happen cannot pass.
    // The statement runs in a forked child (the "fast" style): the cross build's tests start
    // through an emulator that a re-executed child would not go through.
    TEST (HidDoubleDeathTest, TwoThreadsInsideHidapiForOneHandleEndTheProcess)
    {
        // Made here, so that the listing of controllers is this process's and goes with it.
        HidDouble::reset();
        EXPECT_DEATH (
            {
                HidDouble::reset();
                HidDouble::attach (L"1");
                hid_device* device = hid_open_path (HidDouble::nodeOf (0).c_str());
                std::thread reader ([device] {
                    unsigned char report[64];
                    hid_read_timeout (device, report, sizeof (report), 5000);
                });
                std::this_thread::sleep_for (200ms);
                const unsigned char frame[17] = {};
                hid_write (device, frame, sizeof (frame));
                reader.join();
            },
            "hid_write entered while another thread is inside hidapi for the same handle");
    }
}

} // namespace padloom
