#include <benchmark/benchmark.h>
#include <juce_events/juce_events.h>

// The benchmarks do the message thread's part where Padloom's message thread would (a preset
// load, the resets), so their main thread is the message thread, as Padloom's is.
int main (int argc, char** argv)
{
    juce::MessageManager::getInstance();
    benchmark::Initialize (&argc, argv);

    if (benchmark::ReportUnrecognizedArguments (argc, argv))
        return 1;

    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    juce::MessageManager::deleteInstance();
    return 0;
}
