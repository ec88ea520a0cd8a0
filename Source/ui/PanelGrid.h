#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace padloom
{

/*
    The units the main panel is laid out in, from its size, and where its regions lie. Each region
    places its controls by these units in the panel's coordinates and then moves them into its
    own, so that a control lands on the pixel it would have as the panel's own child; a region
    cannot work the units out from its own size, which loses the panel's.

    m and h are whole fractions of the size, c is the column; every control is rowH high.
    Intermediate values are single precision except wide, x2 and w2, as the layout has always been
    computed, so that each truncation lands on the same pixel.
*/
struct PanelGrid
{
    PanelGrid (int panelWidth, int panelHeight);

    // The k-th row of the settings panels, from the top of the panel.
    float row (int k) const noexcept;
    // A control at (x, y), w wide and rowH high.
    juce::Rectangle<int> cell (double x, double y, double w) const noexcept;
    // Places a region's control in that cell.
    void place (juce::Component& control, double x, double y, double w) const;

    juce::Rectangle<int> topPanel() const noexcept;
    juce::Rectangle<int> expressionPanel() const noexcept;
    juce::Rectangle<int> layoutPanel() const noexcept;
    // Where the shown editor goes.
    juce::Rectangle<int> editorArea() const noexcept;
    // The top of the row of edit-mode buttons, which sits directly above the editor area.
    float editModeButtonsY() const noexcept;

    int width, height, m, h;
    float c, half, rowH, narrow, two, three, xR;
    double wide, x2, w2;
};

// Layout coordinates are truncated toward zero.
juce::Rectangle<int> truncated (double x, double y, double width, double height);

// Sets a region's control to bounds given in the panel's coordinates. The region is one of the
// panel's children, at whole pixels, so the control lands where it would as the panel's own.
void placeInPanel (juce::Component& control, juce::Rectangle<int> boundsInPanel);

} // namespace padloom
