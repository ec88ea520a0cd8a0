/*
 * Shows a note layout as coloured pads and passes presses, picks and the clear button on to it,
 * keeping no copy of its notes or LED codes. The way back is the layout's change message, on which
 * the boxes are selected again and the pads repainted from the layout's tables. The constructor
 * fills the boxes but leaves selecting to loadBoxesFromModel, and the pads have to be laid out
 * through layOutPads before they are drawn or hit at the component's size.
 */
#include "ui/LayoutEditor.h"

#include <stdexcept>

#include "base/Log.h"

namespace padloom
{

namespace
{
    const juce::Colour background { 0xffd3d3d3 };
    const juce::Colour border { 0xff808080 };
    const juce::Colour offPad { 0xff808080 };

    // The boxes' item ids and the layout's modes, in one place.
    int itemIdOf (LedSettingMode mode) noexcept
    {
        // The mode's value serves as the id unchanged, so no mode offered in the box may have the
        // value 0, which JUCE keeps for "nothing selected".
        return (int) mode;
    }
    int itemIdOf (LedDisplayMode mode) noexcept
    {
        // Shifted by one so that a mode of value 0 still gets a valid id; ledModeOfItem takes the
        // one off again.
        return (int) mode + 1;
    }
    LedSettingMode settingModeOfItem (int itemId) noexcept
    {
        return (LedSettingMode) itemId;
    }
    LedDisplayMode ledModeOfItem (int itemId) noexcept
    {
        return (LedDisplayMode) (itemId - 1);
    }
}

LayoutEditor::LayoutEditor (NoteLayout& layoutShown, const Tuning& tuningShown, Palette colours, const juce::String& midiNoteItemText)
    : layout (layoutShown), tuning (tuningShown), palette (colours)
{
    clearButton.setTooltip ("turn all LEDs off in current layout mode (no undo)");
    clearButton.addListener (this);
    addAndMakeVisible (clearButton);

    settingModeBox.setTooltip ("Set and track LEDs by pad , note or pitch class");
    settingModeBox.addItem ("LEDs by Pitch Class", itemIdOf (LedSettingMode::byPitchClass));
    settingModeBox.addItem ("LEDs by Pad", itemIdOf (LedSettingMode::byPad));
    settingModeBox.addItem (midiNoteItemText, itemIdOf (LedSettingMode::byMidiNote));
    settingModeBox.addItem ("LEDs by Scale", itemIdOf (LedSettingMode::byScale));
    settingModeBox.addItem ("LEDs from MIDI in", itemIdOf (LedSettingMode::fromMidiIn));
    settingModeBox.addListener (this);
    addAndMakeVisible (settingModeBox);

    ledModeBox.setTooltip ("Manta LED mode - affects leds sent to Manta, not those set/stored on computer ");
    ledModeBox.addItem ("Red and Yellow", itemIdOf (LedDisplayMode::redAndYellow));
    ledModeBox.addItem ("Red Only (yellow on touch)", itemIdOf (LedDisplayMode::redOnly));
    ledModeBox.addItem ("yellow on touch only", itemIdOf (LedDisplayMode::yellowOnTouchOnly));
    ledModeBox.addListener (this);
    addAndMakeVisible (ledModeBox);

    layout.addChangeListener (this);
}

LayoutEditor::~LayoutEditor()
{
    // Without this the layout would go on calling a destroyed editor. It also means that the
    // layout must outlive the editor.
    layout.removeChangeListener (this);
}

void LayoutEditor::loadBoxesFromModel()
{
    // A notification here would come back through comboBoxChanged and set the mode on the layout
    // again.
    settingModeBox.setSelectedId (itemIdOf (layout.settingMode.load()), juce::dontSendNotification);
    ledModeBox.setSelectedId (itemIdOf (layout.ledDisplayMode.load()), juce::dontSendNotification);
}

void LayoutEditor::mouseDownLeds (const juce::MouseEvent& event)
{
    // Stored before the test, so a press beside the pads replaces the last hit with -1.
    clickedPad = pads.padAt (event.getPosition());

    if (clickedPad >= 0)
    {
        layout.advanceLedOfPad (clickedPad);
        padloom::trace ("advanced the LED of pad ", clickedPad);
    }

    repaint();
}

void LayoutEditor::paint (juce::Graphics& g)
{
    g.fillAll (background);
    g.setColour (border);
    g.drawRect (getLocalBounds(), 1);

    auto& notes = layout.noteTable();

    for (int pad = 0; pad < numPads; ++pad)
    {
        const int note = notes[pad];
        pads.drawPad (g, pad, padColour (layout.resolvedLeds[pad]), nameOf (note), palette.noteText);
    }
}

// With 12 steps the name and octave are joined on one line; otherwise each space in the degree
// name becomes a line break, which puts the parts below each other.
juce::String LayoutEditor::nameOf (int note) const
{
    // A pad is too narrow for a degree and its octave side by side.
    if (tuning.stepsPerPeriod() != 12)
        return tuning.degreeName (note).replaceCharacter (' ', '\n');

    return NoteLayout::getNoteNameFromNumber (note) + juce::String (NoteLayout::getOctaveFromNumber (note));
}

// Acts on the two shared boxes and ignores others, so a derived editor handles its own boxes first
// and hands the rest on to this.
void LayoutEditor::comboBoxChanged (juce::ComboBox* box)
{
    if (box == &settingModeBox)
        layout.setSettingMode (settingModeOfItem (settingModeBox.getSelectedId()));
    else if (box == &ledModeBox)
        layout.setLedDisplayMode (ledModeOfItem (ledModeBox.getSelectedId()));
}

void LayoutEditor::buttonClicked (juce::Button* button)
{
    if (button == &clearButton)
        layout.clearLEDs();
}

// Each value builds on earlier ones, and members are initialised in the order of their
// declaration, so that order must stay. For width 1000, height 540 and gridWidth 700: rowH is 60,
// gap 20, ctrlH 50, cw 260, x0 720 and xR 850. Row 1 then starts at 80 and its control ends at
// 130, 10 pixels above row 2 at 140.
LayoutEditor::ControlColumn::ControlColumn (int width, int height, int gridWidth)
    : rowH (height / 9), gap ((float) rowH / 3.0f), ctrlH ((int) ((float) rowH - gap * 0.5f)), cw ((float) (width - gridWidth) - 2.0f * gap),
      x0 ((int) ((float) gridWidth + gap)), xR ((int) ((float) gridWidth + gap + cw * 0.5f))
{
}

LayoutEditor::ControlColumn LayoutEditor::layOutPads()
{
    // Has to run before gridWidth() is read, as the column begins where the newly sized grid ends.
    pads.layOut (getWidth(), getHeight());
    return { getWidth(), getHeight(), pads.gridWidth() };
}

// Whichever thread changed the layout, this runs on the message thread.
void LayoutEditor::changeListenerCallback (juce::ChangeBroadcaster*)
{
    // The message does not say what changed, so both boxes and pads are brought up to date. The
    // call is virtual, so a derived editor's own boxes follow too.
    loadBoxesFromModel();
    repaint();
}

// The layouts store only codes 0..2, and codes from a preset file are screened at load, so any
// other code here is a fault elsewhere.
juce::Colour LayoutEditor::padColour (int code) const
{
    switch (code)
    {
        case 0: return offPad;
        case 1: return palette.yellowPad;
        case 2: return palette.redPad;
        default: throw std::invalid_argument ("invalid pad colour");
    }
}

} // namespace padloom
