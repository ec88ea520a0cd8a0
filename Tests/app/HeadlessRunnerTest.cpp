#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <initializer_list>
#include <memory>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include <unistd.h>

#include "support/CapturedStdout.h"
#include "app/HeadlessRunner.h"
#include "support/EqualSteps.h"
#include "support/Fifo.h"
#include "support/HidDouble.h"
#include "support/ListeningSynth.h"
#include "support/MessageThread.h"
#include "support/MidiCapture.h"
#include "support/StubControllerEvents.h"

namespace padloom
{

// Padloom without its window: the preset it is given decides what the pads play, and its end
// leaves the controller as closing the window does.
namespace
{
    using namespace std::chrono_literals;
    using Result = ConnectOutcome::Result;

    class HeadlessRunnerTest : public ::testing::Test
    {
    protected:
        HeadlessRunnerTest()
        {
            folder.createDirectory();
            HidDouble::reset();
            make();
        }

        ~HeadlessRunnerTest() override
        {
            end();
            folder.deleteRecursively();
        }

        // The preset of a new model with another edit mode and first notes for pad 0 in both
        // layouts, written as a file, in the keys of the file format.
        juce::File presetWith (int editMode, int isoNote0, int arbNote0)
        {
            auto tree = Settings().buildDataTree();
            tree.setProperty ("editMode", editMode, nullptr);
            tree.getChildWithName ("isoNote").setProperty ("i0", isoNote0, nullptr);
            tree.getChildWithName ("arbNote").setProperty ("i0", arbNote0, nullptr);
            const auto file = folder.getChildFile ("live.manta");
            EXPECT_TRUE (PresetFile::write (tree, file));
            return file;
        }

        // An instrument that hears of controllers coming and going only what the test says, never
        // of one on the machine, and a runner that plays it.
        void make()
        {
            end();
            auto stub = std::make_unique<StubControllerEvents>();
            events = stub.get();
            instrument = std::make_unique<Instrument> (std::move (stub));
            runner = std::make_unique<HeadlessRunner> (*instrument);
        }

        // As the headless process ends.
        void end()
        {
            runner.reset();
            instrument.reset();
        }

        bool dispatchUntil (const std::function<bool()>& condition)
        {
            for (int waited = 0; waited < 10000 && ! condition(); waited += 10)
                juce::MessageManager::getInstance()->runDispatchLoopUntil (10);

            return condition();
        }

        juce::ScopedJuceInitialiser_GUI gui;
        // A folder of its own: ctest runs tests in parallel processes.
        const juce::File folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("padloom-headless-" + juce::Uuid().toString());
        StubControllerEvents* events = nullptr; // the instrument's
        std::unique_ptr<Instrument> instrument;
        std::unique_ptr<HeadlessRunner> runner;
    };

    //==============================================================================================
    TEST_F (HeadlessRunnerTest, PlaysThePresetsLayoutAndEndsAsTheWindowCloses)
    {
        const auto controller = HidDouble::attach (L"4711");
        ListeningSynth synth (instrument->midiIO);
        CapturedStdout::start();

        ASSERT_TRUE (runner->loadPreset (presetWith ((int) Settings::EditMode::isoLayoutEditor, 50, 70)));
        const auto outcome = runner->start();
        ASSERT_EQ (outcome.result, Result::connected);
        EXPECT_EQ (outcome.serial, 4711);
        ASSERT_TRUE (HidDouble::waitForWrittenReports (controller, 1, 5s));

        {
            MidiCapture capture (instrument->midiIO);
            HidDouble::queueInput (controller, HidDouble::MantaReport().pad (0, 100));
            HidDouble::queueInput (controller, HidDouble::MantaReport().pad (0, 120));
            ASSERT_TRUE (dispatchUntil ([&] { return ! capture.bytes().empty(); }));
            const auto noteOn = capture.bytes().front();
            ASSERT_EQ (noteOn.size(), 3u);
            EXPECT_EQ (noteOn[0], 0x90);
            EXPECT_EQ (noteOn[1], 50);
        }

        end();
        const auto printed = CapturedStdout::take();

        EXPECT_EQ (synth.soundingCount(), 0);
        EXPECT_TRUE (HidDouble::allLedsDark (HidDouble::writtenReports (controller).back()));
        EXPECT_EQ (HidDouble::openHandleCount(), 0);

        for (const char* line : { "loaded preset ", "editMode = 3\n", "Connected successfully to serial 4711\n" })
            EXPECT_NE (printed.find (line), std::string::npos) << line << " in\n" << printed;
    }

    // As the window shows the preset's editor: a layout editor's mode makes its layout active, a
    // curve editor's leaves the isomorphic layout, which nothing else made inactive.
    TEST_F (HeadlessRunnerTest, TheEditModeChoosesTheLayout)
    {
        const std::pair<int, int> notesByEditMode[] = {
            { (int) Settings::EditMode::lineGraphEditor, 50 },
            { (int) Settings::EditMode::dragMapperEditor, 50 },
            { (int) Settings::EditMode::isoLayoutEditor, 50 },
            { (int) Settings::EditMode::freeLayoutEditor, 70 },
        };

        for (const auto& [editMode, note] : notesByEditMode)
        {
            SCOPED_TRACE ("editMode " + std::to_string (editMode));
            make();

            ASSERT_TRUE (runner->loadPreset (presetWith (editMode, 50, 70)));
            EXPECT_EQ (runner->start().result, Result::notFound);
            EXPECT_EQ (instrument->settings.activeNote (0), note);
        }
    }

    // The preset's line graph is played whichever editor it names, though none is ever shown.
    TEST_F (HeadlessRunnerTest, ThePresetsLineGraphIsPlayedWithALayoutsEditMode)
    {
        auto tree = Settings().buildDataTree();
        tree.setProperty ("editMode", (int) Settings::EditMode::isoLayoutEditor, nullptr);
        auto nodes = tree.getChildWithName ("lineGraphNodes");
        nodes.setProperty ("numNodes", 2, nullptr);
        nodes.setProperty ("x0", 0.0, nullptr);
        nodes.setProperty ("y0", 1.0, nullptr);
        nodes.setProperty ("x1", 210.0, nullptr);
        nodes.setProperty ("y1", 1.0, nullptr);
        const auto file = folder.getChildFile ("flat.manta");
        ASSERT_TRUE (PresetFile::write (tree, file));

        make();
        ASSERT_TRUE (runner->loadPreset (file));
        runner->start();

        // The built-in diagonal would give 0.5 here.
        EXPECT_EQ (instrument->settings.activeLevel (105), 1.0f);
        EXPECT_EQ (instrument->settings.activeLevel (210), 1.0f);
    }

    // Expression goes to the port the preset routes it to, headless as in the window.
    TEST_F (HeadlessRunnerTest, ExpressionGoesToThePortThePresetRoutesItTo)
    {
        Settings saved;
        saved.expressionMode = Settings::ExpressionMode::oneController;
        saved.ccToUse = 11;
        saved.expressionOnExpPort = true;
        const auto file = folder.getChildFile ("routed.manta");
        ASSERT_TRUE (saved.writePresetFile (file));

        const auto controller = HidDouble::attach (L"4711");
        ASSERT_TRUE (runner->loadPreset (file));
        ASSERT_EQ (runner->start().result, Result::connected);

        MidiCapture capture (instrument->midiIO);
        HidDouble::queueInput (controller, HidDouble::MantaReport().pad (0, 100));
        HidDouble::queueInput (controller, HidDouble::MantaReport().pad (0, 120));
        ASSERT_TRUE (dispatchUntil ([&] { return ! capture.bytesOn (MidiIO::Port::exp).empty(); }));

        const auto expression = capture.bytesOn (MidiIO::Port::exp).front();
        ASSERT_EQ (expression.size(), 3u);
        EXPECT_EQ (expression[0], 0xB0);
        EXPECT_EQ (expression[1], 11);

        for (const auto& message : capture.bytesOn (MidiIO::Port::main))
            EXPECT_NE (message[0] & 0xF0, 0xB0) << "a controller on the main port";
    }

    // The command line's tuning replaces the preset's: an MPE preset saved in 12 steps plays 19,
    // each note bent to its pitch.
    TEST_F (HeadlessRunnerTest, TheTuningGivenReplacesThePresetsAndBendsItsMpeNotes)
    {
        Settings saved;
        saved.expressionMode = Settings::ExpressionMode::mpe;
        saved.isoLayout.isoNote.set (0, 61);
        const auto preset = folder.getChildFile ("mpe.manta");
        ASSERT_TRUE (saved.writePresetFile (preset));

        const auto scaleFile = folder.getChildFile ("19.scl");
        ASSERT_TRUE (scaleFile.replaceWithText (equalStepsScale (19)));

        const auto controller = HidDouble::attach (L"4711");
        CapturedStdout::start();
        const bool loaded = runner->loadPreset (preset) && runner->loadTuning (scaleFile, juce::File());
        const auto printed = CapturedStdout::take();
        ASSERT_TRUE (loaded) << printed;
        EXPECT_NE (printed.find ("tuning 19.scl: 19 steps to the period\n"), std::string::npos) << printed;
        ASSERT_EQ (runner->start().result, Result::connected);

        MidiCapture capture (instrument->midiIO);
        HidDouble::queueInput (controller, HidDouble::MantaReport().pad (0, 100));
        const auto isNoteOn = [] (const std::vector<int>& m) { return (m[0] & 0xf0) == 0x90; };
        ASSERT_TRUE (dispatchUntil ([&] {
            const auto b = capture.bytes();
            return std::any_of (b.begin(), b.end(), isNoteOn);
        }));

        // 63.158 cents above middle C: 61 bent down 36.842 cents at 48 semitones, the bend first.
        const auto played = capture.bytes();
        const auto noteOn = std::find_if (played.begin(), played.end(), isNoteOn);
        ASSERT_GE (noteOn - played.begin(), 3);
        EXPECT_EQ (*noteOn, std::vector<int> ({ 0x91, 61, (*noteOn)[2] }));
        EXPECT_EQ (*(noteOn - 3), std::vector<int> ({ 0xe1, 8129 & 127, 8129 >> 7 }));
    }

    // Program changes on MantaIn switch presets while a pad is held: its note stops, nothing
    // sounds until a pad is touched again, and the new preset's layout is lit at once; an empty
    // slot and a file that cannot be loaded change nothing.
    TEST_F (HeadlessRunnerTest, ProgramChangesSwitchPresetsWithEveryNoteStopped)
    {
        const auto slots = folder.getChildFile ("slots");
        slots.createDirectory();
        presetWith ((int) Settings::EditMode::isoLayoutEditor, 50, 70).copyFileTo (slots.getChildFile ("a first.manta"));
        presetWith ((int) Settings::EditMode::isoLayoutEditor, 64, 70).copyFileTo (slots.getChildFile ("b second.manta"));
        slots.getChildFile ("3 broken.manta").replaceWithText ("no preset here");

        const auto controller = HidDouble::attach (L"4711");
        CapturedStdout::start();
        ASSERT_TRUE (runner->usePresets (slots, false));
        ASSERT_EQ (runner->start().result, Result::connected);
        EXPECT_EQ (instrument->currentSlot(), 1);

        MidiCapture capture (instrument->midiIO);
        HidDouble::queueInput (controller, HidDouble::MantaReport().pad (0, 100));
        ASSERT_TRUE (dispatchUntil ([&] { return ! capture.bytes().empty(); }));
        EXPECT_EQ (capture.bytes().front(), std::vector<int> ({ 0x90, 50, capture.bytes().front()[2] }));

        const auto ledsBefore = HidDouble::writtenReports (controller).size();
        capture.clear();
        instrument->controlInput.receive (juce::MidiMessage::programChange (16, 1));
        ASSERT_TRUE (dispatchUntil ([&] { return instrument->currentSlot() == 2; }));
        EXPECT_EQ (capture.bytes(), std::vector<std::vector<int>> ({ { 0x80, 50, 0 } }));
        EXPECT_EQ (instrument->settings.isoLayout.isoNote[0], 64);
        ASSERT_TRUE (dispatchUntil ([&] { return HidDouble::writtenReports (controller).size() > ledsBefore; }));

        // Still held, and pressed harder: no note until it is touched again.
        capture.clear();
        HidDouble::queueInput (controller, HidDouble::MantaReport().pad (0, 120));
        HidDouble::queueInput (controller, HidDouble::MantaReport().pad (0, -128));
        HidDouble::queueInput (controller, HidDouble::MantaReport().pad (0, 100));
        ASSERT_TRUE (dispatchUntil ([&] { return ! capture.bytes().empty(); }));
        EXPECT_EQ (capture.bytes().front()[0], 0x90);
        EXPECT_EQ (capture.bytes().front()[1], 64);

        for (const int program : { 2, 9 })
        {
            instrument->controlInput.receive (juce::MidiMessage::programChange (16, program));
            juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
        }

        EXPECT_EQ (instrument->currentSlot(), 2);
        EXPECT_EQ (instrument->settings.isoLayout.isoNote[0], 64);

        const auto printed = CapturedStdout::take();

        for (const char* line : { "Preset slot 1: a first.manta\n", "Preset slot 2: b second.manta\n",
                                  "3 broken.manta is not an XML file; nothing was loaded\n", "No preset in slot 10; nothing changed\n" })
            EXPECT_NE (printed.find (line), std::string::npos) << line << " in\n" << printed;
    }

    TEST_F (HeadlessRunnerTest, APresetThatCannotBeLoadedSaysWhyOnStandardError)
    {
        folder.getChildFile ("text.manta").replaceWithText ("no preset here");
        folder.getChildFile ("other.manta").replaceWithText ("<other/>");
        folder.getChildFile ("evil.manta").replaceWithText ("<!DOCTYPE dataTree [<!ENTITY a \"x&a;\">]><dataTree a=\"&a;\"/>");

        const std::pair<const char*, const char*> cases[] = {
            { "missing.manta", "Padloom: Could not read missing.manta; nothing was loaded\n" },
            { "text.manta", "Padloom: text.manta is not an XML file; nothing was loaded\n" },
            { "other.manta", "Padloom: other.manta is not a Padloom preset; nothing was loaded\n" },
            { "evil.manta", "Padloom: evil.manta: not a Padloom preset: it declares a document type or entities, "
                            "which presets never do; nothing was loaded\n" },
        };

        for (const auto& [name, said] : cases)
        {
            testing::internal::CaptureStderr();
            EXPECT_FALSE (runner->loadPreset (folder.getChildFile (name)));
            EXPECT_EQ (testing::internal::GetCapturedStderr(), said);
        }
    }

    // Standard output as far as it has been printed, read while the test goes on: it goes to a
    // file of its own for the object's life, which is read again at each look, so no line written
    // between two looks is lost.
    class PrintedSoFar
    {
    public:
        PrintedSoFar()
        {
            padloom::flushLog();
            std::fflush (stdout);
            ::unlink (path);
            ::dup2 (file, STDOUT_FILENO);
        }

        // What went to the file, the test's own failure messages among it, is shown when the
        // test failed.
        ~PrintedSoFar()
        {
            const auto printed = text();
            std::fflush (stdout);
            ::dup2 (savedStdout, STDOUT_FILENO);
            ::close (savedStdout);
            ::close (file);

            if (::testing::Test::HasFailure())
                std::printf ("--- printed during the test:\n%s", printed.c_str());
        }

        // Read at offsets, so the writes' own position in the file stays where they left it.
        std::string text()
        {
            padloom::flushLog();
            std::string printed;
            char chunk[4096];

            while (const auto length = ::pread (file, chunk, sizeof (chunk), (off_t) printed.size()))
            {
                if (length < 0)
                    break;

                printed.append (chunk, (size_t) length);
            }

            return printed;
        }

    private:
        char path[32] = "/tmp/padloom-printed-XXXXXX";
        const int savedStdout = ::dup (STDOUT_FILENO);
        const int file = ::mkstemp (path);
    };

    // True when the lines were printed in this order, each after the one before.
    bool printedInOrder (const std::string& printed, std::initializer_list<const char*> lines)
    {
        size_t at = 0;

        for (const std::string line : lines)
        {
            at = printed.find (line + "\n", at);

            if (at == std::string::npos)
                return false;

            at += line.size();
        }

        return true;
    }

    // A board without a screen is never touched: a controller plugged in after the start, or
    // again after it was lost, is connected by itself and lights the layout, and each step is
    // printed.
    TEST_F (HeadlessRunnerTest, AControllerIsConnectedWhenItAppearsAndAgainWhenItComesBack)
    {
        const char* const connected = "Connected automatically to serial 4711";
        const char* const lost = "The Manta was unexpectedly disconnected; waiting for it to come back";
        PrintedSoFar printed;
        ASSERT_EQ (runner->start().result, Result::notFound);

        const auto timesPrinted = [&printed] (const std::string& line) {
            const auto text = printed.text();
            int count = 0;

            for (auto at = text.find (line + "\n"); at != std::string::npos; at = text.find (line + "\n", at + 1))
                ++count;

            return count;
        };

        int losses = 0;

        for (const char* plugged : { "plugged in after the start", "plugged in again" })
        {
            SCOPED_TRACE (plugged);
            const auto controller = HidDouble::attach (L"4711");
            events->plugIn();

            EXPECT_TRUE (instrument->engine.isRunning());
            EXPECT_TRUE (dispatchUntil ([&] {
                const auto written = HidDouble::writtenReports (controller);
                return ! written.empty() && ! HidDouble::allLedsDark (written.back());
            }));

            // The loss is told before the controller comes back: a connection made before its
            // news arrives replaces it.
            HidDouble::detach (controller);
            events->unplug();
            ++losses;
            EXPECT_TRUE (dispatchUntil ([&] { return ! instrument->engine.isThreadRunning() && timesPrinted (lost) == losses; }));
        }

        const auto connectedTwice = [&] { return printedInOrder (printed.text(), { "Could not find an attached Manta.", connected, lost, connected, lost }); };
        EXPECT_TRUE (dispatchUntil (connectedTwice)) << printed.text();
        EXPECT_EQ (HidDouble::openCount(), 2);
        EXPECT_EQ (HidDouble::openHandleCount(), 0);
    }

    // The command line's tuning, with its mapping, replaces every preset's: a program change to a
    // preset saved in another tuning keeps playing it, and says the switch as ever.
    TEST_F (HeadlessRunnerTest, ProgramChangesKeepTheCommandLinesTuning)
    {
        juce::String error;
        const auto slots = folder.getChildFile ("slots");
        slots.createDirectory();
        Settings inThirtyOne;
        inThirtyOne.setTuning (*Tuning::fromFiles ({ "31.scl", equalStepsScale (31), {}, {} }, error));
        ASSERT_TRUE (Settings().writePresetFile (slots.getChildFile ("1 plain.manta")));
        ASSERT_TRUE (inThirtyOne.writePresetFile (slots.getChildFile ("2 thirty-one.manta")));

        const auto scale = folder.getChildFile ("19.scl"), map = folder.getChildFile ("a.kbm");
        ASSERT_TRUE (scale.replaceWithText (equalStepsScale (19)));
        ASSERT_TRUE (map.replaceWithText ("0\n0\n127\n60\n69\n440.0\n0\n"));

        ASSERT_TRUE (runner->usePresets (slots, false));
        ASSERT_TRUE (runner->loadTuning (scale, map));
        const auto given = instrument->settings.tuning.files();
        CapturedStdout::start();

        for (const int program : { 1, 0 })
        {
            instrument->controlInput.receive (juce::MidiMessage::programChange (16, program));
            EXPECT_TRUE (dispatchUntil ([&] { return instrument->currentSlot() == program + 1; }));
            EXPECT_TRUE (instrument->settings.tuning.files() == given) << "slot " << program + 1;
            EXPECT_EQ (instrument->settings.tuning.stepsPerPeriod(), 19);
            EXPECT_DOUBLE_EQ (instrument->settings.tuning.frequency (69), 440.0);
        }

        const auto printed = CapturedStdout::take();
        EXPECT_TRUE (printedInOrder (printed, { "Preset slot 2: 2 thirty-one.manta", "Preset slot 1: 1 plain.manta" })) << printed;
    }

    // A FIFO in the presets folder holds the slot its name gives; a program change to it is refused
    // by name at once, with nothing changed, where opening it would have waited for a writer.
    TEST_F (HeadlessRunnerTest, AProgramChangeToAFifoIsRefusedAtOnce)
    {
        const auto slots = folder.getChildFile ("slots");
        slots.createDirectory();
        presetWith ((int) Settings::EditMode::isoLayoutEditor, 50, 70).copyFileTo (slots.getChildFile ("1 first.manta"));
        const Fifo fifo (slots.getChildFile ("2 stray.manta"));
        ASSERT_TRUE (fifo.wasMade());

        ASSERT_TRUE (runner->usePresets (slots, false));
        instrument->controlInput.receive (juce::MidiMessage::programChange (16, 1));
        CapturedStdout::start();
        const bool returned = fifo.readReturns (asTheMessageThread ([this] { instrument->controlInput.applyReceived(); }));
        takeBackTheMessageThread();
        const auto printed = CapturedStdout::take();

        ASSERT_TRUE (returned);
        EXPECT_EQ (instrument->currentSlot(), 1);
        EXPECT_EQ (instrument->settings.isoLayout.isoNote[0], 50);
        EXPECT_NE (printed.find ("2 stray.manta: not a Padloom preset: a FIFO, not a regular file; nothing was loaded\n"), std::string::npos) << printed;
    }

    // A preset load holds the engine, and the notes with it, only to store what it read: the
    // preset's Scala text is parsed before the engine lock is taken. Seen through a text that no
    // longer makes a tuning, whose parse reports it: a run starting on another thread holds the
    // engine lock (in the MPE mode the zone's messages go out under it, and the first of them
    // waits) until the report is printed, or for ten seconds if it never comes while the lock is
    // held.
    TEST_F (HeadlessRunnerTest, APresetsTuningIsParsedBeforeTheEngineLockIsTaken)
    {
        auto tree = Settings().buildDataTree();
        juce::ValueTree tuning ("tuning");
        tuning.setProperty ("scaleName", "broken.scl", nullptr);
        tuning.setProperty ("scale", "broken\n2\n100.0\n", nullptr);
        tree.appendChild (tuning, nullptr);
        const auto preset = folder.getChildFile ("broken.manta");
        ASSERT_TRUE (PresetFile::write (tree, preset));

        struct EngineHolder : MidiIO::Listener
        {
            explicit EngineHolder (PrintedSoFar& printedToWatch) : printed (printedToWatch) {}

            void midiMessageSent (MidiIO::Port, const juce::MidiMessage&, bool) override
            {
                if (held.exchange (true))
                    return;

                inside.set_value();

                for (int waited = 0; waited < 10000 && ! reportedWhileHeld; waited += 10)
                {
                    reportedWhileHeld = printed.text().find ("broken.scl: line 3: 2 pitches announced, 1 given") != std::string::npos;
                    std::this_thread::sleep_for (10ms);
                }
            }

            PrintedSoFar& printed;
            std::atomic<bool> held { false };
            std::promise<void> inside;
            bool reportedWhileHeld = false; // read once its thread has ended
        };

        PrintedSoFar printed;
        instrument->settings.expressionMode = Settings::ExpressionMode::mpe;
        EngineHolder holder (printed);
        instrument->midiIO.addListener (&holder);

        std::thread holding ([this] { instrument->engine.onRun(); });
        const bool holdingTheLock = holder.inside.get_future().wait_for (10s) == std::future_status::ready;
        const bool loaded = holdingTheLock && runner->loadPreset (preset);
        holding.join();
        instrument->midiIO.removeListener (&holder);

        ASSERT_TRUE (holdingTheLock);
        EXPECT_TRUE (loaded);
        EXPECT_TRUE (holder.reportedWhileHeld);
        EXPECT_TRUE (instrument->settings.tuning.isStandard());
    }
}

} // namespace padloom
