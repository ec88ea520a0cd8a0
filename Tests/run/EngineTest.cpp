#include <algorithm>
#include <array>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "support/CaseName.h"
#include "support/EqualSteps.h"
#include "run/Engine.h"
#include "device/CoreTestSupport.h"
#include "support/HidDouble.h"
#include "support/MidiBytes.h"
#include "support/MpeReceiver.h"
#include "support/StraightLine.h"

namespace padloom
{

// The engine driven pass by pass, without its thread: each report goes to the virtual controller
// and one service pass decodes it and runs the handlers, which send on the MIDI ports (missing on
// a machine without a sequencer; the capture sees every message anyway).
namespace
{
    using namespace MidiBytes;
    using Port = MidiIO::Port;
    using CaseNames::operator<<;

    // The output report of a frame with the given pads lit; bytes 1-6 yellow rows, 10 the
    // configuration bits (pad LEDs under host control: bit 0), 11-16 red rows.
    HidDouble::Report ledReport (const std::vector<int>& yellowPads, const std::vector<int>& redPads, bool hostControl)
    {
        HidDouble::Report report (17, 0);

        for (int pad : yellowPads)
            report[(size_t) (1 + pad / 8)] |= (unsigned char) (1 << (pad % 8));

        for (int pad : redPads)
            report[(size_t) (11 + pad / 8)] |= (unsigned char) (1 << (pad % 8));

        report[10] = hostControl ? 0x01 : 0x00;
        return report;
    }

    // An empty virtual bus with one controller, made before the engine that connects to it.
    struct VirtualBus
    {
        VirtualBus()
        {
            HidDouble::reset();
            controller = HidDouble::attach (L"1");
        }

        HidDouble::Controller controller;
    };

    // What the controller's sensors read, in pad values (0 untouched) and slider positions.
    struct Surface
    {
        std::array<int, 48> pads {};
        std::array<int, 4> buttons {};
        std::array<int, 2> sliders { HidDouble::MantaReport::noSliderPosition, HidDouble::MantaReport::noSliderPosition };
    };

    class EngineTest : public ::testing::Test
    {
    protected:
        EngineTest()
        {
            engine.device().connect (0);

            // With every maximum at full scale a reading r decodes to the pad value r + 128, so
            // the tests can speak in pad values.
            std::array<int, 53> maxima;
            maxima.fill (210);
            engine.device().setMaxSensorValues (maxima.data());

            settings.activeCurve = &straightLine;

            // A new model holds a full LED refresh; the tests post their own.
            settings.ledRefreshRequest = Settings::noRefresh;
        }

        void TearDown() override { EXPECT_EQ (HidDouble::closedHandleUseCount(), 0); }

        // The whole surface as one report, then one pass.
        void send()
        {
            HidDouble::MantaReport report;

            for (int pad = 0; pad < 48; ++pad)
                report.pad (pad, surface.pads[(size_t) pad] - 128);

            for (int button = 0; button < 4; ++button)
                report.button (button, surface.buttons[(size_t) button] - 128);

            report.slider (0, surface.sliders[0]).slider (1, surface.sliders[1]);
            HidDouble::queueInput (bus.controller, report);
            MantaUSB::handleEvents();
        }

        void setPad (int pad, int value)
        {
            surface.pads[(size_t) pad] = value;
            send();
        }

        // A press in the Manta velocity mode: the velocity comes with the report after the touch,
        // whose reading is high enough for its pressure to go out first.
        void pressWithVelocity (int pad, int velocity)
        {
            for (int first = 30; first <= 210; ++first)
            {
                for (int second = 1; second <= 255; ++second)
                {
                    if (Manta::calculateVelocity (first, second) == velocity)
                    {
                        setPad (pad, first);
                        setPad (pad, second);
                        return;
                    }
                }
            }

            FAIL() << "no two readings give velocity " << velocity;
        }

        void setNote (int pad, int note) { settings.isoLayout.isoNote.set (pad, note); }

        std::vector<Bytes> sent (std::function<bool (const Bytes&)> wanted) const
        {
            std::vector<Bytes> result;

            for (const auto& message : capture.bytes())
                if (wanted (message))
                    result.push_back (message);

            return result;
        }

        std::vector<Bytes> notes() const { return sent (isNote); }
        std::vector<Bytes> expression() const
        {
            return sent ([] (const Bytes& m) { return ! isNote (m); });
        }

        // Passes until the device has nothing left to send; the reports its controller got.
        std::vector<HidDouble::Report> drainLeds()
        {
            for (int pass = 0; pass < 10 && engine.device().messageQueued(); ++pass)
                MantaUSB::handleEvents();

            return HidDouble::takeWrittenReports (bus.controller);
        }

        juce::ScopedJuceInitialiser_GUI gui;
        const StraightLine straightLine;
        VirtualBus bus;
        Settings settings;
        MidiIO midiIO;
        Engine engine { settings, midiIO };
        MidiCapture capture { midiIO };
        Surface surface;
    };

    TEST_F (EngineTest, NewEngineIsADisconnectedIdleThread)
    {
        Settings otherSettings;
        MidiIO otherPorts;
        Engine other { otherSettings, otherPorts };

        EXPECT_EQ (other.getThreadName(), "PadloomEngine");
        EXPECT_FALSE (other.isThreadRunning());
        EXPECT_FALSE (other.device().isConnected());
        EXPECT_EQ (other.waitInterval(), 5);
    }

    //==============================================================================================
    // Notes

    TEST_F (EngineTest, PolyphonicNoteStartsWithTheVelocityEventAndStopsOnTheBaseChannel)
    {
        settings.fastVelocity = false;
        settings.channel = 5;
        setNote (12, 60);

        pressWithVelocity (12, 90);

        // The pad's first pressure has no note to go to before the velocity event starts it.
        const auto all = capture.bytes();
        ASSERT_FALSE (all.empty());
        EXPECT_EQ (all.front(), noteOn (5, 60, 90));
        EXPECT_EQ (notes(), std::vector<Bytes> ({ noteOn (5, 60, 90) }));

        setPad (12, 0);
        EXPECT_EQ (notes(), std::vector<Bytes> ({ noteOn (5, 60, 90), noteOff (5, 60) }));
    }

    TEST_F (EngineTest, FastVelocityStartsOnTheFirstReadingAndStopsOnTheReturnToZero)
    {
        setNote (3, 50);

        setPad (3, 105);
        setPad (3, 180);
        setPad (3, 0);

        EXPECT_EQ (notes(), std::vector<Bytes> ({ noteOn (1, 50, 64), noteOff (1, 50) }));
    }

    // The panic stops the note itself, before All Notes Off, so the release has nothing to stop.
    TEST_F (EngineTest, PanicStopsTheSoundingNoteAndTheReleaseAfterItSendsNothing)
    {
        setNote (3, 50);
        setPad (3, 105);

        engine.panic();
        setPad (3, 0);

        const auto all = capture.bytesOn (Port::main);
        ASSERT_GE (all.size(), 4u);
        EXPECT_EQ (notes(), std::vector<Bytes> ({ noteOn (1, 50, 64), noteOff (1, 50) }));
        EXPECT_EQ (all[2], noteOff (1, 50));
        EXPECT_EQ (all[3], controller (1, 123, 0)); // then All Notes Off, channel 1 first
    }

    // Each case of a table starts from a new engine, so no rotation or mono state carries over.
    template <typename Case>
    class EngineCaseTest : public EngineTest, public ::testing::WithParamInterface<Case>
    {
    };

    //==============================================================================================
    // Expression

    // A held pad's controller goes back to rest as it went out before pressure goes out as
    // something else.
    TEST_F (EngineTest, AChangeOfExpressionOutputReturnsTheOldControllerToRestFirst)
    {
        auto& data = settings;
        data.expressionMode = ExpressionMode::oneController;
        data.ccToUse = 1;
        data.thin = 0.0f;
        setNote (4, 50);
        setPad (4, 150);
        capture.clear();

        engine.changeExpressionOutput ([&data] { data.ccToUse = 2; });
        setPad (4, 151);

        EXPECT_EQ (expression(), std::vector<Bytes> ({ controller (1, 1, 0), controller (1, 2, 91) }));
    }

    //==============================================================================================
    // MPE: the receiver model checks every message on the main port against the MPE rules.

    TEST_F (EngineTest, MpeConfiguresTheZonePlaysOnMembersAndEndsTheZoneWhenLeft)
    {
        MpeReceiver synth (midiIO);
        settings.mpeMemberChannels = 4;
        settings.mpeBendRange = 24;
        settings.expressionOnExpPort = true; // MPE plays on the main port whatever the routing
        settings.thin = 0.0f;
        setNote (0, 60);

        engine.changeExpressionOutput ([this] { settings.expressionMode = ExpressionMode::mpe; });

        EXPECT_EQ (synth.memberChannels(), 4);
        EXPECT_EQ (synth.bendRange (1), 2);

        for (int member = 2; member <= 5; ++member)
            EXPECT_EQ (synth.bendRange (member), 24) << member;

        capture.clear();
        setPad (0, 100);
        setPad (0, 150);
        surface.sliders[0] = 4095;
        send();

        // The member's per-note state, then the note, then its pressure.
        const auto played = capture.bytes();
        ASSERT_GE (played.size(), 5u);
        EXPECT_EQ (std::vector<Bytes> (played.begin(), played.begin() + 5),
                   std::vector<Bytes> ({ { 0xe1, 0x00, 0x40 }, controller (2, 74, 64), channelPressure (2, 0), noteOn (2, 60, 61), channelPressure (2, 60) }));
        EXPECT_EQ (notes(), std::vector<Bytes> ({ noteOn (2, 60, 61) }));
        EXPECT_EQ (capture.bytesOn (Port::exp), std::vector<Bytes>());
        EXPECT_EQ (sent ([] (const Bytes& m) { return kindOf (m) == 0xb0 && m[1] == 2; }),
                   std::vector<Bytes> ({ controller (1, 2, 63) })); // half resolution: slider 1 is portamento

        // Left while the note sounds: the zone ends, and the note stops as an MPE note.
        engine.changeExpressionOutput ([this] { settings.expressionMode = ExpressionMode::polyAftertouch; });
        EXPECT_EQ (synth.memberChannels(), 0);
        setPad (0, 0);

        EXPECT_EQ (synth.soundingMemberNotes(), 0);
        EXPECT_EQ (synth.violations(), std::vector<std::string>());
    }

    TEST_F (EngineTest, MpeNotesShareTheFewestMembersAndPanicResetsTheZone)
    {
        MpeReceiver synth (midiIO);
        settings.mpeMemberChannels = 2;
        engine.changeExpressionOutput ([this] { settings.expressionMode = ExpressionMode::mpe; });

        for (int pad : { 0, 1, 2 })
        {
            setNote (pad, 60 + pad);
            setPad (pad, 120);
        }

        EXPECT_EQ (notes(), std::vector<Bytes> ({ noteOn (2, 60, 73), noteOn (3, 61, 73), noteOn (2, 62, 73) }));
        EXPECT_EQ (synth.soundingMemberNotes(), 3);

        engine.panic();

        EXPECT_EQ (synth.soundingMemberNotes(), 0);
        EXPECT_EQ (synth.configurations(), 2);
        EXPECT_EQ (synth.violations(), std::vector<std::string>());

        // A run that starts in the MPE mode tells the zone first.
        engine.onRun();
        EXPECT_EQ (synth.configurations(), 3);
    }

    //==============================================================================================
    // Tunings

    Tuning nineteenSteps()
    {
        juce::String error;
        return *Tuning::fromFiles ({ "19.scl", equalStepsScale (19), {}, {} }, error);
    }

    bool isTuning (const Bytes& m)
    {
        return m.size() > 5 && m[0] == 0xf0 && m[3] == 0x08 && m[4] == 0x02;
    }

    // A note's entry in the first message of a single note tuning change: the note, then its
    // frequency as a 12-tone note and a fraction of a semitone in two bytes.
    Bytes entryOf (const Bytes& message, int note)
    {
        const auto at = message.begin() + 7 + 4 * note;
        return Bytes (at, at + 4);
    }

    // Outside the MPE mode the synthesiser is retuned and the layout's notes go out as they are; in
    // it the synthesiser is returned to 12-tone equal and each note carries its bend.
    TEST_F (EngineTest, ATuningRetunesTheSynthesiserOrBendsEachMpeNote)
    {
        MpeReceiver synth (midiIO);
        settings.thin = 0.0f;
        setNote (0, 61);

        engine.changeTuning (nineteenSteps());
        ASSERT_EQ (sent (isTuning).size(), 2u);
        EXPECT_EQ (entryOf (sent (isTuning)[0], 61), Bytes ({ 61, 60, 10348 >> 7, 10348 & 127 }));

        capture.clear();
        setPad (0, 100);
        setPad (0, 0);
        EXPECT_EQ (notes(), std::vector<Bytes> ({ noteOn (1, 61, 61), noteOff (1, 61) }));

        // A preset load, or any other change of expression, with the same tuning tells nothing new.
        capture.clear();
        engine.changeExpressionOutput ([this] { settings.highResolutionController = true; });
        EXPECT_TRUE (sent (isTuning).empty());

        capture.clear();
        engine.changeExpressionOutput ([this] { settings.expressionMode = ExpressionMode::mpe; });
        ASSERT_EQ (sent (isTuning).size(), 2u);
        EXPECT_EQ (entryOf (sent (isTuning)[0], 61), Bytes ({ 61, 61, 0, 0 }));

        capture.clear();
        setPad (0, 100);
        const auto played = capture.bytes();
        ASSERT_GE (played.size(), 4u);
        EXPECT_EQ (std::vector<Bytes> (played.begin(), played.begin() + 4),
                   std::vector<Bytes> ({ { 0xe1, 8129 & 127, 8129 >> 7 }, controller (2, 74, 64), channelPressure (2, 0), noteOn (2, 61, 61) }));
        setPad (0, 0);
        EXPECT_EQ (synth.soundingMemberNotes(), 0);
        EXPECT_EQ (synth.violations(), std::vector<std::string>());

        // Back to the built-in tuning in the MPE mode: the synthesiser already plays 12-tone equal.
        capture.clear();
        engine.changeTuning (Tuning());
        EXPECT_TRUE (sent (isTuning).empty());
    }

    // A new run and a new subscriber hear the tuning; with the built-in one nothing extra is sent.
    TEST_F (EngineTest, ARunAndASubscriberAreToldTheTuningAndOnlyIfThereIsOne)
    {
        engine.onRun();
        engine.greetSubscriber();
        EXPECT_TRUE (sent (isTuning).empty());

        engine.changeTuning (nineteenSteps());
        capture.clear();
        engine.onRun();
        EXPECT_EQ (sent (isTuning).size(), 2u);

        capture.clear();
        engine.greetSubscriber();
        EXPECT_EQ (sent (isTuning).size(), 2u);

        // Back to the built-in tuning: the synthesiser is returned to 12-tone equal once.
        capture.clear();
        engine.changeTuning (Tuning());
        EXPECT_EQ (sent (isTuning).size(), 2u);
        capture.clear();
        engine.greetSubscriber();
        EXPECT_TRUE (sent (isTuning).empty());
    }

    // A key that the keyboard mapping leaves out plays nothing, in every mode.
    TEST_F (EngineTest, AnUnmappedKeyPlaysNothing)
    {
        juce::String error;
        engine.changeTuning (*Tuning::fromFiles ({ "12.scl", equalStepsScale (12), "white.kbm", "2\n0\n127\n60\n60\n261.6\n1\n0\nx\n" }, error));
        setNote (0, 61);
        setNote (1, 62);

        for (const auto mode : { ExpressionMode::polyAftertouch, ExpressionMode::mpe })
        {
            engine.changeExpressionOutput ([&] { settings.expressionMode = mode; });
            capture.clear();
            setPad (0, 100);
            setPad (1, 100);
            setPad (0, 0);
            setPad (1, 0);

            EXPECT_EQ (notes().size(), 2u);
            EXPECT_EQ (notes()[0][1], mode == ExpressionMode::mpe ? 61 : 62); // degree 1 is a 12-tone C#
        }
    }

    //==============================================================================================
    // The tuning program: a synthesiser that plays single note tuning changes only on the channels
    // that selected their program (FluidSynth) is told to select it on every channel a note goes
    // out on, before the changes.

    // Tuning bank 0 (RPN 4), then tuning program 0 (RPN 3), each closed by the null RPN.
    std::vector<Bytes> programSelection (const std::vector<int>& channels)
    {
        std::vector<Bytes> messages;

        for (const int channel : channels)
            for (const int parameter : { 4, 3 })
                for (const auto& m : { controller (channel, 101, 0), controller (channel, 100, parameter), controller (channel, 6, 0),
                                       controller (channel, 101, 127), controller (channel, 100, 127) })
                    messages.push_back (m);

        return messages;
    }

    bool namesTuningParameter (const Bytes& m)
    {
        return kindOf (m) == 0xb0 && m[1] == 100 && (m[2] == 3 || m[2] == 4);
    }

    struct ProgramCase
    {
        std::string name;
        ExpressionMode mode;
        Settings::PolyMono polyMono;
        int channel;
        int multiChannels;
        std::vector<int> selected;
    };

    using EngineTuningProgramTest = EngineCaseTest<ProgramCase>;

    // A new tuning, a new run and a new subscriber each hear the selection on every channel a note
    // would go out on, and on no other, then the tuning itself and nothing else.
    TEST_P (EngineTuningProgramTest, EveryChannelPlayedSelectsTheProgramBeforeTheTuning)
    {
        const auto& c = GetParam();
        settings.channel = c.channel;
        settings.numMultiChannels = c.multiChannels;
        settings.polyMono = c.polyMono;
        engine.changeExpressionOutput ([&] { settings.expressionMode = c.mode; });

        const std::vector<std::pair<const char*, std::function<void()>>> ways {
            { "a new tuning", [this] { engine.changeTuning (nineteenSteps()); } },
            { "a run's start", [this] { engine.onRun(); } },
            { "a new subscriber", [this] { engine.greetSubscriber(); } },
        };

        for (const auto& [way, tell] : ways)
        {
            capture.clear();
            tell();

            const auto all = capture.bytes();
            const auto expected = programSelection (c.selected);
            ASSERT_EQ (all.size(), expected.size() + 2) << way;
            EXPECT_EQ (std::vector<Bytes> (all.begin(), all.begin() + (long) expected.size()), expected) << way;
            EXPECT_EQ (sent (isTuning).size(), 2u) << way;
        }
    }

    INSTANTIATE_TEST_SUITE_P (
        Table, EngineTuningProgramTest,
        ::testing::Values (
            ProgramCase { "PolyAftertouchOnItsChannel", ExpressionMode::polyAftertouch, Settings::PolyMono::polyphonic, 5, 8, { 5 } },
            ProgramCase { "MonoOnItsChannel", ExpressionMode::oneController, Settings::PolyMono::monoLegato, 16, 8, { 16 } },
            ProgramCase { "NoExpressionOnItsChannel", ExpressionMode::expressionOff, Settings::PolyMono::monoRetrigger, 1, 8, { 1 } },
            ProgramCase { "PerNoteControllerOnEveryRotatingChannel", ExpressionMode::controllerPerNote, Settings::PolyMono::polyphonic, 9, 4, { 1, 2, 3, 4 } }),
        CaseName());

    // The built-in tuning, never left, sends nothing; the MPE mode bends its notes and selects no
    // program; leaving it selects the program before the synthesiser is retuned; returning to the
    // built-in tuning retunes it with no new selection.
    TEST_F (EngineTest, OnlyAScalaTuningOutsideMpeSelectsTheProgram)
    {
        engine.onRun();
        engine.greetSubscriber();
        engine.changeTuning (Tuning());
        EXPECT_TRUE (capture.bytes().empty());

        engine.changeExpressionOutput ([this] { settings.expressionMode = ExpressionMode::mpe; });
        engine.changeTuning (nineteenSteps());
        engine.onRun();
        engine.greetSubscriber();
        engine.servicePass();
        EXPECT_TRUE (sent (namesTuningParameter).empty());
        EXPECT_TRUE (sent (isTuning).empty());

        capture.clear();
        engine.changeExpressionOutput ([this] { settings.expressionMode = ExpressionMode::polyAftertouch; });
        const auto toldOnLeaving = sent ([] (const Bytes& m) { return namesTuningParameter (m) || isTuning (m); });
        ASSERT_EQ (toldOnLeaving.size(), 4u);
        EXPECT_EQ (toldOnLeaving[0], controller (1, 100, 4));
        EXPECT_EQ (toldOnLeaving[1], controller (1, 100, 3));

        capture.clear();
        engine.changeTuning (Tuning());
        EXPECT_EQ (sent (isTuning).size(), 2u);
        EXPECT_TRUE (sent (namesTuningParameter).empty());
    }

    // A channel or a count of multi channels changed from the window while the tuning stays: the
    // next pass selects the program on the channels newly played, before their notes, and only
    // once; in the built-in tuning it selects nothing.
    TEST_F (EngineTest, ChannelsNewlyPlayedSelectTheProgramBeforeTheirFirstNote)
    {
        const auto rpnOrNote = [] (const Bytes& m) { return isNote (m) || (kindOf (m) == 0xb0 && (m[1] == 101 || m[1] == 100 || m[1] == 6)); };
        settings.thin = 0.0f;
        setNote (0, 61);
        engine.changeTuning (nineteenSteps());

        capture.clear();
        settings.channel = 7;
        engine.servicePass();
        setPad (0, 100);
        setPad (0, 0);
        engine.servicePass();
        auto expected = programSelection ({ 7 });
        expected.push_back (noteOn (7, 61, 61));
        expected.push_back (noteOff (7, 61));
        EXPECT_EQ (sent (rpnOrNote), expected);

        // Channel 1 heard it with the tuning, channel 7 above.
        capture.clear();
        engine.changeExpressionOutput ([this] { settings.expressionMode = ExpressionMode::controllerPerNote; });
        engine.servicePass();
        settings.numMultiChannels = 10;
        engine.servicePass();
        engine.servicePass();
        EXPECT_EQ (sent (rpnOrNote), programSelection ({ 2, 3, 4, 5, 6, 8, 9, 10 }));
        EXPECT_TRUE (sent (isTuning).empty());

        capture.clear();
        engine.changeTuning (Tuning());
        settings.numMultiChannels = 16;
        engine.servicePass();
        EXPECT_TRUE (sent (namesTuningParameter).empty());
    }

    //==============================================================================================
    // The MPE zone's channels: a member never sounds one key twice, and when the zone ends its
    // channels go back to what a synthesiser expects outside MPE.

    Bytes pitchBend (int channel, int value)
    {
        return { 0xe0 + channel - 1, value & 127, value >> 7 };
    }

    struct MpeKeyCase
    {
        std::string name;
        int members;
        bool inNineteenSteps;
        std::vector<int> padNotes; // the layout's notes of pads 0, 1, ..., pressed in turn
        std::vector<Bytes> notesWhilePressed;
    };

    using EngineMpeKeyTest = EngineCaseTest<MpeKeyCase>;

    // Every pad is pressed in turn, then every pad let go: no key sounds twice on a member, and
    // each note on has a note off of its own, the note that gave its member up included.
    TEST_P (EngineMpeKeyTest, NeverSoundsAKeyTwiceOnAMember)
    {
        const auto& c = GetParam();
        MpeReceiver synth (midiIO);
        settings.mpeMemberChannels = c.members;

        if (c.inNineteenSteps)
            engine.changeTuning (nineteenSteps());

        engine.changeExpressionOutput ([this] { settings.expressionMode = ExpressionMode::mpe; });
        capture.clear();

        for (int pad = 0; pad < (int) c.padNotes.size(); ++pad)
        {
            setNote (pad, c.padNotes[(size_t) pad]);
            setPad (pad, 120);
        }

        EXPECT_EQ (notes(), c.notesWhilePressed);

        for (int pad = 0; pad < (int) c.padNotes.size(); ++pad)
            setPad (pad, 0);

        std::map<std::pair<int, int>, int> soundingByChannelAndKey;

        for (const auto& m : notes())
            soundingByChannelAndKey[{ (m[0] & 0x0f) + 1, m[1] }] += kindOf (m) == 0x90 ? 1 : -1;

        for (const auto& [channelAndKey, sounding] : soundingByChannelAndKey)
            EXPECT_EQ (sounding, 0) << "channel " << channelAndKey.first << ", key " << channelAndKey.second;

        EXPECT_EQ (synth.violations(), std::vector<std::string>());
    }

    // In 19 steps the layout's notes 61 and 62 both go out as key 61, and 64 as key 63.
    INSTANTIATE_TEST_SUITE_P (
        Table, EngineMpeKeyTest,
        ::testing::Values (
            MpeKeyCase { "MoreNotesThanMembers", 2, false, { 60, 62, 60 }, { noteOn (2, 60, 73), noteOn (3, 62, 73), noteOn (3, 60, 73) } },
            MpeKeyCase { "EveryMemberSoundsTheKey",
                         2,
                         false,
                         { 60, 62, 60, 60 },
                         { noteOn (2, 60, 73), noteOn (3, 62, 73), noteOn (3, 60, 73), noteOff (2, 60), noteOn (2, 60, 73) } },
            MpeKeyCase { "TwoPadsOfOneNoteOnOneMember", 1, false, { 60, 60 }, { noteOn (2, 60, 73), noteOff (2, 60), noteOn (2, 60, 73) } },
            MpeKeyCase { "TwoLayoutNotesOfOneKey", 2, true, { 61, 64, 62 }, { noteOn (2, 61, 73), noteOn (3, 63, 73), noteOn (3, 61, 73) } },
            MpeKeyCase { "TwoLayoutNotesOfOneKeyOnOneMember", 1, true, { 61, 62 }, { noteOn (2, 61, 73), noteOff (2, 61), noteOn (2, 61, 73) } }),
        CaseName());

    enum class ZoneEnd
    {
        modeSwitch,
        presetLoad,
        presetSwitch
    };

    struct ZoneEndCase
    {
        std::string name;
        ZoneEnd way;
    };

    using EngineZoneEndTest = EngineCaseTest<ZoneEndCase>;

    // Members bent by notes of a tuning, one of them still held: once the zone ends, by a switch of
    // mode or a preset of another mode (loaded from the file box, or from a slot with every note
    // stopped first), no channel is left bent nor at the members' range.
    TEST_P (EngineZoneEndTest, LeavesEveryChannelCentredAtTwoSemitones)
    {
        MpeReceiver synth (midiIO);
        settings.mpeMemberChannels = 4;
        engine.changeTuning (nineteenSteps());
        engine.changeExpressionOutput ([this] { settings.expressionMode = ExpressionMode::mpe; });

        for (const auto& [pad, note] : { std::pair { 0, 61 }, std::pair { 1, 64 }, std::pair { 2, 62 } })
        {
            setNote (pad, note);
            setPad (pad, 120);
        }

        setPad (1, 0);
        setPad (2, 0);
        ASSERT_EQ (synth.pitchBend (2), 8129);
        ASSERT_EQ (synth.bendRange (2), 48);

        Settings perNote;
        perNote.expressionMode = ExpressionMode::controllerPerNote;
        const auto preset = perNote.buildDataTree();
        const auto loadPreset = [&] { settings.applyPreset (preset); };

        switch (GetParam().way)
        {
            case ZoneEnd::modeSwitch: engine.changeExpressionOutput ([this] { settings.expressionMode = ExpressionMode::polyAftertouch; }); break;
            case ZoneEnd::presetLoad: engine.changeExpressionOutput (loadPreset); break;
            case ZoneEnd::presetSwitch: engine.switchSettings (loadPreset); break;
        }

        EXPECT_EQ (synth.memberChannels(), 0);

        for (int channel = 1; channel <= MidiIO::lastChannel; ++channel)
        {
            EXPECT_EQ (synth.pitchBend (channel), 8192) << "channel " << channel;
            EXPECT_EQ (synth.bendRange (channel), 2) << "channel " << channel;
        }

        setPad (0, 0);
        EXPECT_EQ (synth.soundingMemberNotes(), 0);
        EXPECT_EQ (synth.violations(), std::vector<std::string>());
    }

    INSTANTIATE_TEST_SUITE_P (Table, EngineZoneEndTest,
                              ::testing::Values (ZoneEndCase { "ASwitchOfExpressionMode", ZoneEnd::modeSwitch },
                                                 ZoneEndCase { "APresetOfAnotherMode", ZoneEnd::presetLoad },
                                                 ZoneEndCase { "APresetSlotOfAnotherMode", ZoneEnd::presetSwitch }),
                              CaseName());

    // Outside the MPE mode a panic centres the bend of every channel a note went out on, in this
    // mode or an earlier one, and of no other; the synthesiser may have missed the end of a zone.
    TEST_F (EngineTest, PanicOutsideMpeCentresTheBendOfEveryChannelPlayed)
    {
        settings.mpeMemberChannels = 2;
        engine.changeTuning (nineteenSteps());
        engine.changeExpressionOutput ([this] { settings.expressionMode = ExpressionMode::mpe; });
        setNote (0, 61);
        setNote (1, 64);

        for (int value : { 120, 0 })
            for (int pad : { 0, 1 })
                setPad (pad, value);

        engine.changeExpressionOutput ([this] {
            settings.expressionMode = ExpressionMode::polyAftertouch;
            settings.channel = 5;
        });

        setPad (0, 120);
        setPad (0, 0);
        capture.clear();
        engine.panic();

        EXPECT_EQ (sent ([] (const Bytes& m) { return kindOf (m) == 0xe0; }),
                   std::vector<Bytes> ({ pitchBend (2, 8192), pitchBend (3, 8192), pitchBend (5, 8192) }));
    }

    //==============================================================================================
    // Sliders and buttons

    struct SliderCase
    {
        std::string name;
        int slider;
        int position;
        int slider1CC;
        std::vector<Bytes> expected;
    };

    using EngineSliderTest = EngineCaseTest<SliderCase>;

    TEST_P (EngineSliderTest, SendsItsControllerOnTheBaseChannel)
    {
        const auto& c = GetParam();
        settings.slider1CC = c.slider1CC;
        surface.sliders[(size_t) c.slider] = c.position;

        send();
        EXPECT_EQ (capture.bytes(), c.expected);
    }

    // Slider 0 sends controller 2 by default.
    INSTANTIATE_TEST_SUITE_P (Table, EngineSliderTest,
                              ::testing::Values (SliderCase { "Slider0FullScale", 0, 4095, 11, { controller (1, 2, 127) } },
                                                 SliderCase { "Slider1MidScale", 1, 1000, 7, { controller (1, 7, 31) } },
                                                 SliderCase { "Slider1PortamentoAtHalfResolution", 1, 4095, 5, { controller (1, 5, 63) } },
                                                 SliderCase { "Slider0AtHalfResolutionWhenSlider1IsPortamento", 0, 4095, 5, { controller (1, 2, 63) } },
                                                 SliderCase { "ReleasedSliderSendsNothing", 0, 4096, 11, {} }),
                              CaseName());

    struct ButtonCase
    {
        std::string name;
        int button;
        int entryAfter; // of an entry 120
    };

    using EngineButtonTest = EngineCaseTest<ButtonCase>;

    TEST_P (EngineButtonTest, PressTransposesTheActiveLayoutAndReleaseDoesNothing)
    {
        const auto& c = GetParam();
        auto& data = settings;
        setNote (0, 120);
        data.ledRefreshRequest = Settings::noRefresh;

        // The velocity, and with it the transposition, comes with the report after the press.
        surface.buttons[(size_t) c.button] = 100;
        send();
        send();
        EXPECT_EQ (data.isoLayout.isoNote[0], c.entryAfter);

        // Inside the pass the layout is resolved again and a full LED refresh posted.
        EXPECT_EQ (data.isoLayout.resolvedLeds[0], data.isoLayout.pitchClassLeds[NoteLayout::pitchClassOf (c.entryAfter)]);
        EXPECT_EQ (data.ledRefreshRequest.exchange (Settings::noRefresh), Settings::refreshAllPads);

        surface.buttons[(size_t) c.button] = 0;
        send();
        EXPECT_EQ (data.isoLayout.isoNote[0], c.entryAfter);
        EXPECT_TRUE (capture.bytes().empty());
        EXPECT_EQ (data.ledRefreshRequest.load(), Settings::noRefresh);
    }

    INSTANTIATE_TEST_SUITE_P (Table, EngineButtonTest,
                              ::testing::Values (ButtonCase { "Button0OctaveDown", 0, 108 }, ButtonCase { "Button1OctaveUpWraps", 1, 12 },
                                                 ButtonCase { "Button2SemitoneDown", 2, 119 }, ButtonCase { "Button3SemitoneUp", 3, 121 }),
                              CaseName());

    TEST_F (EngineTest, ButtonTransposesTheFreeLayoutWhenItIsActive)
    {
        auto& data = settings;
        data.activateLayout (data.freeLayout);
        const int isoBefore = data.isoLayout.isoNote[0];
        const int arbBefore = data.freeLayout.freeNote[0];

        surface.buttons[3] = 100;
        send();
        send();

        EXPECT_EQ (data.freeLayout.freeNote[0], arbBefore + 1);
        EXPECT_EQ (data.isoLayout.isoNote[0], isoBefore);
    }

    //==============================================================================================
    // Timing of the loop

    struct FirstEventCase
    {
        std::string name;
        std::function<void (Surface&)> touch;
    };

    using EngineWaitTest = EngineCaseTest<FirstEventCase>;

    TEST_P (EngineWaitTest, WaitsFiveMillisecondsUntilTheFirstEventThenThePollInterval)
    {
        settings.pollInterval = 3;
        EXPECT_EQ (engine.waitInterval(), 5);

        send();
        EXPECT_EQ (engine.waitInterval(), 5);

        // A button's event comes with its velocity, one report after the press.
        GetParam().touch (surface);
        send();
        send();
        EXPECT_EQ (engine.waitInterval(), 3);

        engine.device().disconnect();
        engine.device().connect (0);
        EXPECT_EQ (engine.waitInterval(), 3);
    }

    INSTANTIATE_TEST_SUITE_P (Table, EngineWaitTest,
                              ::testing::Values (FirstEventCase { "Pad", [] (Surface& s) { s.pads[0] = 100; } },
                                                 FirstEventCase { "Slider", [] (Surface& s) { s.sliders[1] = 2000; } },
                                                 FirstEventCase { "Button", [] (Surface& s) { s.buttons[2] = 100; } }),
                              CaseName());

    //==============================================================================================
    // LED refresh

    // By scale the controller gets the scale's root red and its other notes yellow: the isomorphic
    // default from note 30 in D dorian, whose root D (38 on pad 4) is red and F# (30 on pad 0) dark.
    TEST_F (EngineTest, ByScaleTheControllerGetsTheRootRedAndTheScaleYellow)
    {
        settings.setScale (4, 2);
        settings.isoLayout.setSettingMode (LedSettingMode::byScale);
        engine.serviceLedRequest();

        std::vector<int> yellow, red;

        for (int pad = 0; pad < 48; ++pad)
        {
            const int aboveD = (settings.isoLayout.isoNote[pad] - 2 + 120) % 12;
            if (aboveD == 0)
                red.push_back (pad);
            else if (Scales::all[4].contains (aboveD))
                yellow.push_back (pad);
        }

        const auto written = drainLeds();
        ASSERT_FALSE (written.empty());
        EXPECT_EQ (written.back(), ledReport (yellow, red, true));
        EXPECT_EQ (std::count (red.begin(), red.end(), 4), 1); // pad 4, note 38
        EXPECT_EQ (std::count (yellow.begin(), yellow.end(), 0), 0);
    }

    // A request is taken once, and painted from the active layout.
    TEST_F (EngineTest, RefreshSendsTheActiveLayoutsLedsOnce)
    {
        auto& data = settings;
        data.activateLayout (data.freeLayout);
        data.isoLayout.resolvedLeds.fill (1);
        data.freeLayout.resolvedLeds.fill (0);
        data.freeLayout.resolvedLeds.set (5, 2);

        data.ledRefreshRequest = Settings::refreshAllPads;
        engine.serviceLedRequest();
        EXPECT_EQ (drainLeds(), std::vector<HidDouble::Report> ({ ledReport ({}, { 5 }, true) }));

        EXPECT_EQ (data.ledRefreshRequest.load(), Settings::noRefresh);
        engine.serviceLedRequest();
        EXPECT_TRUE (drainLeds().empty());
    }
}

} // namespace padloom
