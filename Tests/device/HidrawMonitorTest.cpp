#include "device/HidrawMonitor.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

namespace padloom
{

// The monitor on this machine, which may have no udev daemon, no hidraw device and no right to
// open a netlink socket: whatever it lacks, the monitor opens or says why, and never blocks.
// The virtual controller's announcements are heard in the engine's HidrawControllerEvents tests.
namespace
{
    namespace fs = std::filesystem;
    using Source = HidrawMonitor::Source;

    TEST (HidrawMonitor, HearsTheUdevDaemonOnlyWhenOneRuns)
    {
        const auto control = fs::temp_directory_path() / ("padloom-udev-control-" + std::to_string (::getpid()));
        std::ofstream { control };

        EXPECT_EQ (HidrawMonitor::sourceForThisMachine (control.string()), Source::udevDaemon);
        fs::remove (control);
        EXPECT_EQ (HidrawMonitor::sourceForThisMachine (control.string()), Source::kernel);
    }

    TEST (HidrawMonitor, OpensOrSaysWhyAndNeverBlocks)
    {
        for (const auto source : { Source::kernel, Source::udevDaemon })
        {
            SCOPED_TRACE (source == Source::kernel ? "kernel" : "udev daemon");
            std::string error;
            const auto monitor = HidrawMonitor::open (source, error);

            if (monitor == nullptr)
            {
                EXPECT_FALSE (error.empty());
                continue;
            }

            ASSERT_GE (monitor->fd(), 0);
            EXPECT_NE (::fcntl (monitor->fd(), F_GETFL) & O_NONBLOCK, 0) << "a read must not wait for an event";
            EXPECT_TRUE (monitor->takeEvents().empty()) << "nothing was plugged in";
        }
    }
}

} // namespace padloom
