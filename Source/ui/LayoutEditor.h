#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "model/NoteLayout.h"
#include "model/Tuning.h"
#include "ui/PadGrid.h"

namespace padloom
{

// What the isomorphic and the free layout editor share, on screen: the pads with their notes (as
// 12-tone names, or in a tuning of other than 12 steps as its degrees) in the colours of their
// resolved LED codes, the LED click, and the LED setting-mode box, the
// device LED-mode box and "Clear". The tables and what the controls do to them belong to the
// layout (NoteLayout); the editor follows the layout's change messages, also when the engine
// thread changed it.
class LayoutEditor : public juce::Component, public juce::ComboBox::Listener, public juce::Button::Listener, private juce::ChangeListener
{
public:
    static constexpr int numPads = PadGrid::numPads;

    ~LayoutEditor() override;

    // Brings the boxes in line with the layout, without change notifications. Changes nothing in
    // the layout.
    virtual void loadBoxesFromModel();

    // A press on a pad advances the LED code of what the setting mode tracks (NoteLayout::
    // advanceLedOfPad). A press beside every pad changes nothing.
    void mouseDownLeds (const juce::MouseEvent& event);

    void paint (juce::Graphics& g) override;
    void comboBoxChanged (juce::ComboBox* box) override;
    void buttonClicked (juce::Button* button) override;

    // The controls are public so that the main panel's tests and ours can work them as a user does.
    juce::ComboBox settingModeBox; // item id = LedSettingMode
    juce::ComboBox ledModeBox;     // item id = LedDisplayMode + 1
    juce::TextButton clearButton { "Clear" };

    PadGrid pads;        // as last laid out; clicks are tested against these hexagons
    int clickedPad = -1; // the pad hit by the last press, -1 for none

protected:
    // The colours in which the two editors differ.
    struct Palette
    {
        juce::Colour yellowPad;
        juce::Colour redPad;
        juce::Colour noteText;
    };

    // The controls sit in a column right of the grid, one row of a ninth of the height each.
    struct ControlColumn
    {
        ControlColumn (int width, int height, int gridWidth);

        int rowY (int row) const noexcept { return (int) ((float) (row * rowH) + gap); }

        int rowH;  // one row
        float gap; // above each control, and at either side of the column
        int ctrlH; // a control's height
        float cw;  // the column's width
        int x0;    // the column's left edge
        int xR;    // the left edge of its right half
    };

    // The tuning must outlive the editor; it names the pads' notes.
    LayoutEditor (NoteLayout& layoutShown, const Tuning& tuningShown, Palette colours, const juce::String& midiNoteItemText);

    // Sizes and places the pads for the component's current size; the controls go in the column.
    ControlColumn layOutPads();

    NoteLayout& layout;
    const Tuning& tuning;

private:
    juce::String nameOf (int note) const;
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;
    juce::Colour padColour (int code) const;

    const Palette palette;

    JUCE_DECLARE_NON_COPYABLE (LayoutEditor)
};

} // namespace padloom
