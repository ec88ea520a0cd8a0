#pragma once

#include "model/IsoLayout.h"
#include "ui/LayoutEditor.h"

namespace padloom
{

// The editor of the isomorphic note layout: the pads, the LED controls, two boxes in which the
// user picks the intervals to the upper-left and the upper-right neighbour, in steps of the tuning,
// and a box of the well-known layouts by name, which sets both.
class IsoLayoutEditor : public LayoutEditor
{
public:
    IsoLayoutEditor (IsoLayout& layoutShown, const Tuning& tuningShown);

    // Also selects the two intervals, from lists that cover the tuning's layouts, and the named
    // layout the intervals make, if any.
    void loadBoxesFromModel() override;

    // Every press, whatever the button or keys, is an LED click.
    void mouseDown (const juce::MouseEvent& event) override;
    void resized() override;
    void comboBoxChanged (juce::ComboBox* box) override;

    // The largest interval the boxes offer, up and down: 12 in 12 steps, the number of steps in a
    // larger tuning, up to NoteLayout::maxInterval.
    int maxInterval() const noexcept { return intervalRange; }

    // Each lists maxInterval at the top down to -maxInterval; item id = maxInterval + 1 - interval.
    juce::ComboBox upLeftBox;
    juce::ComboBox upRightBox;
    // Item id = the layout's place in NamedLayouts::forSteps + 1; nothing selected when the
    // intervals make none of them.
    juce::ComboBox namedLayoutBox;
    juce::Label upLeftLabel { "Up Left", "Up Left" };
    juce::Label upRightLabel { "Up Right", "Up Right" };

private:
    void fillIntervalBoxes();
    void showNamedLayout();

    IsoLayout& isoLayout;
    int intervalRange = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (IsoLayoutEditor)
};

} // namespace padloom
