#include "ui/IsoEditor.h"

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

IsoEditor::IsoEditor()
    : LayoutEditor ({ juce::Colour (0xffffd700), juce::Colour (0xffff0000), juce::Colour (0xffd3d3d3) },
                    "LEDs by Midi Note number")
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

// Odd rows sit half a pad to the right, so going up alternates between the upper-right and the
// upper-left neighbour of the same column: row r is ceil(r/2) steps up-right and floor(r/2) steps
// up-left from row 0, and one pad to the right is up-right minus up-left.
void IsoEditor::fillIsoNoteMap()
{
    isoNote.fill (0);

    for (int pad = 0; pad < numPads; ++pad)
    {
        const int row = pad / 8;
        const int column = pad % 8;
        isoNote.set (pad, isoBaseNote + (row + 1) / 2 * upRight + row / 2 * upLeft + column * (upRight - upLeft));
    }

    refresh();
}

void IsoEditor::loadBoxesFromModel()
{
    LayoutEditor::loadBoxesFromModel();
    upLeftBox.setSelectedId (intervalItemId (upLeft), juce::dontSendNotification);
    upRightBox.setSelectedId (intervalItemId (upRight), juce::dontSendNotification);
}

void IsoEditor::mouseDown (const juce::MouseEvent& event)
{
    mouseDownLeds (event);
}

// Labels above their interval boxes in the column's two halves, then one control per row.
void IsoEditor::resized()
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

void IsoEditor::comboBoxChanged (juce::ComboBox* box)
{
    if (box == &upLeftBox)
    {
        upLeft = intervalOf (upLeftBox);
        fillIsoNoteMap();
    }
    else if (box == &upRightBox)
    {
        upRight = intervalOf (upRightBox);
        fillIsoNoteMap();
    }
    else
    {
        LayoutEditor::comboBoxChanged (box);
    }
}
