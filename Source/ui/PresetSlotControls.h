#pragma once

#include <functional>

#include <juce_gui_basics/juce_gui_basics.h>

#include "instrument/Instrument.h"
#include "ui/FileAsker.h"

namespace padloom
{

/*
    The presets a program change picks, in the main panel: a box that lists the slots of the
    preset folder (the program that picks each, 1..128, and the file), shows the current one,
    switches to a slot as a program change would, and chooses another folder; the control
    channel; and the button that opens the MIDI monitor.
*/
class PresetSlotControls : public juce::Component, private juce::ComboBox::Listener, private juce::Button::Listener
{
public:
    static constexpr int folderItemId = 1;

    // asker: the panel's, which disables it while its dialog is open, as for presets.
    PresetSlotControls (Instrument& instrumentToSwitch, FileAsker& asker);
    ~PresetSlotControls() override;

    // Lists the folder's slots as they are now and selects the current one, without notification.
    void showSlots();
    void resized() override;

    // Told on the message thread after a switch chosen here, and when the monitor button is clicked.
    std::function<void (const SlotSwitch&)> onSwitched;
    std::function<void()> onMonitorClicked;

    juce::ComboBox slotBox;           // item id = slot + 1; folderItemId chooses the folder
    juce::ComboBox controlChannelBox; // item id = channel
    juce::TextButton monitorButton { "MIDI Monitor" };

private:
    void comboBoxChanged (juce::ComboBox* box) override;
    void buttonClicked (juce::Button* button) override;
    void chooseFolder();

    Instrument& instrument;
    FileAsker& fileAsker;

    JUCE_DECLARE_NON_COPYABLE (PresetSlotControls)
};

} // namespace padloom
