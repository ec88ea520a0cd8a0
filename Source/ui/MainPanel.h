#pragma once

#include <array>
#include <memory>

#include <juce_gui_basics/juce_gui_basics.h>

#include "engine/Instrument.h"
#include "ui/FreeLayoutEditor.h"
#include "ui/IsoLayoutEditor.h"
#include "ui/LineCurveEditor.h"
#include "ui/MapperCurveEditor.h"
#include "ui/FileAsker.h"
#include "ui/MidiMonitorView.h"
#include "ui/PresetSlotControls.h"
#include "ui/TuningControls.h"

namespace padloom
{

/*
    The main panel, the window's only content: every setting of the instrument, the connect
    button, a status line and an area that shows one of the four editors, which show the settings'
    curves and layouts. It shows and plays an instrument that it is lent, and starts it.

    Every control writes the model directly; the engine thread reads each setting afresh at its
    next event. What touches the engine's own state (panic, the held pads, transposition) goes
    through the engine's lock-taking methods. The panel always selects items and toggles buttons
    without notification, so the listener callbacks run only for the user's choices.

    What the controls show follows the model by one rule, whether the settings were chosen, loaded
    or are those of a new model: the selections, which expression controls apply and the velocity
    button's state. (The ports' routing follows a load in the instrument itself.)

    The connect button and the status line show the connection, whether a click made or ended it,
    or it was made or lost without one: Padloom connects by itself when a controller appears, until
    a Disconnect click (see ControllerConnection).

    While a file dialog is open the panel is disabled, so nothing else can start or change
    meanwhile; closing the window closes the dialog.

    The controls are public so that tests drive them as the user does.
*/
class MainPanel : public juce::Component, public juce::ComboBox::Listener, public juce::Button::Listener
{
public:
    // Starts the instrument, which must outlive the panel.
    explicit MainPanel (Instrument& instrumentToPlay);
    ~MainPanel() override;

    void paint (juce::Graphics& g) override;
    void resized() override;
    void comboBoxChanged (juce::ComboBox* box) override;
    void buttonClicked (juce::Button* button) override;

    // Sets every control that shows a saved setting from the model, then shows the editor of
    // editMode.
    void loadGuiFromModel();
    // Shows the editor of editMode and points the engine at its layout or curve.
    void showEditor();
    // Connects when disconnected, disconnects when connected; true when connected afterwards.
    bool connectToManta();

    // What the file box does with the result of a save or a load.
    void presetSaved (const PresetSaveResult& result);
    void presetLoaded (const PresetLoadResult& result);
    // What a switch to a preset slot shows: the loaded settings, and the switch in the status line.
    void presetSwitched (const SlotSwitch& result);

    juce::TooltipWindow tooltipWindow { nullptr, 700 };
    int connectedSerial = 0;
    juce::TextButton connectButton;
    juce::ComboBox channelBox;
    juce::ComboBox pollIntervalBox;
    juce::ComboBox thinBox;
    juce::ComboBox slider0Box;
    juce::ComboBox slider1Box;
    juce::ComboBox numMultiChannelsBox;
    juce::ComboBox expressionModeBox;
    juce::ComboBox ccToUseBox;
    juce::ComboBox hiresBox;
    juce::ComboBox exprOutBox;
    juce::ComboBox fileBox;
    juce::ComboBox copyLedsIsoToFreeBox;
    juce::ComboBox copyLedsFreeToIsoBox;
    juce::ComboBox expChanBox;
    juce::ComboBox mpeMembersBox;
    juce::ComboBox mpeBendRangeBox;
    juce::ComboBox polyMonoBox;
    juce::Label statusLabel;
    juce::Label expressionSettingsLabel;
    juce::Label layoutSettingsLabel;
    juce::Rectangle<int> editorArea;
    juce::Rectangle<int> topPanel;
    juce::Rectangle<int> expressionPanel;
    juce::Rectangle<int> layoutPanel;
    juce::TextButton fastVelButton;
    juce::TextButton semitoneUpButton;
    juce::TextButton semitoneDownButton;
    juce::TextButton octaveUpButton;
    juce::TextButton octaveDownButton;
    juce::TextButton allNotesOffButton;
    juce::TextButton lineGraphButton;
    juce::TextButton dragMapperButton;
    juce::TextButton isoLayoutButton;
    juce::TextButton freeLayoutButton;
    juce::TextButton copyNotesButton;
    juce::TextButton mpeConfigButton;
    // Where the panel asks for a file: the native dialog, unless a test puts another here.
    std::unique_ptr<FileAsker> fileAsker = std::make_unique<NativeFileAsker>();
    // What the panel and its controls ask through, with the panel disabled until the answer comes.
    DisablingFileAsker panelAsker { *this, fileAsker };
    Instrument& instrument;
    LineCurveEditor lineCurveEditor { instrument.settings.lineCurve };
    MapperCurveEditor mapperCurveEditor { instrument.settings.mapperCurve };
    IsoLayoutEditor isoLayoutEditor { instrument.settings.isoLayout, instrument.settings.tuning };
    FreeLayoutEditor freeLayoutEditor { instrument.settings.freeLayout, instrument.settings.tuning };
    TuningControls tuningControls { instrument, panelAsker };
    PresetSlotControls presetSlotControls { instrument, panelAsker };
    std::unique_ptr<MidiMonitorWindow> monitorWindow; // made when first opened

private:
    void showMissingMidiPorts();
    void showConnection (const ConnectOutcome& outcome);
    void showConnectedTo (int serial);
    void showDisconnected();
    void setUpControls();
    void showSettings();
    void showExpressionControlsThatApply();
    void showVelocityMode();
    void expressionModeChosen (Settings::ExpressionMode mode);
    void fileChosen (int choice);
    void savePresetTo (const juce::File& file);
    void loadPresetFrom (const juce::File& file);
    void copyLeds (const NoteLayout& from, NoteLayout& to, int choice, const char* direction);
    void selectOrReport (juce::ComboBox& box, int itemId, const char* error);
    void showStatusIfAny (const juce::String& message);
    std::array<juce::Button*, 4> editModeButtons() noexcept;
    std::array<juce::Component*, 4> editors() noexcept;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MainPanel)
};

} // namespace padloom
