// Found before JUCE's own juce_gui_basics by the model and the engine, which run without any window
// (tests, benchmarks, Padloom --headless): what draws belongs in Source/ui.
#error "the model and the engine use no GUI module: juce_gui_basics belongs in Source/ui"
