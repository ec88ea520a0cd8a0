/*
 * Checks the bytes, the port and the order of what MidiIO sends. A MidiCapture registered as a
 * listener on the fixture's MidiIO records each message, so no real MIDI input has to be opened,
 * and the listener is told of a message even when its port could not be created. Most tests call
 * senders on one thread and compare the record with literal bytes. The last two bring in more
 * threads, to check that sends on one port do not mix and that a batch keeps other threads out.
 */
#include <chrono>
#include <functional>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "support/CapturedStdout.h"
#include "ports/MidiIO.h"
#include "support/MidiCapture.h"

namespace padloom
{

namespace
{
    using Bytes = MidiCapture::Bytes;
    using Port = MidiIO::Port;

    // The order of the members is the order of their construction: JUCE first, then the ports,
    // then the capture that listens to them. Destruction runs backwards, so the capture goes while
    // midi still exists and JUCE goes last.
    class MidiIOTest : public ::testing::Test
    {
    protected:
        juce::ScopedJuceInitialiser_GUI gui;
        MidiIO midi;
        MidiCapture capture { midi };
    };

    // A second MidiIO is built because the fixture's own has printed its lines before the test
    // body can start capturing. What is expected follows from the two pointers, so the test holds
    // with both ports, one or none.
    TEST_F (MidiIOTest, ConstructionPrintsOneLinePerPortAndGoesOnWhenAPortIsMissing)
    {
        CapturedStdout::start();
        MidiIO other;
        const auto printed = CapturedStdout::take();

        const std::string mainLine = other.mainOut != nullptr ? "created MantaOut main out \n" : "failed to create main out \n";
        const std::string expLine = other.expOut != nullptr ? "created MantaOut exp out \n" : "failed to create exp out \n";
        EXPECT_EQ (printed, mainLine + expLine);
        EXPECT_FALSE (other.useExpOut);
    }

    struct ByteCase
    {
        const char* what;
        std::function<void (MidiIO&)> send;
        Bytes expected;
    };

    // Pins how each field is brought into range, which differs by field. A note-on velocity is cut
    // to 8 bits and then limited, so 300 becomes 300 - 256 = 44 while 200 becomes 127. Note
    // numbers, controller numbers and values keep their low seven bits, so 130 becomes 2 and -1
    // becomes 127. Channels are held to 1 to 16 and never wrap, so 17 gives the same nibble as 16.
    TEST_F (MidiIOTest, EachSenderBuildsTheExactBytes)
    {
        const std::vector<ByteCase> cases {
            { "note on", [] (MidiIO& m) { m.sendNoteOn (1, 60, 90); }, { 0x90, 60, 90 } },
            { "note on channel 5", [] (MidiIO& m) { m.sendNoteOn (5, 60, 90); }, { 0x94, 60, 90 } },
            { "velocity 200 limited to 127", [] (MidiIO& m) { m.sendNoteOn (1, 60, 200); }, { 0x90, 60, 127 } },
            { "velocity cut to 8 bits first", [] (MidiIO& m) { m.sendNoteOn (1, 60, 300); }, { 0x90, 60, 44 } },
            { "velocity 0 stays 0", [] (MidiIO& m) { m.sendNoteOn (1, 60, 0); }, { 0x90, 60, 0 } },
            { "note 130 wraps to 2", [] (MidiIO& m) { m.sendNoteOn (1, 130, 64); }, { 0x90, 2, 64 } },
            { "note -1 wraps to 127", [] (MidiIO& m) { m.sendNoteOn (1, -1, 64); }, { 0x90, 127, 64 } },
            { "note off release velocity 0", [] (MidiIO& m) { m.sendNoteOff (5, 60, 99); }, { 0x84, 60, 0 } },
            { "poly aftertouch", [] (MidiIO& m) { m.sendPolyAfter (16, 61, 130); }, { 0xaf, 61, 2 } },
            { "controller value 130 wraps", [] (MidiIO& m) { m.sendContController (1, 7, 130); }, { 0xb0, 7, 2 } },
            { "controller number wraps", [] (MidiIO& m) { m.sendContController (2, 135, 5); }, { 0xb1, 7, 5 } },
            { "channel pressure", [] (MidiIO& m) { m.sendChannelPressure (3, 127); }, { 0xd2, 127 } },
            { "channel pressure wraps", [] (MidiIO& m) { m.sendChannelPressure (3, 128); }, { 0xd2, 0 } },
            { "channel 0 held at nibble 0", [] (MidiIO& m) { m.sendContController (0, 1, 1); }, { 0xb0, 1, 1 } },
            { "channel -5 held at nibble 0", [] (MidiIO& m) { m.sendNoteOn (-5, 1, 1); }, { 0x90, 1, 1 } },
            { "channel 17 held at nibble 15", [] (MidiIO& m) { m.sendPolyAfter (17, 1, 1); }, { 0xaf, 1, 1 } },
        };

        for (const auto& c : cases)
        {
            // The capture goes on collecting across the table, so without this a case would be
            // compared with its predecessors' messages as well.
            capture.clear();
            c.send (midi);
            // The whole record is compared with a list of one message, so a sender that sends
            // twice fails too.
            EXPECT_EQ (capture.bytes(), std::vector<Bytes> { c.expected }) << c.what;
        }
    }

    // The fine half goes to the controller 32 above the coarse one: 2 + 32 = 34, or 0x22. Coarse
    // has to come first, since a MIDI receiver may reset the fine value when a coarse one arrives.
    TEST_F (MidiIOTest, HiResPairSendsCoarseThenFineOnOneOutput)
    {
        for (const bool routed : { false, true })
        {
            capture.clear();
            midi.useExpOut = routed;
            midi.sendContControllerHiRes (1, 2, 100, 64);

            const auto port = routed ? Port::exp : Port::main;
            const auto sent = capture.all();
            // An ASSERT, because the lines below index both elements and would read past the end
            // of a shorter list.
            ASSERT_EQ (sent.size(), 2u);
            EXPECT_EQ (sent[0].bytes, (Bytes { 0xb0, 0x02, 0x64 }));
            EXPECT_EQ (sent[1].bytes, (Bytes { 0xb0, 0x22, 0x40 }));
            EXPECT_EQ (sent[0].port, port);
            EXPECT_EQ (sent[1].port, port);
        }
    }

    TEST_F (MidiIOTest, ExpOutRoutingMovesOnlyControllersAndChannelPressure)
    {
        struct RouteCase
        {
            const char* what;
            std::function<void (MidiIO&)> send;
            // The message is expected on the exp port only when this and useExpOut are both true;
            // in the other three combinations it belongs on main.
            bool followsRouting;
        };
        const std::vector<RouteCase> cases {
            { "note on", [] (MidiIO& m) { m.sendNoteOn (1, 60, 90); }, false },
            { "note off", [] (MidiIO& m) { m.sendNoteOff (1, 60, 0); }, false },
            { "poly aftertouch", [] (MidiIO& m) { m.sendPolyAfter (1, 60, 10); }, false },
            { "controller", [] (MidiIO& m) { m.sendContController (1, 1, 10); }, true },
            { "channel pressure", [] (MidiIO& m) { m.sendChannelPressure (1, 10); }, true },
        };

        for (const bool routed : { false, true })
        {
            midi.useExpOut = routed;

            for (const auto& c : cases)
            {
                capture.clear();
                c.send (midi);
                const auto sent = capture.all();
                ASSERT_EQ (sent.size(), 1u) << c.what;
                EXPECT_EQ (sent[0].port, routed && c.followsRouting ? Port::exp : Port::main) << c.what << " routed " << routed;
            }
        }
    }

    // A registered parameter is named, set and closed on the main port whatever the routing, as
    // the zone's messages and the tuning program's are.
    TEST_F (MidiIOTest, ARegisteredParameterIsNamedSetAndClosedOnTheMainOutput)
    {
        // Switched on so that a message that wrongly followed the routing would turn up on the exp
        // port, which is checked to be empty.
        midi.useExpOut = true;
        midi.sendMainRpn (3, 4, 0);
        midi.sendMainRpn (16, 0, 48);

        // One call makes five controllers: 101 and 100 name the parameter, 6 sets its value, and
        // 101 and 100 at 127 select no parameter, so that a later data entry changes nothing.
        // Channel 3 gives status 0xb2 and channel 16 gives 0xbf.
        EXPECT_EQ (capture.bytesOn (Port::main), std::vector<Bytes> ({ { 0xb2, 101, 0 },
                                                                       { 0xb2, 100, 4 },
                                                                       { 0xb2, 6, 0 },
                                                                       { 0xb2, 101, 127 },
                                                                       { 0xb2, 100, 127 },
                                                                       { 0xbf, 101, 0 },
                                                                       { 0xbf, 100, 0 },
                                                                       { 0xbf, 6, 48 },
                                                                       { 0xbf, 101, 127 },
                                                                       { 0xbf, 100, 127 } }));
        EXPECT_TRUE (capture.bytesOn (Port::exp).empty());
    }

    TEST_F (MidiIOTest, PanicSendsAllNotesOffOnEveryChannelOfTheMainOutputOnly)
    {
        midi.useExpOut = true;
        midi.panicButton();

        std::vector<Bytes> expected;

        // Channels count from 1 in the calls but from 0 in the status byte, so channel 16 is 0xb0
        // + 15 = 0xbf. The comparison also fixes the order, lowest channel first.
        for (int channel = 1; channel <= 16; ++channel)
            expected.push_back ({ 0xb0 + channel - 1, 123, 0 });

        EXPECT_EQ (capture.bytesOn (Port::main), expected);
        EXPECT_TRUE (capture.bytesOn (Port::exp).empty());
    }

    TEST_F (MidiIOTest, AMissingPortDropsTheMessageAndSaysSo)
    {
        midi.sendNoteOn (1, 60, 90);
        midi.useExpOut = true;
        midi.sendContController (1, 1, 1);

        const auto sent = capture.all();
        ASSERT_EQ (sent.size(), 2u);
        // The listener hears of both messages either way; delivered tells whether a port was there
        // to take them. The note tests the main port and the routed controller the exp port.
        EXPECT_EQ (sent[0].delivered, midi.mainOut != nullptr);
        EXPECT_EQ (sent[1].delivered, midi.expOut != nullptr);
    }

    TEST_F (MidiIOTest, ARemovedListenerHearsNothingMore)
    {
        MidiCapture second { midi };
        midi.removeListener (&second);
        midi.sendNoteOn (1, 60, 90);

        EXPECT_TRUE (second.all().empty());
        // The fixture's capture is the control: it shows that the note was sent, so the silence of
        // the other comes from its removal.
        EXPECT_EQ (capture.all().size(), 1u);
    }

    // Counts how many sends are inside one port at once; the per-port lock keeps it at one.
    class OverlapDetector : public MidiIO::Listener
    {
    public:
        // Runs on the thread that sends. fetch_add returns the count from before, so anything but
        // 0 means that another send was already in here for the same port. Each port has its own
        // counter, as sends on different ports may overlap.
        void midiMessageSent (Port port, const juce::MidiMessage&, bool) override
        {
            auto& inside = port == Port::main ? insideMain : insideExp;

            if (inside.fetch_add (1) != 0)
                overlapped = true;

            // Gives the other thread a chance to run while the counter is raised, which makes a
            // missing lock far more likely to show.
            std::this_thread::yield();
            inside.fetch_sub (1);
            ++count;
        }

        std::atomic<int> insideMain { 0 }, insideExp { 0 }, count { 0 };
        std::atomic<bool> overlapped { false };
    };

    // useExpOut stays off, so the controller pairs of one thread and the panics of the other
    // compete for the main port.
    TEST_F (MidiIOTest, SendsFromTwoThreadsNeverOverlapOnOneOutput)
    {
        OverlapDetector detector;
        midi.addListener (&detector);

        constexpr int rounds = 200;
        std::thread engine ([this] {
            for (int i = 0; i < rounds; ++i)
                midi.sendContControllerHiRes (1, 2, i, i);
        });

        for (int i = 0; i < rounds; ++i)
            midi.panicButton();

        // The thread has to end before the listener is removed and its results are read, since
        // until then it may still be calling the detector.
        engine.join();
        midi.removeListener (&detector);

        EXPECT_FALSE (detector.overlapped.load());
        // 200 pairs make 400 messages and 200 panics make 3200, so 3600 in all: none was lost, and
        // each went through the overlap check.
        EXPECT_EQ (detector.count.load(), rounds * 2 + rounds * 16);
    }

    // A batch holds the ports from its first message: before it, another thread sends at once;
    // after it, another thread's message waits for the batch to end. A batch inside one already
    // open on the thread changes nothing.
    TEST_F (MidiIOTest, ABatchHoldsThePortsFromItsFirstMessageUntilItEnds)
    {
        // Declared outside the block because it can only be joined after the batch has ended.
        // Joined inside, the test would wait for a thread that is itself waiting for the batch.
        std::thread waiting;

        {
            const MidiIO::Batch outer (midi);
            const MidiIO::Batch inner (midi);

            std::thread before ([this] { midi.sendNoteOn (1, 60, 100); });
            // This join would hang if opening a batch were enough to take the ports.
            before.join();

            midi.sendNoteOn (2, 61, 100);
            waiting = std::thread ([this] { midi.sendNoteOn (3, 62, 100); });
            // Gives the other thread time to reach its send, so that one not held back would be
            // counted below. A thread that starts late does no harm: its message still comes last.
            std::this_thread::sleep_for (std::chrono::milliseconds (50));
            midi.sendNoteOff (2, 61, 0);

            // One message from the thread that came before and two from the batch.
            EXPECT_EQ (capture.bytes().size(), 3u);
        }

        waiting.join();
        EXPECT_EQ (capture.bytes(), std::vector<MidiCapture::Bytes> ({ { 0x90, 60, 100 }, { 0x91, 61, 100 }, { 0x81, 61, 0 }, { 0x92, 62, 100 } }));
    }
}

} // namespace padloom
