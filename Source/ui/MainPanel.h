#pragma once

#include <memory>

#include <juce_gui_basics/juce_gui_basics.h>

#include "instrument/Instrument.h"
#include "ui/EditorArea.h"
#include "ui/ExpressionSettings.h"
#include "ui/FileAsker.h"
#include "ui/LayoutSettings.h"
#include "ui/MidiMonitorView.h"
#include "ui/TopBar.h"

namespace padloom
{

/*
    The main panel, the window's only content: every setting of the instrument, the connect
    button, a status line and an area that shows one of the four editors, which show the settings'
    curves and layouts. It shows and plays an instrument that it is lent, and starts it.

    Its regions, each a component of its own, hold the controls: the top bar, the expression
    settings, the layout settings and the editor area. The panel lays them out by one grid and
    keeps what crosses them: the status line, the connection, bringing every control in line with
    the model after a load, and the order Tab walks the controls in, row by row across the regions.

    Every control writes the model directly; the engine thread reads each setting afresh at its
    next event. What touches the engine's own state (panic, the held pads, transposition) goes
    through the engine's lock-taking methods. The panel always selects items and toggles buttons
    without notification, so the controls' callbacks run only for the user's choices.

    What the controls show follows the model by one rule, whether the settings were chosen, loaded
    or are those of a new model: the selections, which expression controls apply and the velocity
    button's state. (The ports' routing follows a load in the instrument itself.)

    The connect button and the status line show the connection, whether a click made or ended it,
    or it was made or lost without one: Padloom connects by itself when a controller appears, until
    a Disconnect click (see ControllerConnection).

    While a file dialog is open the panel is disabled, so nothing else can start or change
    meanwhile; closing the window closes the dialog.

    The regions and their controls are public so that tests drive them as the user does.
*/
class MainPanel : public juce::Component
{
public:
    // Starts the instrument, which must outlive the panel.
    explicit MainPanel (Instrument& instrumentToPlay);
    ~MainPanel() override;

    void paint (juce::Graphics& g) override;
    void resized() override;
    std::unique_ptr<juce::ComponentTraverser> createKeyboardFocusTraverser() override;

    // Sets every control that shows a saved setting from the model, then shows the editor of
    // editMode.
    void loadGuiFromModel();
    // Connects when disconnected, disconnects when connected; true when connected afterwards.
    bool connectToManta();

    // What the file box does with the result of a save or a load.
    void presetSaved (const PresetSaveResult& result);
    void presetLoaded (const PresetLoadResult& result);
    // What a switch to a preset slot shows: the loaded settings, and the switch in the status line.
    void presetSwitched (const SlotSwitch& result);

    juce::TooltipWindow tooltipWindow { nullptr, 700 };
    int connectedSerial = 0;
    // Where the panel asks for a file: the native dialog, unless a test puts another here.
    std::unique_ptr<FileAsker> fileAsker = std::make_unique<NativeFileAsker>();
    // What the regions ask through, with the panel disabled until the answer comes.
    DisablingFileAsker panelAsker { *this, fileAsker };
    Instrument& instrument;
    TopBar topBar { instrument, panelAsker };
    ExpressionSettings expressionSettings { instrument };
    LayoutSettings layoutSettings { instrument, panelAsker };
    EditorArea editorArea { instrument.settings };
    juce::Label statusLabel;
    std::unique_ptr<MidiMonitorWindow> monitorWindow; // made when first opened

private:
    void showMissingMidiPorts();
    void showConnection (const ConnectOutcome& outcome);
    void showConnectedTo (int serial);
    void showDisconnected();
    void showSettings();
    void openMonitor();
    void showStatusIfAny (const juce::String& message);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MainPanel)
};

} // namespace padloom
