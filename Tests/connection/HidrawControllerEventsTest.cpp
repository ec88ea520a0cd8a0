#include <unistd.h>

#include <chrono>
#include <functional>
#include <memory>

#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#include "device/MantaAccess.h"
#include "connection/HidrawControllerEvents.h"
#include "UhidController.h"

namespace padloom
{

// The kernel's announcements, heard through JUCE's message loop. With /dev/uhid (the end-to-end
// guest has it: run-in-vm.sh can run this program) the virtual controller comes and goes for real;
// elsewhere only opening and closing is checked. This test's thread is the message thread.
namespace
{
    using namespace std::chrono_literals;

    class CountingListener : public ControllerEvents::Listener
    {
    public:
        void controllerArrived() override { ++arrivals; }
        void controllerRemoved() override { ++removals; }

        int arrivals = 0;
        int removals = 0;
    };

    bool pumpUntil (const std::function<bool()>& condition)
    {
        for (auto start = std::chrono::steady_clock::now(); ! condition();)
        {
            if (std::chrono::steady_clock::now() - start > 10s)
                return false;

            juce::MessageManager::getInstance()->runDispatchLoopUntil (10);
        }

        return true;
    }

    std::unique_ptr<UhidController> plugInVirtualController (const std::string& serial)
    {
        auto ignoreOutput = [] (const uint8_t*, size_t) {};
        auto ignoreLog = [] (const std::string&) {};
        return std::make_unique<UhidController> (serial, ignoreOutput, ignoreLog);
    }

    class HidrawControllerEventsTest : public ::testing::Test
    {
    protected:
        juce::ScopedJuceInitialiser_GUI gui;
        CountingListener listener;
    };

    // Each object registers its socket with the loop and takes it out again as it goes.
    TEST_F (HidrawControllerEventsTest, OpensAndClosesOnThisMachine)
    {
        for (int round = 0; round < 3; ++round)
        {
            HidrawControllerEvents events;
            events.setListener (&listener);
            juce::MessageManager::getInstance()->runDispatchLoopUntil (20);

            EXPECT_EQ (listener.arrivals + listener.removals, 0) << "nothing was plugged in";
        }
    }

    TEST_F (HidrawControllerEventsTest, HearsTheVirtualControllerComeAndGo)
    {
        if (::access ("/dev/uhid", R_OK | W_OK) != 0)
            GTEST_SKIP() << "needs read and write access to /dev/uhid";

        auto before = plugInVirtualController ("4711");
        ASSERT_TRUE (pumpUntil ([] { return ! attachedMantaNodes().empty(); })) << "the kernel adds the node a little later";

        HidrawControllerEvents events;
        ASSERT_TRUE (events.isWatching());
        events.setListener (&listener);

        // One that was there before is recognised as it goes.
        before.reset();
        ASSERT_TRUE (pumpUntil ([&] { return listener.removals == 1; }));
        EXPECT_EQ (listener.arrivals, 0);
        EXPECT_FALSE (events.controllerPresent());

        auto after = plugInVirtualController ("4712");
        ASSERT_TRUE (pumpUntil ([&] { return listener.arrivals == 1; }));
        EXPECT_TRUE (events.controllerPresent());

        after.reset();
        ASSERT_TRUE (pumpUntil ([&] { return listener.removals == 2; }));
        EXPECT_EQ (listener.arrivals, 1);
        EXPECT_FALSE (events.controllerPresent());
    }
}

} // namespace padloom
