/*
 * Checks how MantaUSB finds, opens, reads, writes and closes controllers, with HidDouble playing
 * the attached hardware so that a test decides what is present and what fails. Probe opens up the
 * frame output, the transmit queue and the device registry; a typical test attaches controllers,
 * connects, queues frames or input, runs MantaUSB::handleEvents and compares what arrived. Queue
 * and registry are static, so one pass serves all devices, and a device's lifetime is part of what
 * is tested. HidDouble numbers controllers from 0 in attach order, while connect asks for a serial
 * number.
 */
#include "CoreTestSupport.h"
#include "support/CaseName.h"

#include "device/MantaExceptions.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <limits>
#include <memory>
#include <thread>

namespace padloom
{

using HidDouble::Report;
using ::testing::ElementsAre;
using ::testing::MatchesRegex;

namespace
{
    using CaseNames::operator<<;

    using OutputFrame = std::array<uint8_t, 16>;

    // One repeated byte lets a single number stand for a whole frame in the expectations:
    // filledFrame (0xA) must reach the controller as reportOf (0xA).
    OutputFrame filledFrame (uint8_t fill)
    {
        OutputFrame frame;
        frame.fill (fill);
        return frame;
    }

    // The output report that carries a frame filled with fill.
    Report reportOf (uint8_t fill)
    {
        // hidapi expects the report number in the first byte, 0 for a device that does not number
        // its reports, so 16 frame bytes make a report of 17.
        Report report (17, fill);
        report[0] = 0;
        return report;
    }

    // A bare transport that keeps the reports it receives and the lines it prints.
    class Probe : public MantaUSB
    {
    public:
        // Copies the bytes so that they can be compared after the pass. Going from int8_t to
        // unsigned char keeps the bit pattern: -1 is stored as 255.
        void frameReceived (int8_t* frame) override { frames.emplace_back (frame, frame + HidDouble::MantaReport::size); }

        // Each call adds exactly one entry, which is why tests can count the diagnostics. A
        // message longer than 255 characters is cut by vsnprintf, which still ends it with a zero.
        void debugPrint (const char* format, ...) override
        {
            char line[256];
            va_list arguments;
            va_start (arguments, format);
            std::vsnprintf (line, sizeof (line), format, arguments);
            va_end (arguments);
            diagnostics.push_back (line);
        }

        // The frame is a copy that is gone when this returns, so a transfer written in a later
        // pass also shows that writeFrame kept the bytes and not the pointer.
        void queue (OutputFrame frame, bool forced) { writeFrame (frame.data(), forced); }

        static const std::list<MantaUSB*>& registry() { return mantaList; }
        // Counts the transfers of all devices together, not those of one device.
        static size_t queuedTransferCount() { return txQueue.size(); }

        std::vector<Report> frames;
        std::vector<std::string> diagnostics;
    };

    using TransportTest = CoreTest;

    // Two devices, each connected to its own controller: serial numbers 1 and 2.
    class TwoDeviceTest : public CoreTest
    {
    protected:
        void SetUp() override
        {
            CoreTest::SetUp();
            // Attach order fixes the pairing used in the tests below: first has serial number 1
            // and controller 0, second has serial number 2 and controller 1.
            HidDouble::attach (L"1");
            HidDouble::attach (L"2");
            first.connect (1);
            second.connect (2);
        }

        // Construction order is registry order, so first is read before second in each pass. The
        // read failure tests depend on this.
        Probe first, second;
    };

    //==============================================================================================
    struct ConnectCase
    {
        const char* name;
        // In attach order, so the position in this list is the controller number that refusing and
        // opened refer to.
        std::vector<std::wstring> attached;
        int refusing; // controller that refuses to be opened, or -1
        int requested;
        int opened; // controller that must end up open, or -1: not found
        // Not looked at when opened is -1: the test then expects 0 whatever stands here.
        int serialNumber;
    };

    // A request of 0 takes the first controller listed; any other number is compared as text, so
    // 123 matches "123" but not "0123". Reading the serial number back is more lenient: " 42b"
    // skips the space, stops at the b and gives 42. 4294967297 is 2^32 + 1, which would read as 1
    // if it were cut to 32 bits.
    const ConnectCase connectCases[] = {
        { "ZeroOpensFirstEnumerated", { L"5", L"7" }, -1, 0, 0, 5 },
        { "NumberOpensItsDecimalString", { L"5", L"123" }, -1, 123, 1, 123 },
        { "LeadingZeroDoesNotMatch", { L"0123", L"123" }, -1, 123, 1, 123 },
        { "OnlyLeadingZeroAttached", { L"0123" }, -1, 123, -1, 0 },
        { "NoneAttached", {}, -1, 0, -1, 0 },
        { "FirstMatchRefusesOpen", { L"5", L"7" }, 0, 0, -1, 0 },
        { "RefusedOtherDoesNotHideNumber", { L"5", L"7" }, 0, 7, 1, 7 },
        { "SerialWithoutDigitsReadsZero", { L"Manta" }, -1, 0, 0, 0 },
        { "SerialReadsUpToFirstNonDigit", { L" 42b" }, -1, 0, 0, 42 },
        // Beyond int, on 32-bit and 64-bit machines alike: the nearest limit, never a wrapped value.
        { "SerialAboveIntReadsIntMax", { L"4294967297" }, -1, 0, 0, std::numeric_limits<int>::max() },
        { "SerialBelowIntReadsIntMin", { L"-4294967297" }, -1, 0, 0, std::numeric_limits<int>::min() },
    };

    class ConnectTest : public CoreTest, public ::testing::WithParamInterface<ConnectCase>
    {
    };

    TEST_P (ConnectTest, OpensTheMatchingController)
    {
        const ConnectCase& c = GetParam();
        for (const std::wstring& serial : c.attached)
            HidDouble::attach (serial);
        if (c.refusing >= 0)
            HidDouble::refuseOpen (c.refusing);

        Probe device;

        // A failed connect leaves nothing behind: no open handle and a serial number of 0. This
        // holds both when nothing matches and when the match refuses; with "5" refusing, a request
        // of 0 must not move on to "7".
        if (c.opened < 0)
        {
            const auto caught = thrownBy<MantaNotFoundException> ([&] { device.connect (c.requested); });
            ASSERT_TRUE (caught);
            EXPECT_STREQ (caught->what(), "Could not find an attached Manta");
            EXPECT_FALSE (device.isConnected());
            EXPECT_EQ (HidDouble::openHandleCount(), 0);
            EXPECT_EQ (device.getSerialNumber(), 0);
            return;
        }

        device.connect (c.requested);
        ASSERT_TRUE (device.isConnected());
        EXPECT_EQ (device.getSerialNumber(), c.serialNumber);
        // On a nonblocking handle hid_read returns at once when no report is waiting, so a quiet
        // controller cannot hold up a pass.
        EXPECT_TRUE (HidDouble::isNonblocking (c.opened));

        // The serial number alone would not prove which handle was opened, so a frame is sent and
        // must turn up at the expected controller and at no other.
        device.queue (filledFrame (0x11), false);
        MantaUSB::handleEvents();
        for (HidDouble::Controller controller = 0; controller < (int) c.attached.size(); ++controller)
            EXPECT_EQ (HidDouble::writtenReports (controller).size(), controller == c.opened ? 1u : 0u) << "controller " << controller;
    }

    INSTANTIATE_TEST_SUITE_P (Serials, ConnectTest, ::testing::ValuesIn (connectCases), CaseName());

    TEST_F (TransportTest, ConnectWhileConnectedDoesNothing)
    {
        HidDouble::attach (L"5");
        HidDouble::attach (L"7");
        Probe device;
        device.connect (5);
        device.connect (7);

        EXPECT_EQ (device.getSerialNumber(), 5);
        EXPECT_EQ (HidDouble::openCount(), 1);
        // The single line is the first connect's message; the second call returned before printing
        // its own.
        EXPECT_EQ (device.diagnostics.size(), 1u);
    }

    // A controller that goes while it is being found leaves its node listed and its record
    // unreadable: it is not there, rather than there with a serial number of 0 (or, through
    // hidapi's own enumeration, a crash).
    TEST_F (TransportTest, ControllerWhoseRecordIsGoneIsNotFound)
    {
        // Both ways of choosing a controller are tried, since 0 takes the first one listed and 123
        // has to compare serial numbers.
        for (int requested : { 0, 123 })
        {
            HidDouble::reset();
            HidDouble::attach (L"123");
            HidDouble::loseRecord (0);
            Probe device;

            EXPECT_TRUE (thrownBy<MantaNotFoundException> ([&] { device.connect (requested); })) << "requested " << requested;
            EXPECT_FALSE (device.isConnected()) << "requested " << requested;
            // Counts opens rather than open handles, so opening the controller and closing it
            // again would fail here too.
            EXPECT_EQ (HidDouble::openCount(), 0) << "requested " << requested;
        }
    }

    TEST_F (TransportTest, DisconnectClosesOnceAndKeepsSerialNumber)
    {
        HidDouble::attach (L"5");
        Probe device;
        // Disconnecting a device that was never connected must not reach hidapi's close.
        device.disconnect();
        EXPECT_EQ (HidDouble::closeCount(), 0);

        device.connect (0);
        device.disconnect();
        device.disconnect();

        EXPECT_FALSE (device.isConnected());
        EXPECT_EQ (device.getSerialNumber(), 5);
        EXPECT_EQ (HidDouble::closeCount(), 1);
        EXPECT_EQ (HidDouble::openHandleCount(), 0);
        // One message from connect and one from the disconnect that closed the handle; the two
        // calls with nothing to close print nothing.
        EXPECT_EQ (device.diagnostics.size(), 2u);
    }

    TEST_F (TransportTest, DiagnosticsNameFileLineAndDevice)
    {
        HidDouble::attach (L"7");
        Probe device;
        device.connect (0);
        device.queue (filledFrame (0xAB), false);
        // Replaces the 0xAB frame still waiting in the queue, so only these bytes are written and
        // dumped. Sixteen different values show the order of the bytes and the break after eight.
        device.queue ({ 0x0, 0x1, 0x2, 0x3, 0x4, 0x5, 0x6, 0x7, 0x8, 0x9, 0xa, 0xb, 0xc, 0xd, 0xe, 0xf }, false);
        MantaUSB::handleEvents();
        device.disconnect();

        // The first line names the number asked for, 0, because the serial number is not known
        // yet; the later ones name the 7 that was found. The dump is in hex without leading zeros
        // and leaves out the report number. The leading .* accepts whatever path comes before the
        // file name.
        EXPECT_THAT (device.diagnostics, ElementsAre (MatchesRegex (".*MantaUSB\\.cpp-[0-9]+: Attempting to Connect to Manta 0\\.\\.\\."),
                                                      MatchesRegex (".*MantaUSB\\.cpp-[0-9]+: \\(writeFrame\\) Transfer Queued on Manta 7"),
                                                      MatchesRegex (".*MantaUSB\\.cpp-[0-9]+: \\(writeFrame\\) Queued Transfer overwritten on Manta 7"),
                                                      MatchesRegex (".*MantaUSB\\.cpp-[0-9]+: Frame Written to Manta 7"), "\t\t0 1 2 3 4 5 6 7",
                                                      "\t\t8 9 a b c d e f", MatchesRegex (".*MantaUSB\\.cpp-[0-9]+: Manta 7 Disconnecting\\.\\.\\.")));
    }

    //==============================================================================================
    struct Transfer
    {
        uint8_t fill;
        // A forced frame gets a transfer of its own at the end of the queue; an unforced one may
        // overwrite a transfer that is already waiting.
        bool forced;
    };

    struct QueueCase
    {
        const char* name;
        std::vector<Transfer> queued;
        std::vector<uint8_t> written; // fills, in the order they reach the controller
    };

    // An unforced frame takes over the oldest transfer its device has waiting, even a forced one,
    // and keeps that transfer's place. With A and B forced and then C unforced, C replaces A at
    // the front and the controller gets C, B. Without a waiting transfer it is appended.
    const QueueCase queueCases[] = {
        { "EmptyQueueWritesNothing", {}, {} },
        { "UnforcedFramesCollapse", { { 0xA, false }, { 0xB, false } }, { 0xB } },
        { "ForcedFramesStaySeparate", { { 0xA, true }, { 0xB, true } }, { 0xA, 0xB } },
        { "ForcedAfterUnforcedAppends", { { 0xA, false }, { 0xB, true } }, { 0xA, 0xB } },
        { "UnforcedReplacesOldestForced", { { 0xA, true }, { 0xB, true }, { 0xC, false } }, { 0xC, 0xB } },
        { "UnforcedReplacesOldestUnforced", { { 0xA, false }, { 0xB, true }, { 0xC, false } }, { 0xC, 0xB } },
        { "ForcedFramesAfterAllAppend", { { 0xA, false }, { 0xB, true }, { 0xC, true } }, { 0xA, 0xB, 0xC } },
    };

    class QueueTest : public CoreTest, public ::testing::WithParamInterface<QueueCase>
    {
    };

    TEST_P (QueueTest, WritesOneTransferPerPassInQueueOrder)
    {
        const QueueCase& c = GetParam();
        HidDouble::attach (L"1");
        Probe device;
        device.connect (0);

        for (const Transfer& transfer : c.queued)
            device.queue (filledFrame (transfer.fill), transfer.forced);

        // One pass more than there are transfers shows that nothing is written twice. For two
        // transfers the totals after passes 1, 2 and 3 are 1, 2 and 2.
        for (size_t pass = 1; pass <= c.written.size() + 1; ++pass)
        {
            MantaUSB::handleEvents();
            EXPECT_EQ (HidDouble::writtenReports (0).size(), std::min (pass, c.written.size())) << "after pass " << pass;
        }

        std::vector<Report> expected;
        for (uint8_t fill : c.written)
            expected.push_back (reportOf (fill));

        EXPECT_EQ (HidDouble::writtenReports (0), expected);
        EXPECT_FALSE (device.messageQueued());
    }

    INSTANTIATE_TEST_SUITE_P (Transfers, QueueTest, ::testing::ValuesIn (queueCases), CaseName());

    TEST_F (TransportTest, BurstOfUnforcedFramesLeavesOneTransferWithTheLast)
    {
        HidDouble::attach (L"1");
        Probe device;
        device.connect (0);

        // Fills run from 0 to 47 and each frame overwrites the one before, so a fast sender
        // neither grows the queue nor delays its newest frame.
        for (uint8_t fill = 0; fill < 48; ++fill)
            device.queue (filledFrame (fill), false);

        EXPECT_EQ (Probe::queuedTransferCount(), 1u);
        MantaUSB::handleEvents();
        MantaUSB::handleEvents();
        EXPECT_EQ (HidDouble::writtenReports (0), std::vector<Report> { reportOf (47) });
        EXPECT_EQ (Probe::queuedTransferCount(), 0u);
    }

    TEST_F (TwoDeviceTest, DevicesShareOneQueueAndEachFindsItsOwnTransfer)
    {
        first.queue (filledFrame (0xA), false);
        second.queue (filledFrame (0xB), false);
        // Replaces 0xA in place although the transfer of second was queued in between, so the
        // queue holds 0xC for first and then 0xB for second. Matching by device keeps 0xB from
        // being overwritten.
        first.queue (filledFrame (0xC), false);

        ASSERT_NE (first.getQueuedTxMessage(), nullptr);
        EXPECT_EQ (first.getQueuedTxMessage()->device, &first);
        EXPECT_EQ (Report (std::begin (first.getQueuedTxMessage()->report), std::end (first.getQueuedTxMessage()->report)), reportOf (0xC));
        EXPECT_EQ (second.getQueuedTxMessage()->device, &second);

        MantaUSB::handleEvents();
        EXPECT_EQ (HidDouble::writtenReports (0), std::vector<Report> { reportOf (0xC) });
        EXPECT_TRUE (HidDouble::writtenReports (1).empty());
        EXPECT_FALSE (first.messageQueued());
        // Null once the device has nothing waiting, so callers have to test the pointer before
        // they read through it.
        EXPECT_EQ (first.getQueuedTxMessage(), nullptr);
        EXPECT_TRUE (second.messageQueued());

        MantaUSB::handleEvents();
        EXPECT_EQ (HidDouble::writtenReports (1), std::vector<Report> { reportOf (0xB) });
    }

    TEST_F (TransportTest, WriteFrameWithoutConnectionThrows)
    {
        Probe device;
        const auto caught = thrownBy<MantaNotConnectedException> ([&] { device.queue (filledFrame (1), false); });

        ASSERT_TRUE (caught);
        EXPECT_STREQ (caught->what(), "Attempted to access the Manta without connecting");
        // The exception carries the device, so a handler that serves several can tell which one
        // was not connected.
        EXPECT_EQ (caught->device, &device);
        // The connection is checked before anything is queued; the refused frame does not go out
        // after a later connect.
        EXPECT_EQ (Probe::queuedTransferCount(), 0u);
    }

    TEST_F (TwoDeviceTest, TransfersOfDisconnectedDeviceWaitForReconnection)
    {
        first.queue (filledFrame (0xA), true);
        second.queue (filledFrame (0xB), true);
        // The transfer of first now stands at the front of the queue with no open handle to write
        // to.
        first.disconnect();

        // The pass has to step over the transfer of first to reach the one behind it. The second
        // pass shows that the skipped transfer stays queued instead of being dropped or written
        // elsewhere.
        MantaUSB::handleEvents();
        MantaUSB::handleEvents();
        EXPECT_TRUE (HidDouble::writtenReports (0).empty());
        EXPECT_EQ (HidDouble::writtenReports (1), std::vector<Report> { reportOf (0xB) });
        EXPECT_TRUE (first.messageQueued());

        // Reconnecting is enough to release the waiting transfer; the frame is not queued again.
        first.connect (1);
        MantaUSB::handleEvents();
        EXPECT_EQ (HidDouble::writtenReports (0), std::vector<Report> { reportOf (0xA) });
    }

    TEST_F (TransportTest, DestroyedDeviceTakesItsTransfersAlong)
    {
        HidDouble::attach (L"1");
        HidDouble::attach (L"2");
        // Held by pointer so that it can be destroyed in the middle of the test, while second
        // lives on.
        auto first = std::make_unique<Probe>();
        Probe second;
        first->connect (1);
        second.connect (2);
        first->queue (filledFrame (0xA), true);
        second.queue (filledFrame (0xB), true);
        first->queue (filledFrame (0xC), true);

        // The queue holds A, B, C, with A and C belonging to this device. Both must go, from
        // either side of B, because a transfer keeps a pointer to its device, which would dangle
        // in the next pass.
        first.reset();
        EXPECT_EQ (Probe::queuedTransferCount(), 1u);
        EXPECT_EQ (HidDouble::closeCount(), 1);

        MantaUSB::handleEvents();
        EXPECT_EQ (HidDouble::writtenReports (1), std::vector<Report> { reportOf (0xB) });
    }

    TEST_F (TransportTest, RegistryKeepsConstructionOrderAndLastDeviceEndsHidapi)
    {
        HidDouble::attach (L"1");
        auto first = std::make_unique<Probe>();
        auto second = std::make_unique<Probe>();
        auto third = std::make_unique<Probe>();
        // Only the middle device is connected, so its removal tests both taking an entry out of
        // the middle of the list and closing an open handle on destruction.
        second->connect (0);
        EXPECT_THAT (Probe::registry(), ElementsAre (first.get(), second.get(), third.get()));

        second.reset();
        EXPECT_THAT (Probe::registry(), ElementsAre (first.get(), third.get()));
        EXPECT_EQ (HidDouble::openHandleCount(), 0);

        first.reset();
        // hid_exit releases state that the whole library shares, so it has to wait until the
        // registry is empty, even though no handle is open any more.
        EXPECT_EQ (HidDouble::exitCount(), 0);
        third.reset();
        EXPECT_EQ (HidDouble::exitCount(), 1);
        EXPECT_TRUE (Probe::registry().empty());
    }

    //==============================================================================================
    TEST_F (TransportTest, ReportsShorterThan57BytesAreDropped)
    {
        HidDouble::attach (L"1");
        Probe device;
        device.connect (0);

        // 56 and 57 stand on either side of the limit, and 0 and 1 cover reports with next to
        // nothing in them.
        for (size_t length : std::initializer_list<size_t> { 0, 1, 56, 57, 64 })
        {
            Report report (length);
            // Counting from 1 gives each byte its own nonzero value, so a shifted or missing byte
            // cannot pass for a cleared one.
            for (size_t i = 0; i < length; ++i)
                report[i] = (unsigned char) (i + 1);

            // The device is kept for all lengths, so frames from the round before have to go
            // first.
            device.frames.clear();
            HidDouble::queueInput (0, report);
            MantaUSB::handleEvents();

            if (length < 57)
            {
                EXPECT_TRUE (device.frames.empty()) << "length " << length;
                continue;
            }

            ASSERT_EQ (device.frames.size(), 1u) << "length " << length;
            // Compares only as many bytes as were sent; what follows a 57-byte report in the frame
            // is left open.
            EXPECT_TRUE (std::equal (report.begin(), report.end(), device.frames[0].begin())) << "length " << length;
        }
    }

    TEST_F (TransportTest, EachPassReadsEveryWaitingReportPerDeviceInRegistryOrder)
    {
        HidDouble::attach (L"1");
        HidDouble::attach (L"2");
        EventLog log;
        RecordingManta first (log, "first"), second (log, "second");
        first.connect (1);
        second.connect (2);
        for (int report = 0; report < 2; ++report)
        {
            // Input is queued for the second controller first, so the expected log can only come
            // from registry order, not from order of arrival.
            HidDouble::queueInput (1, HidDouble::MantaReport());
            HidDouble::queueInput (0, HidDouble::MantaReport());
        }

        MantaUSB::handleEvents();
        EXPECT_THAT (log, ElementsAre ("first Frame", "first Frame", "second Frame", "second Frame"));
        EXPECT_EQ (HidDouble::pendingInputCount (0) + HidDouble::pendingInputCount (1), 0u);
    }

    // As many as the kernel keeps for a reader that falls behind, so a pass always ends.
    TEST_F (TransportTest, APassTakesABurstOfUpToSixtyFourReports)
    {
        HidDouble::attach (L"1");
        EventLog log;
        RecordingManta device (log, "device");
        device.connect (0);

        // With 70 reports waiting, the first pass takes 64 and leaves 6 for the next, which brings
        // the log to 70. None is lost at the limit.
        for (int report = 0; report < 70; ++report)
            HidDouble::queueInput (0, HidDouble::MantaReport());

        MantaUSB::handleEvents();
        EXPECT_EQ (log.size(), 64u);
        MantaUSB::handleEvents();
        EXPECT_EQ (log.size(), 70u);
    }

    // The report a wait read is the first the next pass hands on, before those still waiting; a
    // failed read in the wait ends that pass, once.
    TEST_F (TransportTest, AWaitHandsItsReportToTheNextPassAndItsFailureOnce)
    {
        const auto controller = HidDouble::attach (L"1");
        Probe device;
        device.connect (0);

        for (int report = 1; report <= 3; ++report)
            HidDouble::queueInput (controller, HidDouble::Report (64, (unsigned char) report));

        // Returns early, since input is already waiting, and takes report 1 off the controller.
        // Reports 2 and 3 stay there, hence the pending count of 2.
        device.waitForInput (10000);
        EXPECT_EQ (HidDouble::pendingInputCount (controller), 2u);
        MantaUSB::handleEvents();
        ASSERT_EQ (device.frames.size(), 3u);

        for (int report = 1; report <= 3; ++report)
            EXPECT_EQ (device.frames[(size_t) report - 1][0], (unsigned char) report);

        HidDouble::failNextRead (controller);
        // The wait itself does not throw: it keeps the failure for handleEvents, so errors reach
        // the caller in one place.
        device.waitForInput (10000);
        EXPECT_THROW (MantaUSB::handleEvents(), MantaCommunicationException);
        // The failure was used up by the throw. The device also stays connected, so whether to
        // disconnect is left to the caller.
        EXPECT_NO_THROW (MantaUSB::handleEvents());
        EXPECT_TRUE (device.isConnected());
    }

    // Another thread ends a wait that nothing else would end, and a wake asked for between waits
    // is kept for the next one; neither counts as a failed read.
    TEST_F (TransportTest, AWaitEndsWhenAnotherThreadInterruptsIt)
    {
        HidDouble::attach (L"1");
        Probe device;
        device.connect (0);

        // Comes before the wait on purpose. If the wake were not kept, the wait below, which has
        // no time limit, would never return.
        device.interruptWait();
        device.waitForInput (-1);

        // Atomic because the waiter sets it while this thread polls it.
        std::atomic<bool> waited { false };
        std::thread waiter ([&] {
            device.waitForInput (-1);
            waited = true;
        });

        // This thread cannot see when the waiter has begun to wait, so it repeats the wake every
        // 10 ms, up to 1000 times or about ten seconds, until the flag is set.
        for (int tries = 0; tries < 1000 && ! waited; ++tries)
        {
            device.interruptWait();
            std::this_thread::sleep_for (std::chrono::milliseconds (10));
        }

        waiter.join();
        EXPECT_TRUE (waited);
        // The last wake may have come after the wait had ended and still be pending; a pass must
        // take it neither for an error nor for a report.
        EXPECT_NO_THROW (MantaUSB::handleEvents());
        EXPECT_TRUE (device.frames.empty());
    }

    //==============================================================================================
    struct ReadFailure
    {
        const char* name;
        void (*breakController) (HidDouble::Controller);
    };

    // A single failed read and a controller that is gone must look the same to the caller.
    const ReadFailure readFailures[] = {
        { "FailedRead", HidDouble::failNextRead },
        { "Unplugged", HidDouble::detach },
    };

    // Builds on the two-device fixture so that both devices are connected before the parameter
    // breaks controller 0.
    class ReadFailureTest : public TwoDeviceTest, public ::testing::WithParamInterface<ReadFailure>
    {
    };

    TEST_P (ReadFailureTest, EndsThePassNamingTheDevice)
    {
        HidDouble::queueInput (0, HidDouble::MantaReport());
        HidDouble::queueInput (1, HidDouble::MantaReport());
        // Gives the pass something to write, to show that the failed read stops it before it gets
        // that far.
        first.queue (filledFrame (0xA), false);
        GetParam().breakController (0);

        const auto caught = thrownBy<MantaCommunicationException> ([] { MantaUSB::handleEvents(); });

        ASSERT_TRUE (caught);
        EXPECT_STREQ (caught->what(), "Communication with Manta interrupted");
        // handleEvents is static and serves all devices, so the exception is how its caller learns
        // which one failed.
        EXPECT_EQ (caught->device, &first);
        EXPECT_TRUE (first.isConnected());
        EXPECT_THAT (first.diagnostics.back(), MatchesRegex (".*MantaUSB\\.cpp-[0-9]+: Read error on Manta 1"));
        // Reading stops at the first failure: the report for second is still pending at its
        // controller and can be delivered by a later pass. The same goes for the transfer of
        // first, which stays queued.
        EXPECT_TRUE (second.frames.empty());
        EXPECT_EQ (HidDouble::pendingInputCount (1), 1u);
        EXPECT_TRUE (HidDouble::writtenReports (0).empty());
        EXPECT_TRUE (first.messageQueued());
    }

    INSTANTIATE_TEST_SUITE_P (Failures, ReadFailureTest, ::testing::ValuesIn (readFailures), CaseName());

    TEST_F (TwoDeviceTest, FailedWriteNamesItsDeviceAndIsNotRetried)
    {
        second.queue (filledFrame (0xA), true);
        second.queue (filledFrame (0xB), true);
        // Fails one write only, so the next transfer to the same controller can succeed.
        HidDouble::failNextWrite (1);

        const auto caught = thrownBy<MantaCommunicationException> ([] { MantaUSB::handleEvents(); });

        ASSERT_TRUE (caught);
        EXPECT_STREQ (caught->what(), "Communication with Manta interrupted");
        EXPECT_EQ (caught->device, &second);
        EXPECT_TRUE (second.isConnected());
        EXPECT_THAT (second.diagnostics.back(), MatchesRegex (".*MantaUSB\\.cpp-[0-9]+: Write error on Manta 2"));

        // The failed pass already took 0xA off the queue. Of these two passes the first writes 0xB
        // and the second finds nothing, so a retry of 0xA would show up as an extra report.
        MantaUSB::handleEvents();
        MantaUSB::handleEvents();
        EXPECT_EQ (HidDouble::writtenReports (1), std::vector<Report> { reportOf (0xB) });
    }
}

} // namespace padloom
