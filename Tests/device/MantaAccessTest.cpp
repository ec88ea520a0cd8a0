#include "device/MantaAccess.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <vector>

namespace padloom
{

namespace
{
    namespace fs = std::filesystem;

    // A scratch copy of the sysfs files that the diagnosis reads.
    class FakeSysfs
    {
    public:
        FakeSysfs() : root (fs::temp_directory_path() / ("padloom-sysfs-" + std::to_string (::getpid())))
        {
            fs::remove_all (root);
            fs::create_directories (root / "class");
        }

        ~FakeSysfs() { fs::remove_all (root); }

        // With a serial number, the record ends with it, as the kernel writes it.
        void addHidraw (const std::string& name, const std::string& hidId, const char* serial = nullptr)
        {
            fs::create_directories (root / "class" / name / "device");
            std::ofstream uevent (root / "class" / name / "device" / "uevent");
            uevent << "DRIVER=hid-generic\nHID_ID=" << hidId << "\nHID_NAME=Some device\n";
            if (serial != nullptr)
                uevent << "HID_UNIQ=" << serial << "\n";
        }

        std::string describe (const std::set<std::string>& writableNodes) const
        {
            return describeMissingManta ((root / "class").string(), "/dev", [&] (const std::string& node) { return writableNodes.count (node) > 0; });
        }

        const fs::path root;
    };

    TEST (MantaAccess, NamesTheLikelyCauseOfAMissingController)
    {
        struct Case
        {
            const char* name;
            bool withManta;
            std::set<std::string> writable;
            const char* expectedStart;
        };
        const Case cases[] = {
            { "nothing attached", false, {}, "No Manta is attached" },
            { "attached but not writable", true, {}, "A Manta is attached at /dev/hidraw3, but this user may not read and write it" },
            { "attached and writable", true, { "/dev/hidraw3" }, "A Manta is attached at /dev/hidraw3 but could not be opened" },
        };

        for (const auto& c : cases)
        {
            SCOPED_TRACE (c.name);
            FakeSysfs sysfs;
            sysfs.addHidraw ("hidraw0", "0003:0000046D:0000C52B"); // a keyboard receiver
            sysfs.addHidraw ("hidraw1", "0005:00002424:00002424"); // right ids, but on Bluetooth
            if (c.withManta)
                sysfs.addHidraw ("hidraw3", "0003:00002424:00002424");

            EXPECT_EQ (sysfs.describe (c.writable).rfind (c.expectedStart, 0), 0u) << sysfs.describe (c.writable);
        }
    }

    // The hidraw monitor marks its events with the same matching, so the two never disagree.
    TEST (MantaAccess, ListsTheNodesOfTheAttachedControllersInOrder)
    {
        FakeSysfs sysfs;
        sysfs.addHidraw ("hidraw0", "0003:0000046D:0000C52B"); // a keyboard receiver
        sysfs.addHidraw ("hidraw1", "0005:00002424:00002424"); // right ids, but on Bluetooth
        sysfs.addHidraw ("hidraw3", "0003:00002424:00002424");
        sysfs.addHidraw ("hidraw10", "0003:00002424:00002424");

        EXPECT_EQ (attachedMantaNodes ((sysfs.root / "class").string(), "/dev"), (std::vector<std::string> { "/dev/hidraw10", "/dev/hidraw3" }));
        EXPECT_TRUE (isMantaHidraw ((sysfs.root / "class" / "hidraw3").string()));
        EXPECT_FALSE (isMantaHidraw ((sysfs.root / "class" / "hidraw1").string()));
        EXPECT_FALSE (isMantaHidraw ((sysfs.root / "class" / "hidraw7").string())) << "gone, as at its removal";
    }

    // What connect opens: a controller is known with its serial number or not at all.
    TEST (MantaAccess, ListsEachControllerWithItsSerialNumberUnlessItsRecordIsGone)
    {
        FakeSysfs sysfs;
        sysfs.addHidraw ("hidraw0", "0003:0000046D:0000C52B", "ABC"); // a keyboard receiver
        sysfs.addHidraw ("hidraw2", "0003:00002424:00002424", "4711");
        sysfs.addHidraw ("hidraw3", "0003:00002424:00002424", "");            // a controller without one
        sysfs.addHidraw ("hidraw4", "0003:00002424:00002424");                // its record cut short
        fs::create_directories (sysfs.root / "class" / "hidraw5" / "device"); // listed, record gone

        const auto mantas = attachedMantas ((sysfs.root / "class").string(), "/dev");

        ASSERT_EQ (mantas.size(), 2u);
        EXPECT_EQ (mantas[0].node, "/dev/hidraw2");
        EXPECT_EQ (mantas[0].serial, "4711");
        EXPECT_EQ (mantas[1].node, "/dev/hidraw3");
        EXPECT_EQ (mantas[1].serial, "");
    }

    TEST (MantaAccess, AMissingSysfsFolderMeansNoController)
    {
        EXPECT_EQ (describeMissingManta ("/nonexistent/padloom/hidraw").rfind ("No Manta is attached", 0), 0u);
        EXPECT_TRUE (attachedMantaNodes ("/nonexistent/padloom/hidraw").empty());
        EXPECT_TRUE (attachedMantas ("/nonexistent/padloom/hidraw").empty());
    }
}

} // namespace padloom
