/*
 * Turns picks in two interval boxes and a box of named layouts into calls on the isomorphic
 * layout, and turns the layout's state back into selections. A pick arrives in comboBoxChanged and
 * is written to the layout, after which the named box is refreshed at once; a change message from
 * the layout leads to loadBoxesFromModel again. Selections are made without notification, so
 * loading never writes back. The item ids of the interval boxes depend on intervalRange, so the
 * lists must be filled before an id is computed or read.
 */
#include "ui/IsoLayoutEditor.h"

#include <cstdlib>

#include "model/NamedLayouts.h"

namespace padloom
{

namespace
{
    // JUCE keeps id 0 for "nothing selected", so real items start at 1.
    constexpr int noNamedLayout = 0;

    // The list is built from the tuning's present steps and fifth, so an index into it holds only
    // for a list made from the same tuning.
    std::vector<NamedLayouts::Layout> namedLayoutsOf (const Tuning& tuning)
    {
        return NamedLayouts::forSteps (tuning.stepsPerPeriod(), tuning.fifthSteps());
    }
}

IsoLayoutEditor::IsoLayoutEditor (IsoLayout& layoutShown, const Tuning& tuningShown)
    : LayoutEditor (layoutShown, tuningShown, { juce::Colour (0xffffd700), juce::Colour (0xffff0000), juce::Colour (0xffd3d3d3) }, "LEDs by Midi Note number"),
      isoLayout (layoutShown)
{
    upLeftBox.setTooltip ("Defines the isomorphic layout by setting the interval in semitones from any pad to the one on its upper left.");
    upRightBox.setTooltip ("Defines the isomorphic layout by setting the interval in semitones from any pad to the one on its upper right.");
    namedLayoutBox.setTooltip ("Sets both intervals for a well-known hexagonal layout, in steps of the tuning");
    namedLayoutBox.setTextWhenNothingSelected ("Named layout");

    for (auto* box : { &upLeftBox, &upRightBox, &namedLayoutBox })
    {
        box->addListener (this);
        addAndMakeVisible (*box);
    }

    addAndMakeVisible (upLeftLabel);
    addAndMakeVisible (upRightLabel);

    // The base constructor fills its two mode boxes but selects nothing in them; this call sets
    // those as well as the boxes above.
    loadBoxesFromModel();
}

// The lists are made again only when the tuning asks for another range; the names follow the
// tuning's steps.
void IsoLayoutEditor::loadBoxesFromModel()
{
    LayoutEditor::loadBoxesFromModel();
    // Must come before the ids below, which count from intervalRange: interval 5 has id 8 in a
    // range of 12, but id 15 in a range of 19.
    fillIntervalBoxes();

    upLeftBox.setSelectedId (intervalRange + 1 - isoLayout.upLeft, juce::dontSendNotification);
    upRightBox.setSelectedId (intervalRange + 1 - isoLayout.upRight, juce::dontSendNotification);
    showNamedLayout();
}

// At once, not with the layout's change message: the box must never show a name the intervals
// no longer make.
void IsoLayoutEditor::showNamedLayout()
{
    const auto named = namedLayoutsOf (tuning);
    namedLayoutBox.clear (juce::dontSendNotification);
    int selected = noNamedLayout;

    for (int i = 0; i < (int) named.size(); ++i)
    {
        namedLayoutBox.addItem (named[(size_t) i].name, i + 1);

        // If two names share one pair of intervals, the first is shown; the last condition keeps a
        // later match from replacing it.
        if (named[(size_t) i].upLeft == isoLayout.upLeft && named[(size_t) i].upRight == isoLayout.upRight && selected == noNamedLayout)
            selected = i + 1;
    }

    namedLayoutBox.setSelectedId (selected, juce::dontSendNotification);
}

// A loaded layout may hold intervals beyond what its tuning needs; the lists then reach them.
void IsoLayoutEditor::fillIntervalBoxes()
{
    const int range =
        juce::jlimit (12, NoteLayout::maxInterval, juce::jmax (tuning.stepsPerPeriod(), std::abs (isoLayout.upLeft), std::abs (isoLayout.upRight)));

    // intervalRange starts at 0 and range is at least 12, so the first call gets past this and
    // fills the lists.
    if (range == intervalRange)
        return;

    intervalRange = range;

    for (auto* box : { &upLeftBox, &upRightBox })
    {
        // Clearing also drops the selection, so the caller has to select an interval afterwards.
        box->clear (juce::dontSendNotification);

        // Ids run from 1 to 2 * range + 1 and so never reach 0: with a range of 12, interval 12
        // gets 1, 0 gets 13 and -12 gets 25.
        for (int interval = range; interval >= -range; --interval)
            box->addItem (juce::String (interval), range + 1 - interval);
    }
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
    namedLayoutBox.setBounds (column.x0, column.rowY (5), fullWidth, column.ctrlH);
}

void IsoLayoutEditor::comboBoxChanged (juce::ComboBox* box)
{
    if (box == &upLeftBox)
    {
        // Reverses the id formula: in a range of 12, id 8 gives 13 - 8 = 5.
        isoLayout.setUpLeft (intervalRange + 1 - upLeftBox.getSelectedId());
        showNamedLayout();
    }
    else if (box == &upRightBox)
    {
        isoLayout.setUpRight (intervalRange + 1 - upRightBox.getSelectedId());
        showNamedLayout();
    }
    else if (box == &namedLayoutBox)
    {
        const auto named = namedLayoutsOf (tuning);
        const int index = namedLayoutBox.getSelectedId() - 1;

        // With nothing selected the id is 0 and the index -1, and the layout stays as it is.
        if (index < 0 || index >= (int) named.size())
            return;

        isoLayout.setIntervals (named[(size_t) index].upLeft, named[(size_t) index].upRight);
        // Brings the interval boxes along, with longer lists if the named intervals lie beyond the
        // present range.
        loadBoxesFromModel();
    }
    else
    {
        LayoutEditor::comboBoxChanged (box);
    }
}

} // namespace padloom
