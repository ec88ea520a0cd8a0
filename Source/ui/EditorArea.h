#pragma once

#include <array>
#include <functional>

#include <juce_gui_basics/juce_gui_basics.h>

#include "model/Settings.h"
#include "ui/FreeLayoutEditor.h"
#include "ui/IsoLayoutEditor.h"
#include "ui/LineCurveEditor.h"
#include "ui/MapperCurveEditor.h"
#include "ui/PanelGrid.h"

namespace padloom
{

/*
    The main panel's editors: a row of four buttons that choose the edit mode, and below it the
    editor of that mode, one of the two curve editors and the two layout editors. Showing an
    editor points the engine at its curve or layout.
*/
class EditorArea : public juce::Component
{
public:
    explicit EditorArea (Settings& settingsToEdit);

    // Its bounds reach from the row of buttons to the bottom of the editor.
    void layOut (const PanelGrid& grid);

    // Toggles on the button of the edit mode, and only it.
    void showEditMode();
    // Brings the layout editors' own controls in line with their layouts.
    void loadBoxesFromModel();
    // Shows the editor of the edit mode and points the engine at its layout or curve.
    void showEditor();
    // Where the editor goes, below the buttons, in this component.
    juce::Rectangle<int> getEditorBounds() const noexcept { return editorBounds; }

    // Told on the message thread the help text of each editor shown, for the status line.
    std::function<void (const juce::String& help)> onEditorShown;

    juce::TextButton lineGraphButton;
    juce::TextButton dragMapperButton;
    juce::TextButton isoLayoutButton;
    juce::TextButton freeLayoutButton;
    LineCurveEditor lineCurveEditor;
    MapperCurveEditor mapperCurveEditor;
    IsoLayoutEditor isoLayoutEditor;
    FreeLayoutEditor freeLayoutEditor;

private:
    // Both in the order of Settings::editModes.
    std::array<juce::Button*, 4> editModeButtons() noexcept;
    std::array<juce::Component*, 4> editors() noexcept;

    Settings& settings;
    juce::Rectangle<int> editorBounds;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EditorArea)
};

} // namespace padloom
