/*
 * Derives the panel's layout units from its size once, in the constructor, and answers each
 * region's and control's rectangle from them. The fractions are kept until truncated cuts a
 * finished rectangle to whole pixels, and placeInPanel then shifts it into the region's
 * coordinates.
 */
#include "ui/PanelGrid.h"

namespace padloom
{

// Members initialise in the order they are declared, and the later ones read m, h, c, half, narrow
// and wide, so that order must stay. At 840 x 600, m is 21, h 30, c 100 and half 10.5, which makes
// rowH 19.5 and narrow 89.5: a column less a gap of half.
PanelGrid::PanelGrid (int panelWidth, int panelHeight)
    : width (panelWidth), height (panelHeight), m (panelWidth / 40), h (panelHeight / 20), c ((float) (panelWidth / 8.4)), half ((float) m * 0.5f),
      rowH ((float) h - half), narrow (c - half), two (2.0f * c - half), three (3.0f * c - half), xR ((float) m + 0.55f * (float) panelWidth),
      wide (narrow * 2.6), x2 (wide + 1.5 * m), w2 (1.5 * narrow)
{
}

float PanelGrid::row (int k) const noexcept
{
    return 1.5f * (float) m + (float) (k * h);
}

juce::Rectangle<int> PanelGrid::cell (double x, double y, double w) const noexcept
{
    return truncated (x, y, w, rowH);
}

void PanelGrid::place (juce::Component& control, double x, double y, double w) const
{
    placeInPanel (control, cell (x, y, w));
}

juce::Rectangle<int> PanelGrid::topPanel() const noexcept
{
    return truncated (half, half, (float) (width - m), 2.0f * (float) h + half);
}

juce::Rectangle<int> PanelGrid::expressionPanel() const noexcept
{
    return truncated (half, 2 * h + m, ((float) width - 1.5f * (float) m) * 0.55f, 7.0f * (float) h + half);
}

juce::Rectangle<int> PanelGrid::layoutPanel() const noexcept
{
    const int quarterMargin = m / 4;
    return truncated ((float) quarterMargin + 0.55f * (float) width, 2 * h + m, ((float) width - 1.5f * (float) m) * 0.45f, 7.0f * (float) h + half);
}

juce::Rectangle<int> PanelGrid::editorArea() const noexcept
{
    return truncated (half, (float) height * 0.54f, width - m, (float) height * 0.4f);
}

float PanelGrid::editModeButtonsY() const noexcept
{
    // Truncates the editor area's top as editorArea does before going up by rowH, so the buttons
    // are measured from the pixel where the editor really starts.
    return (float) (int) ((float) height * 0.54f) - rowH;
}

juce::Rectangle<int> truncated (double x, double y, double width, double height)
{
    return { (int) x, (int) y, (int) width, (int) height };
}

void placeInPanel (juce::Component& control, juce::Rectangle<int> boundsInPanel)
{
    // The region must already have its position, as this is subtracted from the bounds.
    const auto* region = control.getParentComponent();
    jassert (region != nullptr);
    control.setBounds (boundsInPanel - region->getPosition());
}

} // namespace padloom
