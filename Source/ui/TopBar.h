#pragma once

#include <functional>

#include <juce_gui_basics/juce_gui_basics.h>

#include "instrument/Instrument.h"
#include "ui/FileAsker.h"
#include "ui/PanelGrid.h"
#include "ui/PresetSlotControls.h"

namespace padloom
{

/*
    The main panel's top band: the base channel, the file box that saves and loads presets, the
    poll interval, the velocity mode, Panic, the connect button, poly/mono, and the preset slots.

    The connect button shows the connection, which the panel keeps: a click goes to the panel, and
    only the connection's changes toggle the button.
*/
class TopBar : public juce::Component
{
public:
    // asker: where the file box asks, with the panel disabled meanwhile.
    TopBar (Instrument& instrumentToPlay, FileAsker& asker);

    void paint (juce::Graphics& g) override;
    void layOut (const PanelGrid& grid);

    // Brings the base channel, the poll interval and the velocity mode in line with the settings.
    void showSettings();
    void showConnectedTo (int serial);
    void showDisconnected();

    // Told on the message thread: a click of the connect button, which answers whether Padloom is
    // connected afterwards; what a save or a load from the file box came to.
    std::function<bool()> onConnectClicked;
    std::function<void (const PresetSaveResult&)> onPresetSaved;
    std::function<void (const PresetLoadResult&)> onPresetLoaded;

    juce::ComboBox channelBox;
    juce::ComboBox pollIntervalBox;
    juce::ComboBox polyMonoBox;
    juce::ComboBox fileBox; // a command: it returns to its title item after each use
    juce::TextButton fastVelButton;
    juce::TextButton allNotesOffButton;
    juce::TextButton connectButton;
    PresetSlotControls presetSlotControls;

private:
    void fileChosen (int itemId);
    void savePresetTo (const juce::File& file);
    void loadPresetFrom (const juce::File& file);
    void showVelocityMode();

    Instrument& instrument;
    FileAsker& fileAsker;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TopBar)
};

} // namespace padloom
