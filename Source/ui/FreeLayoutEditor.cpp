#include "ui/FreeLayoutEditor.h"

#include "model/Settings.h"

namespace padloom
{

FreeLayoutEditor::FreeLayoutEditor (FreeLayout& layoutShown, const Tuning& tuningShown)
    : LayoutEditor (layoutShown, tuningShown, { juce::Colour (0xffdaa520), juce::Colour (0xffcd5c5c), juce::Colour (0xffffffff) }, "LEDs by Midi Note"),
      freeLayout (layoutShown)
{
    helpLabel.setText ("Left click to change LEDs. Use upper or lower half of each pad to raise / lower pitch. "
                       "Right Click for semitones, middle or shift click for 8ves",
                       juce::dontSendNotification);
    addAndMakeVisible (helpLabel);

    loadBoxesFromModel();
}

// Shift or a button other than the left one edits notes; the left button alone edits LEDs.
void FreeLayoutEditor::mouseDown (const juce::MouseEvent& event)
{
    const auto& mods = event.mods;

    if (mods.isShiftDown() || mods.isRightButtonDown() || mods.isMiddleButtonDown())
        mouseDownNotes (event);
    else if (mods.isLeftButtonDown())
        mouseDownLeds (event);
}

// Screen y grows downwards: above the centre raises, on or below it lowers.
void FreeLayoutEditor::mouseDownNotes (const juce::MouseEvent& event)
{
    clickedPad = pads.padAt (event.getPosition());

    if (clickedPad < 0)
        return;

    const bool up = (float) event.y < pads.centre (clickedPad).y;
    const bool octave = event.mods.isShiftDown() || event.mods.isMiddleButtonDown();
    const int step = (octave ? 12 : 1) * (up ? 1 : -1);

    freeLayout.stepNote (clickedPad, step);
}

// One control per row and the help text over five rows. Every layout asks the engine for a full
// LED refresh, which brings the device up to date whenever the panel shows this editor.
void FreeLayoutEditor::resized()
{
    const auto column = layOutPads();
    const int fullWidth = (int) column.cw;

    settingModeBox.setBounds (column.x0, column.rowY (0), fullWidth, column.ctrlH);
    ledModeBox.setBounds (column.x0, column.rowY (1), fullWidth, column.ctrlH);
    clearButton.setBounds (column.x0, column.rowY (2), fullWidth, column.ctrlH);
    helpLabel.setBounds (column.x0, column.rowY (4), fullWidth, (int) (((float) column.rowH - column.gap * 0.5f) * 5.0f));

    layout.postLedRefresh (Settings::refreshAllPads);
}

} // namespace padloom
