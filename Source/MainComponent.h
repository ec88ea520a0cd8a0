#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The main panel: every setting of the instrument in one window. It owns the engine and the
// editors, and is the window's content.
class MainContentComponent : public juce::Component
{
public:
    MainContentComponent();
    ~MainContentComponent() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MainContentComponent)
};
