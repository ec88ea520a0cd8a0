#pragma once

#include <algorithm>
#include <array>
#include <functional>

#include <juce_gui_basics/juce_gui_basics.h>

namespace padloom
{

// How the main panel's regions make their boxes and buttons. The panel always selects items and
// toggles buttons without notification, so a control's callback runs only for the user's choices.
constexpr auto quietly = juce::dontSendNotification;

// The command boxes return to their title item after each use.
constexpr int titleItemId = 1;

struct BoxSetup
{
    juce::ComboBox& box;
    const char* tooltip;
    juce::StringArray items;
    int firstItemId;
    int initialId;
    bool enabled;
};

// Gives the box its tooltip and items, selects its initial item quietly, enables it or not and
// makes it visible in the region, above the region's earlier children.
void setUpBox (juce::Component& region, const BoxSetup& setup);

// Gives the button its text and tooltip and makes it visible in the region, above the region's
// earlier children.
void setUpButton (juce::Component& region, juce::TextButton& button, const char* text, const char* tooltip);

// Wires the box to the action, which is handed the index of the item the user chose. A box
// emptied by code chose nothing.
void onChoice (juce::ComboBox& box, std::function<void (int index)> action);

juce::StringArray numberedItems (const juce::String& prefix, int first, int last, const juce::String& suffix);

// The item ID of a value in a box that offers the values in this order from ID 1; 0 when it
// offers no such value.
template <typename T, size_t N>
int itemIdOf (const std::array<T, N>& values, T value)
{
    const auto found = std::find (values.begin(), values.end(), value);
    return found == values.end() ? 0 : (int) (found - values.begin()) + 1;
}

} // namespace padloom
