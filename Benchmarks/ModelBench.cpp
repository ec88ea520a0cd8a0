#include "model/Settings.h"
#include "support/EqualSteps.h"

#include <benchmark/benchmark.h>

namespace padloom
{

namespace
{
    // A whole preset read from its file and made active, as a program change on stage does: every
    // table screened, the line graph rebuilt, both layouts' LEDs resolved. Argument 1: the preset
    // carries a 19-step Scala tuning, whose text is read again too.
    void presetLoadFromFile (benchmark::State& state)
    {
        const juce::TemporaryFile file (".manta");
        {
            Settings saved;

            if (state.range (0) == 1)
            {
                juce::String error;
                saved.setTuning (*Tuning::fromFiles ({ "19.scl", equalStepsScale (19), {}, {} }, error));
            }

            saved.writePresetFile (file.getFile());
        }

        Settings model;

        for (auto _ : state)
            benchmark::DoNotOptimize (model.readPresetFile (file.getFile()).valuesReset);
    }

    BENCHMARK (presetLoadFromFile)->DenseRange (0, 1)->ArgName ("scalaTuning")->Unit (benchmark::kMicrosecond);
}

} // namespace padloom
