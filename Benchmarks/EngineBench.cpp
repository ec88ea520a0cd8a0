#include "run/Engine.h"
#include "ports/MidiMonitor.h"
#include "support/EqualSteps.h"
#include "support/HidDouble.h"

#include <benchmark/benchmark.h>

#include <pthread.h>
#include <sched.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <ctime>
#include <deque>
#include <functional>
#include <mutex>
#include <random>
#include <thread>
#include <vector>

namespace padloom
{

namespace
{
    using Clock = std::chrono::steady_clock;

    class CountingListener : public MidiIO::Listener
    {
    public:
        void midiMessageSent (MidiIO::Port, const juce::MidiMessage&, bool) override
        {
            const long index = count.fetch_add (1, std::memory_order_relaxed);

            if (index == armedAt.load (std::memory_order_relaxed))
                firstAfterArming.store (Clock::now().time_since_epoch().count(), std::memory_order_release);

            if (onMessage)
                onMessage (index);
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
        std::function<void (long)> onMessage; // set while no message is sent
    };

    // A connected engine whose ports are missing, so that only the engine's own work is measured,
    // with a listener counting what it sends.
    struct ConnectedEngine
    {
        ConnectedEngine()
        {
            midiIO.mainOut.reset();
            midiIO.expOut.reset();
            midiIO.addListener (&listener);
            engine.device().connect (0);
            settings.ledRefreshRequest = Settings::noRefresh;
        }

        ~ConnectedEngine()
        {
            engine.signalThreadShouldExit();
            engine.stopThread (1000);
            midiIO.removeListener (&listener);
        }

        static HidDouble::Controller freshBus()
        {
            HidDouble::reset();
            return HidDouble::attach (L"1");
        }

        const HidDouble::Controller controller = freshBus();
        CountingListener listener;
        Settings settings;
        MidiIO midiIO;
        Engine engine { settings, midiIO };
    };

    HidDouble::MantaReport everyPadAt (int reading)
    {
        std::array<int, 48> readings;
        readings.fill (reading);
        return HidDouble::MantaReport (readings);
    }

    // The MIDI monitor read as the window reads it, from another thread, while a benchmark runs.
    class MonitorReader
    {
    public:
        MonitorReader (MidiMonitor& monitorToRead, bool watch) : monitor (monitorToRead)
        {
            if (! watch)
                return;

            monitor.setWatching (true);
            reader = std::thread ([this] {
                std::vector<MidiMonitor::Entry> entries;

                while (! done.load())
                {
                    entries.clear();
                    dropped += monitor.take (entries);
                    std::this_thread::sleep_for (std::chrono::milliseconds (1));
                }
            });
        }

        ~MonitorReader()
        {
            done = true;

            if (reader.joinable())
                reader.join();

            monitor.setWatching (false);
        }

        std::uint64_t dropped = 0;

    private:
        MidiMonitor& monitor;
        std::atomic<bool> done { false };
        std::thread reader;
    };

    // One report through the engine's pass with all 48 pads held and changing, in the expression
    // mode given by the first argument (as presets number them), with the MIDI monitor off (0) or
    // watched (1); the reports alternate, so every pad raises an event each time.
    void engineReportWithEveryPadChanging (benchmark::State& state)
    {
        ConnectedEngine connected;
        MidiMonitor monitor { connected.midiIO };
        MonitorReader reader { monitor, state.range (1) == 1 };
        connected.settings.expressionMode = Settings::expressionModes[(size_t) state.range (0) - 1];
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

    BENCHMARK (engineReportWithEveryPadChanging)
        ->ArgNames ({ "expressionMode", "monitor" })
        ->ArgsProduct ({ benchmark::CreateDenseRange (1, (int) Settings::expressionModes.size(), 1), { 0, 1 } });

    // Every pad pressed, then every pad released, report by report, in the MPE mode: 48 member
    // notes start or stop in each pass, each bent to its pitch (argument 1: 19 equal steps from a
    // Scala scale) or centred (0: 12-tone equal).
    void engineMpeNotesStartingInATuning (benchmark::State& state)
    {
        ConnectedEngine connected;
        connected.settings.expressionMode = Settings::ExpressionMode::mpe;

        if (state.range (0) == 1)
        {
            juce::String error;
            connected.settings.tuning = *Tuning::fromFiles ({ "19.scl", equalStepsScale (19), {}, {} }, error);
        }

        const HidDouble::MantaReport reports[] = { everyPadAt (40), everyPadAt (-128) };
        size_t next = 0;

        for (auto _ : state)
        {
            HidDouble::queueInput (connected.controller, reports[next]);
            connected.engine.servicePass();
            next ^= 1;
        }

        state.SetItemsProcessed (state.iterations());
    }

    BENCHMARK (engineMpeNotesStartingInATuning)->DenseRange (0, 1)->ArgName ("scalaTuning");

    // The same reports through a device without handlers: the transport double and the decoder,
    // which the figures above include.
    void bareDecoderReportWithEveryPadChanging (benchmark::State& state)
    {
        const auto controller = ConnectedEngine::freshBus();
        Manta manta;
        manta.connect (0);
        const HidDouble::MantaReport reports[] = { everyPadAt (0), everyPadAt (40) };
        size_t next = 0;

        for (auto _ : state)
        {
            HidDouble::queueInput (controller, reports[next]);
            MantaUSB::handleEvents();
            next ^= 1;
        }

        state.SetItemsProcessed (state.iterations());
    }

    BENCHMARK (bareDecoderReportWithEveryPadChanging);

    double percentile (std::vector<double> values, double fraction)
    {
        if (values.empty())
            return 0.0;

        const auto at = values.begin() + (std::ptrdiff_t) (fraction * (double) (values.size() - 1));
        std::nth_element (values.begin(), at, values.end());
        return *at;
    }

    double microseconds (Clock::duration duration)
    {
        return std::chrono::duration<double, std::micro> (duration).count();
    }

    //==============================================================================================
    // Three ways of running the engine, measured side by side:
    // - engineReads: the engine's own loop, asleep in the device's read, which takes each report
    //   and handles it on the same thread (one wake-up);
    // - readerThenEngine: a reading thread that wakes as a report arrives and wakes the engine
    //   thread, which then runs the pass (two wake-ups);
    // - fixedInterval: a loop that sleeps a fixed poll interval between passes of one report each.
    // The played loops keep their reports in a queue of the kernel's size (64; a report that finds
    // it full is lost) until a pass hands one to the controller and reads it.
    enum class Loop
    {
        fixedInterval,
        readerThenEngine,
        engineReads
    };

    class RunningEngine
    {
    public:
        static constexpr size_t kernelQueueSize = 64;

        RunningEngine (Loop loopToRun, int pollInterval) : loop (loopToRun)
        {
            auto& engine = connected.engine;
            connected.settings.pollInterval = pollInterval;

            // Pad 0 held from here on, off the clock: each later report moves it and sends one
            // polyphonic aftertouch.
            HidDouble::queueInput (connected.controller, HidDouble::MantaReport().pad (0, 40));
            engine.servicePass();

            switch (loop)
            {
                case Loop::engineReads: engine.startThread(); break;

                case Loop::readerThenEngine:
                    played.emplace_back ([this] { runReader(); });
                    played.emplace_back ([this] { runPlayedEngine(); });
                    break;

                case Loop::fixedInterval: played.emplace_back ([this, pollInterval] { runFixedInterval (pollInterval); }); break;
            }
        }

        ~RunningEngine()
        {
            {
                const std::lock_guard<std::mutex> lock (mutex);
                stopping = true;
            }

            changed.notify_all();

            for (auto& thread : played)
                thread.join();
        }

        // A report becomes readable now; false when the kernel's queue was full and it was lost.
        bool offer (const HidDouble::MantaReport& report)
        {
            if (loop == Loop::engineReads)
            {
                if (HidDouble::pendingInputCount (connected.controller) >= kernelQueueSize)
                    return false;

                HidDouble::queueInput (connected.controller, report);
                return true;
            }

            {
                const std::lock_guard<std::mutex> lock (mutex);

                if (waiting.size() >= kernelQueueSize)
                    return false;

                waiting.push_back (report);
            }

            changed.notify_all();
            return true;
        }

        CountingListener& listener() { return connected.listener; }

    private:
        void runFixedInterval (int pollInterval)
        {
            while (! stopping)
            {
                handOneToTheController();
                connected.engine.servicePass();
                std::this_thread::sleep_for (std::chrono::milliseconds (pollInterval));
            }
        }

        // Wakes as a report arrives and wakes the engine thread for it.
        void runReader()
        {
            std::unique_lock<std::mutex> lock (mutex);

            while (! stopping)
            {
                changed.wait (lock, [this] { return stopping || waiting.size() > takenByReader; });
                takenByReader = waiting.size();
                readerSignal.notify_one();
            }
        }

        void runPlayedEngine()
        {
            std::unique_lock<std::mutex> lock (mutex);

            while (! stopping)
            {
                readerSignal.wait (lock, [this] { return stopping || takenByReader > 0; });

                while (takenByReader > 0)
                {
                    --takenByReader;
                    HidDouble::queueInput (connected.controller, waiting.front());
                    waiting.pop_front();
                    lock.unlock();
                    connected.engine.servicePass();
                    lock.lock();
                }
            }
        }

        void handOneToTheController()
        {
            const std::lock_guard<std::mutex> lock (mutex);

            if (! waiting.empty())
            {
                HidDouble::queueInput (connected.controller, waiting.front());
                waiting.pop_front();
            }
        }

        ConnectedEngine connected;
        const Loop loop;
        std::mutex mutex;
        std::condition_variable changed;
        std::condition_variable readerSignal;
        std::deque<HidDouble::MantaReport> waiting;
        size_t takenByReader = 0;             // reports the played reader has seen and not yet handed on
        std::atomic<bool> stopping { false }; // set under the mutex, so that no waiter misses it
        std::vector<std::thread> played;
    };

    // The thread that plays the controller runs at a real-time priority above the engine's where
    // the system allows it, as the kernel's own delivery does: a report becomes readable at the
    // moment it is timed, whatever else keeps the cores busy.
    struct ControllerPriority
    {
        ControllerPriority()
        {
            sched_param parameters {};
            parameters.sched_priority = 80;
            pthread_setschedparam (pthread_self(), SCHED_FIFO, &parameters);
        }

        ~ControllerPriority()
        {
            sched_param parameters {};
            pthread_setschedparam (pthread_self(), SCHED_OTHER, &parameters);
        }
    };

    // Reports alternate between two readings of the held pad 0, so each sends one message.
    HidDouble::MantaReport movedPad (int index)
    {
        return HidDouble::MantaReport().pad (0, (index & 1) != 0 ? 40 : 60);
    }

    // Threads that keep every core busy at normal priority, as a desktop under load does.
    class CpuLoad
    {
    public:
        CpuLoad()
        {
            for (unsigned i = 0; i < std::max (1u, std::thread::hardware_concurrency()); ++i)
                threads.emplace_back ([this] {
                    volatile unsigned long spin = 0;

                    while (! stopping.load (std::memory_order_relaxed))
                        spin = spin + 1;
                });
        }

        ~CpuLoad()
        {
            stopping = true;

            for (auto& thread : threads)
                thread.join();
        }

    private:
        std::atomic<bool> stopping { false };
        std::vector<std::thread> threads;
    };

    // From a report becoming readable to the first MIDI message it causes, at pollInterval 1, with
    // both cores kept busy. Reports come one at a time at random moments of the poll cycle, as a
    // player's do.
    void engineAddedLatencyUnderLoad (benchmark::State& state)
    {
        constexpr int reportCount = 2000;
        RunningEngine running ((Loop) state.range (0), 1);
        auto& listener = running.listener();
        const CpuLoad load;
        const ControllerPriority controllerPriority;
        std::mt19937 random (3);
        std::uniform_int_distribution<int> pauseUs (0, 1000);
        std::vector<double> latenciesUs;

        for (auto _ : state)
        {
            for (int i = 0; i < reportCount; ++i)
            {
                std::this_thread::sleep_for (std::chrono::microseconds (pauseUs (random)));
                listener.arm();
                const auto readable = Clock::now();
                running.offer (movedPad (i));

                Clock::rep arrived = 0;
                while ((arrived = listener.firstAfterArming.load (std::memory_order_acquire)) == 0)
                    std::this_thread::sleep_for (std::chrono::microseconds (20));

                latenciesUs.push_back (microseconds (Clock::time_point (Clock::duration (arrived)) - readable));
            }
        }

        state.counters["median_us"] = percentile (latenciesUs, 0.5);
        state.counters["p99_us"] = percentile (latenciesUs, 0.99);
    }

    BENCHMARK (engineAddedLatencyUnderLoad)
        ->ArgName ("loop")
        ->DenseRange ((int) Loop::fixedInterval, (int) Loop::engineReads)
        ->Iterations (1)
        ->Unit (benchmark::kMillisecond)
        ->UseRealTime();

    // A controller reporting every millisecond for two seconds, as it does while pads are pressed:
    // the added latency of each report and the reports lost, at each poll interval.
    void engineStreamOfAThousandReportsPerSecond (benchmark::State& state)
    {
        constexpr int reportCount = 2000;
        RunningEngine running ((Loop) state.range (0), (int) state.range (1));
        auto& listener = running.listener();
        const ControllerPriority controllerPriority;
        std::vector<Clock::time_point> readable (reportCount);
        std::vector<Clock::rep> sent (reportCount + 64, 0);
        int lost = 0;

        listener.onMessage = [&] (long index) {
            if (index >= 0 && index < (long) sent.size())
                sent[(size_t) index] = Clock::now().time_since_epoch().count();
        };

        for (auto _ : state)
        {
            const long first = listener.count;
            auto next = Clock::now();
            std::vector<int> offered; // the report behind each expected message, in order

            for (int i = 0; i < reportCount; ++i)
            {
                std::this_thread::sleep_until (next);
                next += std::chrono::milliseconds (1);
                readable[(size_t) i] = Clock::now();

                // The readings alternate over the reports that were not lost, so each sends one
                // message.
                if (running.offer (movedPad ((int) offered.size())))
                    offered.push_back (i);
                else
                    ++lost;
            }

            const auto deadline = Clock::now() + std::chrono::seconds (2);
            while (listener.count - first < (long) offered.size() && Clock::now() < deadline)
                std::this_thread::sleep_for (std::chrono::milliseconds (5));

            std::vector<double> latenciesUs;
            const long messages = std::min<long> (listener.count - first, (long) offered.size());

            for (long m = 0; m < messages; ++m)
                latenciesUs.push_back (
                    microseconds (Clock::time_point (Clock::duration (sent[(size_t) (first + m)])) - readable[(size_t) offered[(size_t) m]]));

            state.counters["median_us"] = percentile (latenciesUs, 0.5);
            state.counters["p99_us"] = percentile (latenciesUs, 0.99);
            state.counters["max_us"] = percentile (latenciesUs, 1.0);
        }

        listener.onMessage = nullptr;
        state.counters["lost"] = lost;
    }

    BENCHMARK (engineStreamOfAThousandReportsPerSecond)
        ->ArgNames ({ "loop", "pollInterval" })
        ->ArgsProduct ({ benchmark::CreateDenseRange ((int) Loop::fixedInterval, (int) Loop::engineReads, 1), benchmark::CreateDenseRange (1, 6, 1) })
        ->Iterations (1)
        ->Unit (benchmark::kMillisecond)
        ->UseRealTime();

    double processCpuSeconds()
    {
        timespec now {};
        clock_gettime (CLOCK_PROCESS_CPUTIME_ID, &now);
        return (double) now.tv_sec + (double) now.tv_nsec * 1e-9;
    }

    // CPU time of the whole process per second of wall time, with the controller connected and
    // nothing arriving, at pollInterval 1, while this thread sleeps.
    void engineIdleCpuPerSecond (benchmark::State& state)
    {
        RunningEngine running ((Loop) state.range (0), 1);
        std::this_thread::sleep_for (std::chrono::milliseconds (100));

        double cpuSeconds = 0.0;
        double wallSeconds = 0.0;

        for (auto _ : state)
        {
            const double cpuBefore = processCpuSeconds();
            const auto wallBefore = Clock::now();
            std::this_thread::sleep_for (std::chrono::seconds (2));
            cpuSeconds += processCpuSeconds() - cpuBefore;
            wallSeconds += std::chrono::duration<double> (Clock::now() - wallBefore).count();
        }

        state.counters["cpu_ms_per_s"] = 1000.0 * cpuSeconds / wallSeconds;
    }

    BENCHMARK (engineIdleCpuPerSecond)
        ->ArgName ("loop")
        ->DenseRange ((int) Loop::fixedInterval, (int) Loop::engineReads)
        ->Iterations (1)
        ->Unit (benchmark::kMillisecond)
        ->UseRealTime();

    // How long a program change holds the engine lock, and every note with it, to switch to a
    // preset that carries a large Scala tuning (40 000 degrees, a preset of about 700 KB): only
    // the time inside the lock is counted. Argument 0: the preset applied from its XML inside the
    // lock, its tuning parsed there; 1: as Instrument loads it, prepared before the lock, so that
    // the values are only stored and the tuning swapped in.
    void presetSwitchEngineLockHeld (benchmark::State& state)
    {
        ConnectedEngine connected;
        const juce::TemporaryFile file (".manta");
        {
            Settings saved;
            juce::String error;
            saved.setTuning (*Tuning::fromFiles ({ "large.scl", equalStepsScale (40000), {}, {} }, error));
            saved.writePresetFile (file.getFile());
        }

        PresetLoadResult read;
        const auto root = PresetFile::readRoot (file.getFile(), read);

        if (root == nullptr)
        {
            state.SkipWithError (read.describe().toRawUTF8());
            return;
        }

        const bool preparedFirst = state.range (0) == 1;
        auto& settings = connected.settings;

        for (auto _ : state)
        {
            auto prepared = preparedFirst ? PresetFile::prepare (juce::ValueTree::fromXml (*root)) : PresetFile::Prepared {};
            const auto start = Clock::now();

            if (preparedFirst)
                connected.engine.switchSettings ([&] { settings.applyPreset (prepared); });
            else
                connected.engine.switchSettings ([&] { settings.applyPreset (*root); });

            state.SetIterationTime (std::chrono::duration<double> (Clock::now() - start).count());
        }
    }

    BENCHMARK (presetSwitchEngineLockHeld)->DenseRange (0, 1)->ArgName ("preparedFirst")->UseManualTime()->Unit (benchmark::kMillisecond);
}

} // namespace padloom
