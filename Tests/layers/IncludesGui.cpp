// Compiled as the model and the engine are, this must not build: they run without any window.
#include <juce_gui_basics/juce_gui_basics.h>
