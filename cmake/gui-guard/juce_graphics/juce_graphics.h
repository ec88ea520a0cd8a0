// Found before JUCE's own juce_graphics by the model and the engine, which run without any window
// (tests, benchmarks, Padloom --headless): what draws belongs in Source/ui.
#error "the model and the engine use no GUI module: juce_graphics belongs in Source/ui"
