#include "MyManta.h"
#include "support/HidDouble.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <ctime>
#include <random>
#include <thread>
#include <vector>

namespace
{
    using Clock = std::chrono::steady_clock;

    class CountingListener : public MidiIO::Listener
    {
    public:
        void midiMessageSent (MidiIO::Port, const juce::MidiMessage&, bool) override
        {
            if (count.fetch_add (1, std::memory_order_relaxed) == armedAt.load (std::memory_order_relaxed))
                firstAfterArming.store (Clock::now().time_since_epoch().count(), std::memory_order_release);
        }

        // The time of the next message is kept.
        void arm()
        {
            firstAfterArming.store (0, std::memory_order_relaxed);
            armedAt.store (count.load (std::memory_order_relaxed), std::memory_order_relaxed);
        }

        std::atomic<long> count { 0 };
        std::atomic<long> armedAt { -1 };
        std::atomic<Clock::rep> firstAfterArming { 0 };
    };

    // A connected engine whose ports are missing, so that only the engine's own work is measured,
    // with a listener counting what it sends.
    struct ConnectedEngine
    {
        ConnectedEngine()
        {
            engine.midiIO.mainOut.reset();
            engine.midiIO.expOut.reset();
            engine.midiIO.addListener (&listener);
            engine.Connect (0);
            engine.mantaData.ledRefreshRequest = MantaData::noRefresh;
        }

        ~ConnectedEngine()
        {
            engine.signalThreadShouldExit();
            engine.notify();
            engine.stopThread (1000);
            engine.midiIO.removeListener (&listener);
        }

        static HidDouble::Controller freshBus()
        {
            HidDouble::reset();
            return HidDouble::attach (L"1");
        }

        juce::ScopedJuceInitialiser_GUI gui;
        const HidDouble::Controller controller = freshBus();
        CountingListener listener;
        MyManta engine;
    };

    HidDouble::MantaReport everyPadAt (int reading)
    {
        std::array<int, 48> readings;
        readings.fill (reading);
        return HidDouble::MantaReport (readings);
    }

    // One report through the engine's pass with all 48 pads held and changing, in the expression
    // mode given by the argument; the reports alternate, so every pad raises an event each time.
    void engineReportWithEveryPadChanging (benchmark::State& state)
    {
        ConnectedEngine connected;
        connected.engine.mantaData.expressionMode = (int) state.range (0);
        const HidDouble::MantaReport reports[] = { everyPadAt (0), everyPadAt (40) };
        size_t next = 0;

        // The notes start here, off the clock.
        HidDouble::queueInput (connected.controller, reports[1]);
        connected.engine.servicePass();
        const long before = connected.listener.count;

        for (auto _ : state)
        {
            HidDouble::queueInput (connected.controller, reports[next]);
            connected.engine.servicePass();
            next ^= 1;
        }

        state.SetItemsProcessed (state.iterations());
        state.counters["messages_per_report"] = benchmark::Counter ((double) (connected.listener.count - before) / (double) state.iterations());
    }

    BENCHMARK (engineReportWithEveryPadChanging)->DenseRange (1, 4)->ArgName ("expressionMode");

    // The same reports through a device without handlers: the transport double and the decoder,
    // which the figures above include.
    void bareDecoderReportWithEveryPadChanging (benchmark::State& state)
    {
        const auto controller = ConnectedEngine::freshBus();
        Manta manta;
        manta.Connect (0);
        const HidDouble::MantaReport reports[] = { everyPadAt (0), everyPadAt (40) };
        size_t next = 0;

        for (auto _ : state)
        {
            HidDouble::queueInput (controller, reports[next]);
            MantaUSB::HandleEvents();
            next ^= 1;
        }

        state.SetItemsProcessed (state.iterations());
    }

    BENCHMARK (bareDecoderReportWithEveryPadChanging);

    double percentile (std::vector<double> values, double fraction)
    {
        const auto at = values.begin() + (std::ptrdiff_t) (fraction * (double) (values.size() - 1));
        std::nth_element (values.begin(), at, values.end());
        return *at;
    }

    // From a report queued at the controller to the first MIDI message it causes, with the engine
    // thread polling every millisecond. Pad 0 moves between two values; each move sends one
    // polyphonic aftertouch. Reports arrive at random moments of the poll cycle, as a player's do,
    // not right after the pass that answered the previous one.
    void engineLatencyFromReportToMidi (benchmark::State& state)
    {
        constexpr int reportCount = 3000;
        ConnectedEngine connected;
        auto& listener = connected.listener;
        connected.engine.startThread();
        std::mt19937 random (3);
        std::uniform_int_distribution<int> pauseUs (0, 1000);
        std::vector<double> latenciesUs;

        for (auto _ : state)
        {
            for (int i = 0; i < reportCount; ++i)
            {
                std::this_thread::sleep_for (std::chrono::microseconds (pauseUs (random)));
                listener.arm();
                const auto queued = Clock::now();
                HidDouble::queueInput (connected.controller, HidDouble::MantaReport().pad (0, (i & 1) != 0 ? 0 : 60));

                Clock::rep arrived = 0;
                while ((arrived = listener.firstAfterArming.load (std::memory_order_acquire)) == 0)
                    std::this_thread::sleep_for (std::chrono::microseconds (20));

                const auto latency = Clock::time_point (Clock::duration (arrived)) - queued;
                latenciesUs.push_back (std::chrono::duration<double, std::micro> (latency).count());
            }
        }

        state.counters["median_us"] = percentile (latenciesUs, 0.5);
        state.counters["p99_us"] = percentile (latenciesUs, 0.99);
        state.counters["reports"] = (double) latenciesUs.size();
    }

    BENCHMARK (engineLatencyFromReportToMidi)->Iterations (1)->Unit (benchmark::kMillisecond)->UseRealTime();

    double processCpuSeconds()
    {
        timespec now {};
        clock_gettime (CLOCK_PROCESS_CPUTIME_ID, &now);
        return (double) now.tv_sec + (double) now.tv_nsec * 1e-9;
    }

    // CPU time of the whole process per second of wall time, while the connected engine thread
    // polls an idle controller every millisecond and this thread sleeps.
    void engineIdleCpuPerSecond (benchmark::State& state)
    {
        ConnectedEngine connected;
        connected.engine.startThread();

        // One touch, so the engine waits the poll interval rather than 5 ms.
        HidDouble::queueInput (connected.controller, HidDouble::MantaReport().pad (0, 0));
        HidDouble::queueInput (connected.controller, HidDouble::MantaReport());
        HidDouble::waitForInputConsumed (connected.controller, std::chrono::seconds (5));
        std::this_thread::sleep_for (std::chrono::milliseconds (50));

        double cpuSeconds = 0.0;
        double wallSeconds = 0.0;

        for (auto _ : state)
        {
            const double cpuBefore = processCpuSeconds();
            const auto wallBefore = Clock::now();
            std::this_thread::sleep_for (std::chrono::seconds (1));
            cpuSeconds += processCpuSeconds() - cpuBefore;
            wallSeconds += std::chrono::duration<double> (Clock::now() - wallBefore).count();
        }

        state.counters["cpu_ms_per_s"] = 1000.0 * cpuSeconds / wallSeconds;
    }

    BENCHMARK (engineIdleCpuPerSecond)->Iterations (1)->Unit (benchmark::kMillisecond)->UseRealTime();
}
