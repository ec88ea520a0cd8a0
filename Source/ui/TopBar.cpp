/*
 * Builds the top band's controls, writes the user's choices into the instrument's settings and
 * engine, and reports saves, loads and connect clicks through callbacks. The constructor wires
 * everything once; showSettings and the two connection methods later bring the controls in line
 * with state changed elsewhere, quietly, so that no action runs again. The actions hold references
 * into the instrument, which must therefore outlive the bar. layOut has to be given the panel's
 * grid, since the controls are placed in the panel's coordinates.
 */
#include "ui/TopBar.h"

#include "base/Log.h"
#include "ui/PanelControls.h"

namespace padloom
{

namespace
{
    // The file box's items by index, after its title.
    enum FileChoice
    {
        // These must match the order of the strings given to fileBox, where index 0 is the title
        // "file".
        saveChoice = 1,
        loadChoice = 2
    };

    juce::String velocityModeText (bool fastVelocity)
    {
        return fastVelocity ? "Fast Vel Mode" : "Manta Vel Mode";
    }
}

TopBar::TopBar (Instrument& instrumentToPlay, FileAsker& asker) : presetSlotControls (instrumentToPlay, asker), instrument (instrumentToPlay), fileAsker (asker)
{
    auto& model = instrument.settings;
    auto& engine = instrument.engine;

    setUpBox (*this, { channelBox, "Sets base midi channel", numberedItems ("ch ", 1, 16, {}), 1, 1, true });
    onChoice (channelBox, [&model] (int index) {
        // Indices count from 0 and channels from 1, so the first item, "ch 1", stores 1. This
        // equals the item's ID, which is why showSettings can select by the channel itself.
        model.channel = index + 1;
        padloom::trace ("channel= ", model.channel.load());
    });

    setUpBox (*this, { pollIntervalBox, "How often to check the manta for new events. Shorter times = more cpu.", numberedItems ({}, 1, 6, "ms"), 1, 1, true });
    onChoice (pollIntervalBox, [&model] (int index) {
        model.pollInterval = index + 1;
        padloom::trace ("pollInterval= ", model.pollInterval.load());
    });

    // The mono modes' held pads are forgotten at a change of mode, and every pad's next level goes
    // out.
    setUpBox (*this, { polyMonoBox, "poly/monophonic mode", { "Polyphonic", "Mono Legato", "Mono Retrig" }, 1, 1, true });
    onChoice (polyMonoBox, [&model, &engine] (int index) {
        // The index picks the mode straight from the table, so the box's three items must stay in
        // the order of Settings::polyMonoModes.
        model.polyMono = Settings::polyMonoModes[(size_t) index];
        engine.resetExpression();
        engine.clearHeldPads();
        padloom::trace ("polyMono= ", (int) model.polyMono.load());
    });

    setUpBox (*this, { fileBox, "save and load settings", { "file", "save", "load" }, 1, titleItemId, true });
    onChoice (fileBox, [this] (int index) {
        fileChosen (index);
        // Done at once, without waiting for the dialog's answer. Were "save" left selected,
        // choosing it a second time would be no change and the action would not run. Being quiet,
        // the reset does not call fileChosen.
        fileBox.setSelectedId (titleItemId, quietly);
    });

    setUpButton (*this, fastVelButton, "Fast Vel Mode",
                 "Fast Vel mode uses first pad touch value as velocity. "
                 "Manta Vel mode calculates a velocity based on first 2 pad values, so adds 6ms latency.");
    fastVelButton.setClickingTogglesState (true);
    fastVelButton.setColour (juce::TextButton::buttonOnColourId, juce::Colours::lightblue);
    fastVelButton.setColour (juce::TextButton::buttonColourId, juce::Colours::lightgoldenrodyellow);
    fastVelButton.setColour (juce::TextButton::textColourOnId, juce::Colours::black);
    fastVelButton.setColour (juce::TextButton::textColourOffId, juce::Colours::black);
    // The click has already flipped the button's own toggle state by the time this runs. The
    // setting is what counts: it is inverted here, and showVelocityMode then sets both text and
    // toggle state from it.
    fastVelButton.onClick = [this, &model] {
        model.fastVelocity = ! model.fastVelocity;
        showVelocityMode();
        padloom::trace ("fastVel= ", model.fastVelocity.load());
    };

    setUpButton (*this, allNotesOffButton, "Panic", "send allnotesoff");
    allNotesOffButton.onClick = [&engine] { engine.panic(); };

    // Its toggle state shows the connection, so only the connection's changes set it.
    setUpButton (*this, connectButton, "Connect", "connect to manta");
    connectButton.setColour (juce::TextButton::buttonOnColourId, juce::Colours::lightgreen);
    connectButton.setColour (juce::TextButton::textColourOnId, juce::Colours::black);
    connectButton.setColour (juce::TextButton::textColourOffId, juce::Colours::black);
    // The button does not toggle itself on a click. It takes the state the panel answers with, so
    // a failed attempt to connect leaves it off; without a handler a click changes nothing.
    connectButton.onClick = [this] {
        if (onConnectClicked != nullptr)
            connectButton.setToggleState (onConnectClicked(), quietly);
    };

    addAndMakeVisible (presetSlotControls);
}

void TopBar::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colours::lightgrey);
}

void TopBar::layOut (const PanelGrid& grid)
{
    // Must come before the place calls, which subtract this component's position. With an 840 x
    // 600 panel the band lies at (10, 10), so channelBox, at (21, 21) in the panel, gets (11, 11)
    // here.
    setBounds (grid.topPanel());

    const int m = grid.m;
    const int h = grid.h;
    const float c = grid.c;
    grid.place (channelBox, m, m, grid.narrow);
    grid.place (fileBox, c + (float) m, m, grid.narrow);
    grid.place (pollIntervalBox, 2.0f * c + (float) m, m, grid.narrow);
    grid.place (fastVelButton, 3.0f * c + (float) m, m, grid.two);
    grid.place (allNotesOffButton, 5.0f * c + (float) m, m, grid.narrow);
    grid.place (connectButton, 6.0f * c + (float) m, m, grid.two);
    grid.place (polyMonoBox, m, h + m, grid.two);
    // Takes the rest of the second row up to a margin of m on the right. At a panel width of 840
    // it starts at 321 and is 840 - 300 - 42 = 498 wide, ending at 819.
    grid.place (presetSlotControls, 3.0f * c + (float) m, h + m, (float) grid.width - 3.0f * c - 2.0f * (float) m);
}

void TopBar::showSettings()
{
    const auto& model = instrument.settings;

    showVelocityMode();
    channelBox.setSelectedId (model.channel, quietly);
    pollIntervalBox.setSelectedId (model.pollInterval, quietly);
}

void TopBar::showConnectedTo (int serial)
{
    // Sets the state itself, so the button is right even when the connection did not come from a
    // click.
    connectButton.setToggleState (true, quietly);
    connectButton.setButtonText ("Connected to " + juce::String (serial));
}

// The run has ended, or is ending and will close the device; the next click connects again.
void TopBar::showDisconnected()
{
    connectButton.setToggleState (false, quietly);
    connectButton.setButtonText ("Connect");
}

// The panel takes no input until the answer comes (see DisablingFileAsker).
void TopBar::fileChosen (int itemIndex)
{
    // Drops the title item and any index that is not a command before a dialog is opened.
    if (itemIndex != saveChoice && itemIndex != loadChoice)
        return;

    const bool saving = itemIndex == saveChoice;
    padloom::trace (saving ? "save" : "load");

    // saving is captured by value because the answer may come after this function has returned.
    // The bar is captured by pointer and must still exist then.
    auto answer = [this, saving] (const juce::File& file) {
        if (saving)
            savePresetTo (file);
        else
            loadPresetFrom (file);
    };

    if (saving)
        fileAsker.askForFileToSave (std::move (answer));
    else
        fileAsker.askForFileToLoad (std::move (answer));
}

// An empty file is a cancelled dialog: nothing is written, read or shown.
void TopBar::savePresetTo (const juce::File& file)
{
    if (file == juce::File())
        return;

    const bool written = instrument.settings.writePresetFile (file);

    // Reported for a failed write as well as a good one; the outcome tells them apart, and the
    // file goes along in both cases.
    if (onPresetSaved != nullptr)
        onPresetSaved ({ written ? PresetSaveResult::Outcome::saved : PresetSaveResult::Outcome::failed, file });
}

void TopBar::loadPresetFrom (const juce::File& file)
{
    if (file == juce::File())
        return;

    // The result is passed on as it is, whether or not the load worked. The controls are not
    // refreshed here; that takes a call to showSettings.
    const auto result = instrument.loadPreset (file);

    if (onPresetLoaded != nullptr)
        onPresetLoaded (result);
}

// Toggled on (light blue) in the two-reading velocity mode, whatever set it.
void TopBar::showVelocityMode()
{
    // Read once, so that the text and the toggle state describe the same value. With fast velocity
    // on, the button reads "Fast Vel Mode" and is toggled off; with it off, it reads "Manta Vel
    // Mode" and is toggled on.
    const bool fastVelocity = instrument.settings.fastVelocity;
    fastVelButton.setButtonText (velocityModeText (fastVelocity));
    fastVelButton.setToggleState (! fastVelocity, quietly);
}

} // namespace padloom
