#include "device/Manta.h"
#include "support/HidDouble.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>

namespace padloom
{

namespace
{
    HidDouble::MantaReport everySensorAt (int reading, int sliderPosition)
    {
        std::array<int, 48> padReadings;
        padReadings.fill (reading);

        HidDouble::MantaReport report (padReadings);
        for (int button = 0; button < 4; ++button)
            report.button (button, reading);
        return report.slider (0, sliderPosition).slider (1, sliderPosition + 1);
    }

    // One report decoded: the two reports alternate, so every sensor and both sliders change and
    // raise an event each time.
    void decodeReportWithEverySensorChanging (benchmark::State& state)
    {
        HidDouble::reset();
        const HidDouble::MantaReport reports[] = { everySensorAt (0, 1000), everySensorAt (40, 2000) };
        Manta manta;
        int8_t buffer[HidDouble::MantaReport::size];
        size_t next = 0;

        for (auto _ : state)
        {
            // Decoding works in place, as a pass hands over a freshly read buffer.
            const auto& report = reports[next].bytes();
            std::copy (report.begin(), report.end(), buffer);
            manta.frameReceived (buffer);
            next ^= 1;
        }

        state.SetItemsProcessed (state.iterations());
    }

    BENCHMARK (decodeReportWithEverySensorChanging);

    // All 48 pad LEDs set between two passes, then the pass that writes the single transfer.
    void refreshAllPadLEDs (benchmark::State& state)
    {
        HidDouble::reset();
        HidDouble::attach (L"1");
        Manta manta;
        manta.connect (0);
        int64_t refreshes = 0;

        for (auto _ : state)
        {
            const Manta::LEDState colour = (refreshes & 1) != 0 ? Manta::Red : Manta::Yellow;
            for (int pad = 0; pad < 48; ++pad)
                manta.setPadLED (colour, pad);

            MantaUSB::handleEvents();

            // The double keeps every written report; forget them now and then, off the clock.
            if (++refreshes % 4096 == 0)
            {
                state.PauseTiming();
                HidDouble::takeWrittenReports (0);
                state.ResumeTiming();
            }
        }

        state.SetItemsProcessed (state.iterations());
    }

    BENCHMARK (refreshAllPadLEDs);
}

} // namespace padloom
