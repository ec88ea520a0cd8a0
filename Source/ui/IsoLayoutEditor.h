#pragma once

#include "model/IsoLayout.h"
#include "ui/LayoutEditor.h"

namespace padloom
{

// The editor of the isomorphic note layout: the pads, the LED controls and two boxes in which the
// user picks the intervals to the upper-left and the upper-right neighbour.
class IsoLayoutEditor : public LayoutEditor
{
public:
    explicit IsoLayoutEditor (IsoLayout& layoutShown);

    // Also selects the two intervals.
    void loadBoxesFromModel() override;

    // Every press, whatever the button or keys, is an LED click.
    void mouseDown (const juce::MouseEvent& event) override;
    void resized() override;
    void comboBoxChanged (juce::ComboBox* box) override;

    // Item id = 13 - interval, so the list runs from 12 at the top down to -12.
    juce::ComboBox upLeftBox;
    juce::ComboBox upRightBox;
    juce::Label upLeftLabel { "Up Left", "Up Left" };
    juce::Label upRightLabel { "Up Right", "Up Right" };

private:
    IsoLayout& isoLayout;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (IsoLayoutEditor)
};

} // namespace padloom
