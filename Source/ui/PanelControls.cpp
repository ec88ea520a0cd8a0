/*
 * Fills the panel's boxes and buttons and turns the user's choices into calls. onChoice replaces
 * the box's onChange, so a box carries one action at a time.
 */
#include "ui/PanelControls.h"

namespace padloom
{

void setUpBox (juce::Component& region, const BoxSetup& setup)
{
    setup.box.setTooltip (setup.tooltip);
    setup.box.addItemList (setup.items, setup.firstItemId);
    // Comes after the items are added, since an ID without an item would show nothing.
    setup.box.setSelectedId (setup.initialId, quietly);
    setup.box.setEnabled (setup.enabled);
    region.addAndMakeVisible (setup.box);
}

void setUpButton (juce::Component& region, juce::TextButton& button, const char* text, const char* tooltip)
{
    button.setButtonText (text);
    button.setTooltip (tooltip);
    region.addAndMakeVisible (button);
}

void onChoice (juce::ComboBox& box, std::function<void (int index)> action)
{
    box.onChange = [&box, action = std::move (action)] {
        if (const int index = box.getSelectedItemIndex(); index >= 0)
            action (index);
    };
}

juce::StringArray numberedItems (const juce::String& prefix, int first, int last, const juce::String& suffix)
{
    juce::StringArray items;

    // Both ends are included: "ch ", 1, 16 gives "ch 1" to "ch 16". A last below first gives an
    // empty list.
    for (int n = first; n <= last; ++n)
        items.add (prefix + juce::String (n) + suffix);

    return items;
}

} // namespace padloom
