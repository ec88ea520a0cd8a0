/*
 * Shows the preset folder's slots, the control channel and the monitor button, and passes the
 * user's picks to the instrument. The instrument holds the state: showSlots rebuilds the box from
 * it after a switch or a folder choice, so the box never keeps a selection of its own. The code's
 * own selections are quiet, so they do not come back through comboBoxChanged.
 */
#include "ui/PresetSlotControls.h"

namespace padloom
{

namespace
{
    constexpr auto quietly = juce::dontSendNotification;

    // The program and bank that pick a slot, as players count programs.
    juce::String pickedBy (int slot)
    {
        // Slots count from 1 and each bank holds 128. Slot 128 gives "prg 128", with bank 0 left
        // out, and slot 130 gives program 129 % 128 + 1 = 2 in bank 1, "bank 1 prg 2".
        const int program = (slot - 1) % 128 + 1;
        const int bank = (slot - 1) / 128;
        return (bank > 0 ? "bank " + juce::String (bank) + " " : juce::String()) + "prg " + juce::String (program);
    }
}

PresetSlotControls::PresetSlotControls (Instrument& instrumentToSwitch, FileAsker& asker) : instrument (instrumentToSwitch), fileAsker (asker)
{
    slotBox.setTooltip ("The presets a program change on MantaIn picks, from the presets folder: pick one to play it now");
    slotBox.setTextWhenNothingSelected ("presets by program");
    controlChannelBox.setTooltip ("The MIDI channel of MantaIn's program changes and LED notes");
    monitorButton.setTooltip ("Show every MIDI message that goes out and comes in");

    for (int channel = 1; channel <= 16; ++channel)
        controlChannelBox.addItem ("ctl " + juce::String (channel), channel);

    slotBox.addListener (this);
    controlChannelBox.addListener (this);
    monitorButton.addListener (this);
    addAndMakeVisible (slotBox);
    addAndMakeVisible (controlChannelBox);
    addAndMakeVisible (monitorButton);

    showSlots();
}

PresetSlotControls::~PresetSlotControls()
{
    slotBox.removeListener (this);
    controlChannelBox.removeListener (this);
    monitorButton.removeListener (this);
}

void PresetSlotControls::showSlots()
{
    slotBox.clear (quietly);
    slotBox.addItem ("Presets folder...", folderItemId);

    // Held in a local so that the slots outlive the loop that walks them.
    const auto slots = instrument.presetSlots();

    for (const auto& [slot, file] : slots.all())
        slotBox.addItem (pickedBy (slot) + ": " + file.getFileNameWithoutExtension(), slot + 1);

    const int current = instrument.currentSlot();
    // IDs are one above the slot because ID 1 is the folder item. With no current slot, ID 0
    // clears the selection and the placeholder text shows.
    slotBox.setSelectedId (current > 0 ? current + 1 : 0, quietly);
    controlChannelBox.setSelectedId (instrument.settings.controlChannel.load(), quietly);
}

void PresetSlotControls::resized()
{
    // The width is shared 3 : 1 : 1, and the button takes what the division leaves over. At 500 x
    // 24 the gap is 4 and the parts are 296, 96 and 100 wide.
    const int gap = getHeight() / 6;
    const int third = getWidth() / 5;
    slotBox.setBounds (0, 0, third * 3 - gap, getHeight());
    controlChannelBox.setBounds (third * 3, 0, third - gap, getHeight());
    monitorButton.setBounds (third * 4, 0, getWidth() - third * 4, getHeight());
}

void PresetSlotControls::comboBoxChanged (juce::ComboBox* box)
{
    if (box == &controlChannelBox)
    {
        instrument.settings.controlChannel = controlChannelBox.getSelectedId();
        return;
    }

    const int id = slotBox.getSelectedId();

    if (id == folderItemId)
    {
        chooseFolder();
        return;
    }

    // ID 0 means nothing is selected, so there is no slot to switch to.
    if (id <= 1)
        return;

    const auto result = instrument.switchToSlot (id - 1);
    // Runs whatever the result, so the box shows the slot the instrument is on, which need not be
    // the one picked.
    showSlots();

    if (onSwitched != nullptr)
        onSwitched (result);
}

void PresetSlotControls::buttonClicked (juce::Button*)
{
    if (onMonitorClicked != nullptr)
        onMonitorClicked();
}

void PresetSlotControls::chooseFolder()
{
    // Puts the current slot back in the box before the dialog opens. If the folder item stayed
    // selected, picking it again would be no change and would not be reported.
    showSlots();

    fileAsker.askForFolder ("Please choose the folder of the presets a program change picks", [this] (const juce::File& folder) {
        if (folder != juce::File())
            instrument.usePresetFolder (folder);

        // Also runs after a cancelled dialog, which hands over an empty file and leaves the folder
        // as it was.
        showSlots();
    });
}

} // namespace padloom
