/*
 * Runs a live engine thread for two seconds against two other threads that work it at once. The
 * feeder thread queues random controller reports, which the engine thread decodes and turns into
 * MIDI messages. Meanwhile the test's own thread changes the shared settings or calls the engine,
 * then runs the message loop for a moment, over and over. At the end the feeder is stopped first,
 * then the engine, and only then are the results checked.
 */
#include <array>
#include <atomic>
#include <chrono>
#include <iterator>
#include <random>
#include <thread>

#include <gtest/gtest.h>

#include "run/Engine.h"
#include "support/HidDouble.h"

namespace padloom
{

// Meant for the ThreadSanitizer build: the engine thread runs on a flood of reports while this
// test's thread, the message thread, does everything the main panel may do meanwhile. It must end
// cleanly, and the sanitizer must stay silent.
namespace
{
    using namespace std::chrono_literals;

    constexpr auto stressTime = 2s;
    constexpr int exitTimeoutMs = 10000; // "ended by itself", not how fast

    // The count is atomic because messages can go out from the engine thread and from the message
    // thread, as a panic's do.
    class CountingListener : public MidiIO::Listener
    {
    public:
        void midiMessageSent (MidiIO::Port, const juce::MidiMessage&, bool) override { ++count; }

        std::atomic<long> count { 0 };
    };

    // Holds its generator without a lock, so each thread has one of its own. The fixed seeds
    // repeat the same sequence of draws in every run, though the threads still interleave
    // differently.
    class Random
    {
    public:
        explicit Random (unsigned seed) : engine (seed) {}

        int between (int low, int high) { return std::uniform_int_distribution<int> (low, high) (engine); }
        // Draws from 0 to 99, so 60 is true for 0 to 59; 0 never comes true and 100 always does.
        bool chance (int percent) { return between (0, 99) < percent; }

        // Needs at least one value: an empty container would ask for a number between 0 and -1.
        // Both bounds are inclusive, hence the size less one.
        template <typename Values>
        auto pick (const Values& values)
        {
            return values[(size_t) between (0, (int) std::size (values) - 1)];
        }

    private:
        std::mt19937 engine;
    };

    // Reports as fast as the engine takes them: pads pressed, moved and released, now and then a
    // slider or a button (whose press transposes on the engine thread).
    void flood (HidDouble::Controller controller, const std::atomic<bool>& running)
    {
        Random random (7);
        std::array<int, 48> readings;
        readings.fill (HidDouble::MantaReport::untouched);

        while (running)
        {
            // Keeps the queue short when the engine falls behind. The loop then tests the flag
            // again, so the feeder still ends promptly.
            if (HidDouble::pendingInputCount (controller) > 16)
            {
                std::this_thread::sleep_for (100us);
                continue;
            }

            // Readings carry over from report to report, so a pad stays held until a later draw
            // changes it. The same pad may be drawn twice in one round; the last draw counts.
            for (int touched = random.between (1, 8); touched > 0; --touched)
                readings[(size_t) random.between (0, 47)] = random.chance (60) ? random.between (-127, 127) : HidDouble::MantaReport::untouched;

            HidDouble::MantaReport report (readings);

            if (random.chance (2))
                report.button (random.between (0, 3), 0);

            // The range goes past full scale, 4095, so that positions such as 4096, a released
            // slider, come up too.
            if (random.chance (5))
                report.slider (random.between (0, 1), random.between (0, 5000));

            HidDouble::queueInput (controller, report);
        }
    }

    // Makes one random change on the message thread, with no lock taken here, while the engine
    // thread may be reading the same settings.
    void changeSomething (Engine& engine, Settings& data, Random& random)
    {
        // Cases 0 to 16 are listed, so the default stands for 17 alone and every case is equally
        // likely.
        switch (random.between (0, 17))
        {
            case 0: data.channel = random.between (1, 16); break;
            case 1:
                data.polyMono = random.pick (Settings::polyMonoModes);
                engine.resetExpression();
                engine.clearHeldPads();
                break;
            case 2:
                data.thin = random.pick (Settings::thinSteps);
                engine.resetExpression();
                break;
            case 3: data.pollInterval = random.between (1, 6); break;
            case 4: data.fastVelocity = random.chance (50); break;
            case 5:
                data.slider0CC = random.pick (Settings::sliderControllers);
                data.slider1CC = random.pick (Settings::sliderControllers);
                break;
            case 6: data.numMultiChannels = random.between (2, 16); break;
            case 7: data.expressionMode = random.pick (Settings::expressionModes); break;
            case 8:
                data.ccToUse = random.pick (Settings::padControllers);
                data.highResolutionController = random.chance (50);
                engine.resetExpression();
                break;
            case 9:
                data.expressionOnExpPort = random.chance (50);
                engine.routeExpression (data.expressionOnExpPort);
                break;

            case 10: data.activateLayout (data.isoLayout); break;
            case 11: data.activateLayout (data.freeLayout); break;

            case 12:
                // The active curve may already point into the table being changed, so the engine
                // can be reading it at that moment.
                if (random.chance (50))
                {
                    data.lineCurve.invert();
                    data.activeCurve = &data.lineCurve.table();
                }
                else
                {
                    data.mapperCurve.flip();
                    data.activeCurve = &data.mapperCurve.table();
                }
                break;

            case 13: engine.transposeFromUi (random.pick (std::array<int, 2> { -1, 1 }), random.pick (std::array<int, 3> { -1, 0, 1 })); break;
            case 14: engine.panic(); break;

            case 15:
            {
                // The cast gives both branches one type. The layout picked need not be the active
                // one.
                auto& layout = random.chance (50) ? static_cast<NoteLayout&> (data.isoLayout) : data.freeLayout;
                layout.ledDisplayMode = static_cast<LedDisplayMode> (random.between (0, 2));
                layout.padLeds.set (random.between (0, 47), random.between (0, 2));
                layout.setSettingMode (static_cast<LedSettingMode> (random.between (1, 3)));
                break;
            }

            case 16: data.postLedRefresh (random.chance (50) ? Settings::refreshAllPads : random.between (0, 47)); break;

            default:
                data.isoLayout.upLeft = random.between (-12, 12);
                data.isoLayout.setUpRight (random.between (-12, 12));
                break;
        }
    }

    TEST (EngineStress, EverythingThePanelDoesWhileTheEngineRunsOnAFloodOfReports)
    {
        // Declared first so that it is destroyed last, after the engine and the ports.
        juce::ScopedJuceInitialiser_GUI gui;
        HidDouble::reset();
        const auto controller = HidDouble::attach (L"1");
        CountingListener listener;
        Settings settings;
        MidiIO midiIO;
        Engine engine { settings, midiIO };
        midiIO.addListener (&listener);
        engine.device().connect (0);
        // A failure here leaves the test before the feeder exists; destroying a thread that was
        // not joined would end the whole program.
        ASSERT_TRUE (engine.startThread());

        std::atomic<bool> flooding { true };
        // The flag goes by reference, as a thread copies its arguments and an atomic cannot be
        // copied.
        std::thread feeder (flood, controller, std::cref (flooding));
        Random random (11);

        for (const auto end = std::chrono::steady_clock::now() + stressTime; std::chrono::steady_clock::now() < end;)
        {
            changeSomething (engine, settings, random);
            // Delivers the layouts' change messages and the engine's news, as the message loop would.
            juce::MessageManager::getInstance()->runDispatchLoopUntil (1);
        }

        // The feeder has to be gone before the shutdown, so that no report is queued while the
        // device closes.
        flooding = false;
        feeder.join();

        engine.shutdown();
        EXPECT_TRUE (engine.waitForThreadToExit (exitTimeoutMs));
        EXPECT_FALSE (engine.isDeviceConnected());
        // Shows that the flood really reached the MIDI output; without it an idle engine would
        // pass.
        EXPECT_GT (listener.count, 0);
        midiIO.removeListener (&listener);
    }
}

} // namespace padloom
