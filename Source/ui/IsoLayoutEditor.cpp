#include "ui/IsoLayoutEditor.h"

namespace padloom
{

namespace
{
    constexpr int maxInterval = 12;

    int intervalItemId (int interval) noexcept      { return maxInterval + 1 - interval; }

    void addIntervalItems (juce::ComboBox& box)
    {
        for (int interval = maxInterval; interval >= -maxInterval; --interval)
            box.addItem (juce::String (interval), intervalItemId (interval));
    }

    // Item index 0 holds the largest interval.
    int intervalOf (const juce::ComboBox& box) noexcept     { return maxInterval - box.getSelectedItemIndex(); }
}

IsoLayoutEditor::IsoLayoutEditor (IsoLayout& layoutShown)
    : LayoutEditor (layoutShown, { juce::Colour (0xffffd700), juce::Colour (0xffff0000), juce::Colour (0xffd3d3d3) },
                    "LEDs by Midi Note number"),
      isoLayout (layoutShown)
{
    upLeftBox.setTooltip ("Defines the isomorphic layout by setting the interval in semitones from any pad to the one on its upper left.");
    upRightBox.setTooltip ("Defines the isomorphic layout by setting the interval in semitones from any pad to the one on its upper right.");

    for (auto* box : { &upLeftBox, &upRightBox })
    {
        addIntervalItems (*box);
        box->addListener (this);
        addAndMakeVisible (*box);
    }

    addAndMakeVisible (upLeftLabel);
    addAndMakeVisible (upRightLabel);

    loadBoxesFromModel();
}

void IsoLayoutEditor::loadBoxesFromModel()
{
    LayoutEditor::loadBoxesFromModel();
    upLeftBox.setSelectedId (intervalItemId (isoLayout.upLeft), juce::dontSendNotification);
    upRightBox.setSelectedId (intervalItemId (isoLayout.upRight), juce::dontSendNotification);
}

void IsoLayoutEditor::mouseDown (const juce::MouseEvent& event)
{
    mouseDownLeds (event);
}

// Labels above their interval boxes in the column's two halves, then one control per row.
void IsoLayoutEditor::resized()
{
    const auto column = layOutPads();
    const int halfWidth = (int) (column.cw * 0.5f);
    const int intervalWidth = (int) (column.cw / 3.0f);
    const int fullWidth = (int) column.cw;

    upLeftLabel.setBounds (column.x0, column.rowY (0), halfWidth, column.ctrlH);
    upRightLabel.setBounds (column.xR, column.rowY (0), halfWidth, column.ctrlH);
    upLeftBox.setBounds (column.x0, column.rowY (1), intervalWidth, column.ctrlH);
    upRightBox.setBounds (column.xR, column.rowY (1), intervalWidth, column.ctrlH);
    settingModeBox.setBounds (column.x0, column.rowY (2), fullWidth, column.ctrlH);
    ledModeBox.setBounds (column.x0, column.rowY (3), fullWidth, column.ctrlH);
    clearButton.setBounds (column.x0, column.rowY (4), fullWidth, column.ctrlH);
}

void IsoLayoutEditor::comboBoxChanged (juce::ComboBox* box)
{
    if (box == &upLeftBox)
        isoLayout.setUpLeft (intervalOf (upLeftBox));
    else if (box == &upRightBox)
        isoLayout.setUpRight (intervalOf (upRightBox));
    else
        LayoutEditor::comboBoxChanged (box);
}

} // namespace padloom
