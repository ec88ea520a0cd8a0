/*
 * Switches between four editors with a row of radio buttons. A click stores the mode in the
 * settings and calls showEditor, which swaps the child component, activates the mode and passes on
 * its help text. The button table, editModeButtons, editors and editorHelp are all indexed by
 * position in Settings::editModes, so a change of order in one has to be made in all. layOut only
 * records where the editor goes and showEditor applies it, so layOut has to come first.
 */
#include "ui/EditorArea.h"

#include <iterator>

#include "base/Log.h"
#include "ui/PanelControls.h"

namespace padloom
{

namespace
{
    constexpr int editModeRadioGroup = 1;

    // The status line's help text of each editor, in the order of Settings::editModes.
    const char* const editorHelp[] = { "double click to add or remove points", "drag to draw",
                                       "click to set LEDs. Use upleft & upright to specify isomorphic layout",
                                       "left click for leds, right click for semis, middle or shift click for 8ves" };
}

EditorArea::EditorArea (Settings& settingsToEdit)
    : lineCurveEditor (settingsToEdit.lineCurve), mapperCurveEditor (settingsToEdit.mapperCurve),
      isoLayoutEditor (settingsToEdit.isoLayout, settingsToEdit.tuning), freeLayoutEditor (settingsToEdit.freeLayout, settingsToEdit.tuning),
      settings (settingsToEdit)
{
    struct ModeButton
    {
        juce::TextButton& button;
        const char* text;
        const char* tooltip;
    };

    const ModeButton modeButtons[] = {
        { lineGraphButton, "Exp Graph", "edit expression mapping on a line graph" },
        { dragMapperButton, "Exp Graph 2", "edit expression mapping on a drag mapper" },
        { isoLayoutButton, "Isomorphic Layout", "activate and set the iso note layout and attached led settings" },
        { freeLayoutButton, "Free Layout", "activate and set the free note layout and attached led settings" },
    };

    for (size_t i = 0; i < std::size (modeButtons); ++i)
    {
        // This refers to the member button, not to the local table, so the callback below can keep
        // it after the constructor returns.
        auto& button = modeButtons[i].button;
        setUpButton (*this, button, modeButtons[i].text, modeButtons[i].tooltip);
        button.setRadioGroupId (editModeRadioGroup);
        button.setConnectedEdges (juce::Button::ConnectedOnBottom);
        // The click changes the toggle state before onClick runs, so the callback sees the new
        // state.
        button.setClickingTogglesState (true);
        button.setColour (juce::TextButton::buttonOnColourId, juce::Colours::lightblue);

        // The radio group also reports the button it turns off; only the one turned on (or
        // clicked again while on) shows its editor.
        button.onClick = [this, &button, mode = Settings::editModes[i]] {
            if (! button.getToggleState())
                return;

            // showEditor takes the mode from the settings, so it is stored first.
            settings.editMode = mode;
            padloom::trace ("editMode = ", (int) settings.editMode);
            showEditor();
        };
    }
}

void EditorArea::layOut (const PanelGrid& grid)
{
    const int e = (int) grid.half;
    const float buttonsY = grid.editModeButtonsY();
    const float narrow = grid.narrow;
    const auto editor = grid.editorArea();
    // The editor's area is stretched upwards to take in the button row; its bottom edge stays.
    setBounds (editor.withTop (grid.cell (e, buttonsY, narrow).getY()));

    grid.place (lineGraphButton, e, buttonsY, 2.0f * narrow);
    grid.place (dragMapperButton, 2.0f * narrow + (float) e, buttonsY, 2.0f * narrow);
    grid.place (isoLayoutButton, (float) e + 4.0f * narrow, buttonsY, 2.0f * narrow);
    grid.place (freeLayoutButton, (float) e + 6.0f * narrow, buttonsY, 2.0f * narrow);
    // Moves the area from the parent's coordinates into this component's, which needs the position
    // set above: with this component at (10, 50), an editor at (10, 80) goes to (0, 30).
    editorBounds = editor - getPosition();
}

void EditorArea::showEditMode()
{
    const auto modeButtons = editModeButtons();

    for (size_t i = 0; i < modeButtons.size(); ++i)
        modeButtons[i]->setToggleState (Settings::editModes[i] == settings.editMode, quietly);
}

void EditorArea::loadBoxesFromModel()
{
    isoLayoutEditor.loadBoxesFromModel();
    freeLayoutEditor.loadBoxesFromModel();
}

void EditorArea::showEditor()
{
    const auto shown = editors();

    // Removing a component that is not a child does nothing, so there is no need to remember which
    // editor was up.
    for (auto* editor : shown)
        removeChildComponent (editor);

    settings.activateEditMode (settings.editMode);

    // Item ids count from 1: the third mode has id 3 and so page 2, the isomorphic layout editor.
    // The mode must be one of Settings::editModes, as page indexes both arrays directly.
    const auto page = (size_t) itemIdOf (Settings::editModes, settings.editMode) - 1;
    auto* editor = shown[page];
    editor->setBounds (editorBounds);
    addAndMakeVisible (editor);

    if (onEditorShown != nullptr)
        onEditorShown (editorHelp[page]);
}

std::array<juce::Button*, 4> EditorArea::editModeButtons() noexcept
{
    return { &lineGraphButton, &dragMapperButton, &isoLayoutButton, &freeLayoutButton };
}

std::array<juce::Component*, 4> EditorArea::editors() noexcept
{
    return { &lineCurveEditor, &mapperCurveEditor, &isoLayoutEditor, &freeLayoutEditor };
}

} // namespace padloom
