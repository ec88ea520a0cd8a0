#include "ui/MainPanel.h"

#include <algorithm>
#include <tuple>

#include "base/Log.h"
#include "engine/ConnectionStatus.h"
#include "ui/Fonts.h"

namespace padloom
{

namespace
{

    constexpr auto quietly = juce::dontSendNotification;
    constexpr int editModeRadioGroup = 1;

    // The two-item boxes (hirescc, exprOut) offer off, then on.
    constexpr int offItemId = 1;
    constexpr int onItemId = 2;

    // The command boxes return to their title item after each use.
    constexpr int titleItemId = 1;
    enum FileChoice
    {
        saveChoice = 1,
        loadChoice = 2
    };

    // What each item of the LED copy boxes copies, by item index (the title item first).
    struct CopyChoice
    {
        NoteLayout::LedTables tables;
        const char* logged;
    };

    constexpr CopyChoice copyChoices[] = {
        { NoteLayout::LedTables::none, nullptr },           { NoteLayout::LedTables::pitchClass, "pitch class LEDs" },
        { NoteLayout::LedTables::pad, "pad LEDs" },         { NoteLayout::LedTables::midiNote, "midi note LEDs" },
        { NoteLayout::LedTables::all, "all LED settings" },
    };

    using EditMode = Settings::EditMode;
    using ExpressionMode = Settings::ExpressionMode;

    // The status line's help text of each editor, in the order of Settings::editModes.
    const char* const editorHelp[] = { "double click to add or remove points", "drag to draw",
                                       "click to set LEDs. Use upleft & upright to specify isomorphic layout",
                                       "left click for leds, right click for semis, middle or shift click for 8ves" };

    // The controls that apply in an expression mode. Hi-res also needs a controller: channel
    // pressure has no 14-bit form.
    struct ExpressionControls
    {
        bool numMultiChannels, ccToUse, hires, exprOut, expChan, mpe;
    };

    // The MPE mode sends channel pressure on the main port alone, so neither the pad controller
    // nor the routing applies there.
    ExpressionControls controlsThatApplyIn (ExpressionMode mode)
    {
        switch (mode)
        {
            case ExpressionMode::oneController: return { false, true, true, true, true, false };
            case ExpressionMode::controllerPerNote: return { true, true, true, false, false, false };
            case ExpressionMode::mpe: return { false, false, false, false, false, true };
            case ExpressionMode::polyAftertouch:
            case ExpressionMode::expressionOff: break;
        }

        return { false, false, false, false, false, false };
    }

    juce::String velocityModeText (bool fastVel)
    {
        return fastVel ? "Fast Vel Mode" : "Manta Vel Mode";
    }

    juce::StringArray numberedItems (const juce::String& prefix, int first, int last, const juce::String& suffix)
    {
        juce::StringArray items;

        for (int n = first; n <= last; ++n)
            items.add (prefix + juce::String (n) + suffix);

        return items;
    }

    juce::StringArray copyItems (const char* title)
    {
        return { title, "by Pitch Class", "by Pad", "by Midi Note number", "All 3 setting types" };
    }

    // The item ID of a value in a box that offers the values in this order from ID 1; 0 when it
    // offers no such value.
    template <typename T, size_t N>
    int itemIdOf (const std::array<T, N>& values, T value)
    {
        const auto found = std::find (values.begin(), values.end(), value);
        return found == values.end() ? 0 : (int) (found - values.begin()) + 1;
    }

    // Layout coordinates are truncated toward zero.
    juce::Rectangle<int> truncated (double x, double y, double width, double height)
    {
        return { (int) x, (int) y, (int) width, (int) height };
    }
}

//==================================================================================================
MainPanel::MainPanel (Instrument& instrumentToPlay) : instrument (instrumentToPlay)
{
    tooltipWindow.setMillisecondsBeforeTipAppears (650);

    // The default look-and-feel is shared by every component of the application.
    if (auto* shared = dynamic_cast<juce::LookAndFeel_V4*> (&getLookAndFeel()))
        shared->setColourScheme (juce::LookAndFeel_V4::getLightColourScheme());

    setUpControls();
    showSettings();
    tuningControls.onFailure = [this] (const juce::String& why) { showStatusIfAny (why); };
    presetSlotControls.onSwitched = [this] (const SlotSwitch& result) { presetSwitched (result); };
    instrument.onSlotSwitched = [this] (const SlotSwitch& result) { presetSwitched (result); };
    presetSlotControls.onMonitorClicked = [this] {
        if (monitorWindow == nullptr)
            monitorWindow = std::make_unique<MidiMonitorWindow> (instrument.monitor);

        monitorWindow->open();
    };
    padloom::trace ("main component constructed");

    auto& connection = instrument.connection;
    connection.onConnected = [this] (int serial) { showConnectedTo (serial); };
    connection.onLost = [this] { showDisconnected(); };
    connection.onStatus = [this] (const juce::String& status) { statusLabel.setText (status, quietly); };
    showConnection (instrument.start());
    setSize (600, 600);
    showMissingMidiPorts();
}

// Without its ports Padloom would play into nothing; the panel still edits and saves presets.
// It is the first thing the status line says, in place of the editor's help; the controller's
// news has gone to standard output.
void MainPanel::showMissingMidiPorts()
{
    if (const auto why = instrument.midiIO.unavailableReason(); why.isNotEmpty())
        statusLabel.setText ("No MIDI ports: " + why, quietly);
}

// The instrument plays on without the panel until its owner ends it, so nothing it hears may
// reach the panel from now on.
MainPanel::~MainPanel()
{
    fileAsker = nullptr; // an open file dialog closes with the window
    monitorWindow = nullptr;
    instrument.onSlotSwitched = nullptr;

    auto& connection = instrument.connection;
    connection.onConnected = nullptr;
    connection.onLost = nullptr;
    connection.onStatus = nullptr;
}

void MainPanel::setUpControls()
{
    struct BoxSetup
    {
        juce::ComboBox& box;
        const char* tooltip;
        juce::StringArray items;
        int firstItemId;
        int initialId;
        bool enabled;
    };

    const juce::StringArray channels = numberedItems ("ch ", 1, 16, {});

    const BoxSetup boxes[] = {
        { channelBox, "Sets base midi channel", channels, 1, 1, true },
        { expChanBox, "Sets expression midi channel", channels, 1, 1, false },
        { thinBox, "Amount change for a new message to be sent. based on 0-127 msb", { "0", "0.2", "0.5", "1", "2", "4", "8" }, 1, 4, true },
        { pollIntervalBox, "How often to check the manta for new events. Shorter times = more cpu.", numberedItems ({}, 1, 6, "ms"), 1, 1, true },
        { slider0Box,
          "Which CC number to attribute to top slider",
          { "Sli1 CC1 Modwh", "Sli1 CC2 Breath", "Sli1 CC3 Undef", "Sli1 CC4 Foot", "Sli1 CC7 Vol", "Sli1 CC10 Pan", "Sli1 CC11 Exp", "Sli1 CC5 Porta" },
          1,
          2,
          true },
        { slider1Box,
          "Which CC number to attribute to lower slider",
          { "Sli2 CC1 Mod", "Sli2 CC2 Breath", "Sli2 CC3 Undef", "Sli2 CC4 Foot", "Sli2 CC7 Vol", "Sli2 CC10 Pan", "Sli2 CC11 Exp", "Sli2 CC5 Porta" },
          1,
          8,
          true },
        { numMultiChannelsBox, "How many channels to use in multi channel expression mode", numberedItems ({}, 2, 16, " channel multi"), 2, 8, false },
        { expressionModeBox, "send pad coverage data as", { "Poly Aftertouch", "CC one channel", "Multi channel CC", "Off", "MPE" }, 1, 1, true },
        { mpeMembersBox, "How many member channels the MPE zone has, after its manager channel 1", numberedItems ({}, 1, MpeChannels::maxMembers, " MPE ch"), 1,
          15, false },
        { mpeBendRangeBox, "Pitch bend range of the MPE member channels, in semitones", numberedItems ("bend ", 0, 96, {}), 1, 49, false },
        { polyMonoBox, "poly/monophonic mode", { "Polyphonic", "Mono Legato", "Mono Retrig" }, 1, 1, true },
        { ccToUseBox,
          "Which CC number to send pad coverage data as",
          { "Pad CC1 Mod", "Pad CC2 Breath", "Pad CC3 Undef", "Pad CC4 Foot", "Pad CC7 Vol", "Pad CC10 Pan", "Pad CC11 Exp", "Pad Chan Press" },
          1,
          8,
          false },
        { hiresBox, "hi res controllers?", { "7bit CC", "14bit CC" }, 1, 1, false },
        { exprOutBox,
          "Exp Out sends expression messages to alternate midi output for separate processing.  Doesn't apply to PolyAfter",
          { "Normal", "Exp Out" },
          1,
          1,
          false },
        { fileBox, "save and load settings", { "file", "save", "load" }, 1, titleItemId, true },
        { copyLedsIsoToFreeBox, "copy LED settings from iso layout to free layout", copyItems ("Copy LEDs iso->free"), 1, titleItemId, true },
        { copyLedsFreeToIsoBox, "copy LED settings from free layout to iso layout", copyItems ("Copy LEDs free->iso"), 1, titleItemId, true },
    };

    for (const auto& setup : boxes)
    {
        setup.box.setTooltip (setup.tooltip);
        setup.box.addItemList (setup.items, setup.firstItemId);
        setup.box.addListener (this);
        setup.box.setSelectedId (setup.initialId, quietly);
        setup.box.setEnabled (setup.enabled);
    }

    enum class Kind
    {
        plain,
        editMode,
        velocityMode,
        connect
    };

    struct ButtonSetup
    {
        juce::TextButton& button;
        const char* text;
        const char* tooltip;
        Kind kind;
    };

    const ButtonSetup buttons[] = {
        { lineGraphButton, "Exp Graph", "edit expression mapping on a line graph", Kind::editMode },
        { dragMapperButton, "Exp Graph 2", "edit expression mapping on a drag mapper", Kind::editMode },
        { isoLayoutButton, "Isomorphic Layout", "activate and set the iso note layout and attached led settings", Kind::editMode },
        { freeLayoutButton, "Free Layout", "activate and set the free note layout and attached led settings", Kind::editMode },
        { fastVelButton, "Fast Vel Mode",
          "Fast Vel mode uses first pad touch value as velocity. Manta Vel mode calculates a velocity based on first 2 pad values, so adds 6ms latency.",
          Kind::velocityMode },
        { semitoneDownButton, "-1", "transpose down a semitone", Kind::plain },
        { semitoneUpButton, "+1", "transpose up a semitone", Kind::plain },
        { octaveDownButton, "-12", "transpose down an octave", Kind::plain },
        { octaveUpButton, "+12", "transpose up an octave", Kind::plain },
        { allNotesOffButton, "Panic", "send allnotesoff", Kind::plain },
        { connectButton, "Connect", "connect to manta", Kind::connect },
        { copyNotesButton, "Copy notes Iso->Free", "copy the current iso note layout to the arbitrary note layout", Kind::plain },
        { mpeConfigButton, "MPE Config", "tell the synthesiser the MPE zone again", Kind::plain },
    };

    for (const auto& setup : buttons)
    {
        auto& button = setup.button;
        button.setButtonText (setup.text);
        button.setTooltip (setup.tooltip);
        button.addListener (this);

        switch (setup.kind)
        {
            case Kind::editMode:
                button.setRadioGroupId (editModeRadioGroup);
                button.setConnectedEdges (juce::Button::ConnectedOnBottom);
                button.setClickingTogglesState (true);
                button.setColour (juce::TextButton::buttonOnColourId, juce::Colours::lightblue);
                break;

            case Kind::velocityMode:
                button.setClickingTogglesState (true);
                button.setColour (juce::TextButton::buttonOnColourId, juce::Colours::lightblue);
                button.setColour (juce::TextButton::buttonColourId, juce::Colours::lightgoldenrodyellow);
                button.setColour (juce::TextButton::textColourOnId, juce::Colours::black);
                button.setColour (juce::TextButton::textColourOffId, juce::Colours::black);
                break;

            // Its toggle state shows the connection, so only the connection's changes set it.
            case Kind::connect:
                button.setColour (juce::TextButton::buttonOnColourId, juce::Colours::lightgreen);
                button.setColour (juce::TextButton::textColourOnId, juce::Colours::black);
                button.setColour (juce::TextButton::textColourOffId, juce::Colours::black);
                break;

            case Kind::plain: break;
        }
    }

    lineGraphButton.setToggleState (true, quietly);
    connectButton.setToggleState (false, quietly);
    statusLabel.setJustificationType (juce::Justification::centred);
    expressionSettingsLabel.setText ("Expression Settings", quietly);
    layoutSettingsLabel.setText ("Layout and LED Settings", quietly);

    const std::initializer_list<juce::Component*> zOrder { &channelBox,
                                                           &expChanBox,
                                                           &thinBox,
                                                           &pollIntervalBox,
                                                           &slider0Box,
                                                           &slider1Box,
                                                           &numMultiChannelsBox,
                                                           &expressionModeBox,
                                                           &polyMonoBox,
                                                           &ccToUseBox,
                                                           &hiresBox,
                                                           &exprOutBox,
                                                           &fileBox,
                                                           &lineGraphButton,
                                                           &dragMapperButton,
                                                           &isoLayoutButton,
                                                           &freeLayoutButton,
                                                           &fastVelButton,
                                                           &semitoneDownButton,
                                                           &semitoneUpButton,
                                                           &octaveDownButton,
                                                           &octaveUpButton,
                                                           &allNotesOffButton,
                                                           &connectButton,
                                                           &copyNotesButton,
                                                           &copyLedsIsoToFreeBox,
                                                           &copyLedsFreeToIsoBox,
                                                           &mpeMembersBox,
                                                           &mpeBendRangeBox,
                                                           &mpeConfigButton,
                                                           &tuningControls,
                                                           &presetSlotControls,
                                                           &statusLabel,
                                                           &expressionSettingsLabel,
                                                           &layoutSettingsLabel };

    for (auto* control : zOrder)
        addAndMakeVisible (control);
}

//==================================================================================================
void MainPanel::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colours::palegoldenrod);
    g.setColour (juce::Colours::lightgrey);
    g.fillRect (topPanel);
    g.setColour (juce::Colours::lightblue);
    g.fillRect (layoutPanel);
    g.setColour (juce::Colours::lightsteelblue);
    g.fillRect (expressionPanel);
}

// Units: m and h are whole fractions of the size, c is the column; every control is rowH high.
// Intermediate values are single precision except wide, x2 and w2, as the layout has always been
// computed, so that each truncation lands on the same pixel.
void MainPanel::resized()
{
    const int width = getWidth();
    const int height = getHeight();
    const int m = width / 40;
    const int h = height / 20;
    const auto c = (float) (width / 8.4);
    const float half = (float) m * 0.5f;
    const float rowH = (float) h - half;
    const float narrow = c - half;
    const double wide = narrow * 2.6;
    const float two = 2.0f * c - half;
    const float three = 3.0f * c - half;
    const float xR = (float) m + 0.55f * (float) width;
    const double x2 = wide + 1.5 * m;
    const double w2 = 1.5 * narrow;
    const auto row = [m, h] (int k) { return 1.5f * (float) m + (float) (k * h); };

    const auto place = [rowH] (juce::Component& control, double x, double y, double w) { control.setBounds (truncated (x, y, w, rowH)); };

    place (channelBox, m, m, narrow);
    place (fileBox, c + (float) m, m, narrow);
    place (pollIntervalBox, 2.0f * c + (float) m, m, narrow);
    place (fastVelButton, 3.0f * c + (float) m, m, two);
    place (allNotesOffButton, 5.0f * c + (float) m, m, narrow);
    place (connectButton, 6.0f * c + (float) m, m, two);
    place (polyMonoBox, m, h + m, two);
    place (presetSlotControls, 3.0f * c + (float) m, h + m, (float) width - 3.0f * c - 2.0f * (float) m);
    place (expressionSettingsLabel, m, 2.0f * (float) h + 1.5f * (float) m, 3.0f * c);
    place (slider0Box, m, row (3), wide);
    place (slider1Box, m, row (4), wide);
    place (expressionModeBox, m, row (5), wide);
    place (ccToUseBox, m, row (6), wide);
    place (numMultiChannelsBox, m, row (7), wide);
    place (thinBox, m, row (8), wide);
    place (expChanBox, x2, row (5), w2);
    place (hiresBox, x2, row (6), w2);
    place (exprOutBox, x2, row (8), w2);
    place (mpeMembersBox, x2, row (3), w2);
    place (mpeBendRangeBox, x2, row (4), w2);
    place (mpeConfigButton, x2, row (7), w2);
    place (semitoneDownButton, xR, row (3), narrow);
    place (semitoneUpButton, c + xR, row (3), narrow);
    place (octaveDownButton, xR, row (4), narrow);
    place (octaveUpButton, c + xR, row (4), narrow);
    place (copyNotesButton, xR, row (5), three);
    place (copyLedsFreeToIsoBox, xR, row (6), three);
    place (copyLedsIsoToFreeBox, xR, row (7), three);

    topPanel = truncated (half, half, (float) (width - m), 2.0f * (float) h + half);
    expressionPanel = truncated (half, 2 * h + m, ((float) width - 1.5f * (float) m) * 0.55f, 7.0f * (float) h + half);
    const int quarterMargin = m / 4;
    layoutPanel = truncated ((float) quarterMargin + 0.55f * (float) width, 2 * h + m, ((float) width - 1.5f * (float) m) * 0.45f, 7.0f * (float) h + half);
    editorArea = truncated (half, (float) height * 0.54f, width - m, (float) height * 0.4f);

    // The tuning's two rows fill the layout panel right of the transposition buttons.
    const float tuningX = 2.0f * c + xR;
    tuningControls.setBounds (truncated (tuningX, row (3), (float) layoutPanel.getRight() - half - tuningX, (float) h + rowH));

    // The layout title reaches to its panel's right edge, so it reads whole at every size.
    place (layoutSettingsLabel, xR, 2.0f * (float) h + 1.5f * (float) m, (float) layoutPanel.getRight() - xR);

    // The edit-mode buttons sit directly above the editor area.
    const int e = (int) half;
    const float buttonsY = (float) (int) ((float) height * 0.54f) - rowH;
    place (lineGraphButton, e, buttonsY, 2.0f * narrow);
    place (dragMapperButton, 2.0f * narrow + (float) e, buttonsY, 2.0f * narrow);
    place (isoLayoutButton, (float) e + 4.0f * narrow, buttonsY, 2.0f * narrow);
    place (freeLayoutButton, (float) e + 6.0f * narrow, buttonsY, 2.0f * narrow);

    statusLabel.setBounds (truncated (m, (float) height * 0.95f, width - 2 * m, (float) height * 0.05f));
    statusLabel.setFont (plainFont ((float) height * 0.03f));

    showEditor();
}

//==================================================================================================
void MainPanel::comboBoxChanged (juce::ComboBox* box)
{
    auto& model = instrument.settings;
    const int index = box->getSelectedItemIndex();

    if (index < 0) // emptied by code: nothing was chosen
        return;

    if (box == &channelBox)
    {
        model.channel = index + 1;
        padloom::trace ("channel= ", model.channel.load());
    }
    else if (box == &expChanBox)
    {
        model.expChan = index + 1;
        padloom::trace ("expChan= ", model.expChan);
    }
    else if (box == &polyMonoBox)
    {
        model.polyMono = Settings::polyMonoModes[(size_t) index];
        instrument.engine.resetExpression();
        instrument.engine.clearHeldPads();
        padloom::trace ("polyMono= ", (int) model.polyMono.load());
    }
    else if (box == &thinBox)
    {
        model.thin = Settings::thinSteps[(size_t) index];
        instrument.engine.resetExpression();
        padloom::trace ("thin= ", model.thin.load());
    }
    else if (box == &pollIntervalBox)
    {
        model.pollInterval = index + 1;
        padloom::trace ("pollInterval= ", model.pollInterval.load());
    }
    else if (box == &slider0Box)
    {
        model.slider0CC = Settings::sliderControllers[(size_t) index];
    }
    else if (box == &slider1Box)
    {
        model.slider1CC = Settings::sliderControllers[(size_t) index];
    }
    else if (box == &ccToUseBox)
    {
        instrument.engine.changeExpressionOutput ([&model, index] { model.ccToUse = Settings::padControllers[(size_t) index]; });
        showExpressionControlsThatApply();
    }
    else if (box == &hiresBox)
    {
        const bool hires = box->getSelectedId() == onItemId;
        instrument.engine.changeExpressionOutput ([&model, hires] { model.hirescc = hires; });
        padloom::trace ("hires set to ", model.hirescc.load());
    }
    else if (box == &exprOutBox)
    {
        instrument.engine.routeExpression (box->getSelectedId() == onItemId);
        padloom::trace ("exprOut=", model.exprOut, " expOut=", instrument.midiIO.useExpOut.load());
    }
    else if (box == &expressionModeBox)
    {
        expressionModeChosen (Settings::expressionModes[(size_t) index]);
    }
    else if (box == &numMultiChannelsBox)
    {
        model.numMultiChannels = index + 2;
        padloom::trace ("nummultichans = ", model.numMultiChannels.load());
    }
    else if (box == &mpeMembersBox)
    {
        instrument.engine.changeExpressionOutput ([&model, index] { model.mpeMemberChannels = index + 1; });
    }
    else if (box == &mpeBendRangeBox)
    {
        instrument.engine.changeExpressionOutput ([&model, index] { model.mpeBendRange = index; });
    }
    else if (box == &fileBox)
    {
        fileChosen (index);
        fileBox.setSelectedId (titleItemId, quietly);
    }
    else if (box == &copyLedsFreeToIsoBox)
    {
        copyLeds (model.freeLayout, model.isoLayout, index, "arb->iso");
        copyLedsFreeToIsoBox.setSelectedId (titleItemId, quietly);
    }
    else if (box == &copyLedsIsoToFreeBox)
    {
        copyLeds (model.isoLayout, model.freeLayout, index, "iso->arb");
        copyLedsIsoToFreeBox.setSelectedId (titleItemId, quietly);
    }
}

void MainPanel::expressionModeChosen (Settings::ExpressionMode mode)
{
    instrument.engine.changeExpressionOutput ([this, mode] { instrument.settings.expressionMode = mode; });
    padloom::trace ("expressionMode = ", (int) mode);
    showExpressionControlsThatApply();
}

// The panel takes no input until the answer comes (see DisablingFileAsker).
void MainPanel::fileChosen (int choice)
{
    if (choice != saveChoice && choice != loadChoice)
        return;

    const bool saving = choice == saveChoice;
    padloom::trace (saving ? "save" : "load");

    auto answer = [this, saving] (const juce::File& file) {
        if (saving)
            savePresetTo (file);
        else
            loadPresetFrom (file);
    };

    if (saving)
        panelAsker.askForFileToSave (std::move (answer));
    else
        panelAsker.askForFileToLoad (std::move (answer));
}

// An empty file is a cancelled dialog: nothing is written, read or shown.
void MainPanel::savePresetTo (const juce::File& file)
{
    if (file == juce::File())
        return;

    const bool written = instrument.settings.writePresetFile (file);
    presetSaved ({ written ? PresetSaveResult::Outcome::saved : PresetSaveResult::Outcome::failed, file });
}

void MainPanel::loadPresetFrom (const juce::File& file)
{
    if (file == juce::File())
        return;

    presetLoaded (instrument.loadPreset (file));
}

// The title item copies nothing but still refreshes the target.
void MainPanel::copyLeds (const NoteLayout& from, NoteLayout& to, int choice, const char* direction)
{
    const auto& copy = copyChoices[(size_t) choice];

    if (copy.logged != nullptr)
        padloom::trace ("copy ", copy.logged, " ", direction);

    to.copyLedTablesFrom (from, copy.tables);
}

void MainPanel::buttonClicked (juce::Button* button)
{
    auto& model = instrument.settings;
    // The octave buttons move by the tuning's period, its octave.
    const std::tuple<juce::Button*, int, int> transpositions[] = {
        { &octaveDownButton, 0, -1 }, { &octaveUpButton, 0, 1 }, { &semitoneDownButton, -1, 0 }, { &semitoneUpButton, 1, 0 }
    };

    for (const auto& [transposeButton, steps, periods] : transpositions)
    {
        if (button == transposeButton)
        {
            instrument.engine.transposeFromUi (steps, periods);
            return;
        }
    }

    const auto modeButtons = editModeButtons();

    // The radio group also reports the button it turns off; only the one turned on (or clicked
    // again while on) shows its editor.
    if (const auto found = std::find (modeButtons.begin(), modeButtons.end(), button); found != modeButtons.end())
    {
        if (! button->getToggleState())
            return;

        model.editMode = Settings::editModes[(size_t) (found - modeButtons.begin())];
        padloom::trace ("editMode = ", (int) model.editMode);
        showEditor();
    }
    else if (button == &allNotesOffButton)
    {
        instrument.engine.panic();
    }
    else if (button == &mpeConfigButton)
    {
        instrument.engine.configureMpeZone();
    }
    else if (button == &fastVelButton)
    {
        model.fastVel = ! model.fastVel;
        showVelocityMode();
        padloom::trace ("fastVel= ", model.fastVel.load());
    }
    else if (button == &connectButton)
    {
        connectButton.setToggleState (connectToManta(), quietly);
    }
    else if (button == &copyNotesButton)
    {
        model.freeLayout.copyNotesFrom (model.isoLayout.isoNote);
    }
}

//==================================================================================================
bool MainPanel::connectToManta()
{
    auto& connection = instrument.connection;

    if (connection.isConnected())
    {
        connection.disconnectClicked();
        showDisconnected();
        statusLabel.setText (ConnectionStatus::disconnected, quietly);
        return false;
    }

    const auto outcome = connection.connectClicked();
    showConnection (outcome);
    return outcome.result == ConnectOutcome::Result::connected || outcome.result == ConnectOutcome::Result::alreadyConnected;
}

// A refusal while the last run ends leaves the button as it is: it already reads "Connect".
void MainPanel::showConnection (const ConnectOutcome& outcome)
{
    using Result = ConnectOutcome::Result;

    statusLabel.setText (ConnectionStatus::report (outcome), quietly);

    if (outcome.result == Result::connected || outcome.result == Result::alreadyConnected)
        showConnectedTo (outcome.serial);
    else if (outcome.result == Result::notFound)
        showDisconnected();
}

void MainPanel::showConnectedTo (int serial)
{
    connectedSerial = serial;
    connectButton.setToggleState (true, quietly);
    connectButton.setButtonText ("Connected to " + juce::String (serial));
}

// The run has ended, or is ending and will close the device; the next click connects again.
void MainPanel::showDisconnected()
{
    connectButton.setToggleState (false, quietly);
    connectButton.setButtonText ("Connect");
}

void MainPanel::showEditor()
{
    auto& model = instrument.settings;
    const auto shown = editors();

    for (auto* editor : shown)
        removeChildComponent (editor);

    model.activateEditMode (model.editMode);

    const auto page = (size_t) itemIdOf (Settings::editModes, model.editMode) - 1;
    auto* editor = shown[page];
    editor->setBounds (editorArea);
    addAndMakeVisible (editor);
    statusLabel.setText (editorHelp[page], quietly);
}

void MainPanel::loadGuiFromModel()
{
    padloom::trace ("refreshing gui from model");

    showSettings();
    tuningControls.showSettings();
    isoLayoutEditor.loadBoxesFromModel();
    freeLayoutEditor.loadBoxesFromModel();
    showEditor();
}

// Presets are screened at load, so the errors below can only follow a change made in code; each
// is reported and its control left as it was.
void MainPanel::showSettings()
{
    auto& model = instrument.settings;

    showVelocityMode();
    channelBox.setSelectedId (model.channel, quietly);
    pollIntervalBox.setSelectedId (model.pollInterval, quietly);

    const auto modeButtons = editModeButtons();

    for (size_t i = 0; i < modeButtons.size(); ++i)
        modeButtons[i]->setToggleState (Settings::editModes[i] == model.editMode, quietly);

    selectOrReport (thinBox, itemIdOf (Settings::thinSteps, model.thin.load()), "thin mode error");
    numMultiChannelsBox.setSelectedId (model.numMultiChannels, quietly);
    mpeMembersBox.setSelectedId (model.mpeMemberChannels, quietly);
    mpeBendRangeBox.setSelectedId (model.mpeBendRange + 1, quietly);
    expressionModeBox.setSelectedId (itemIdOf (Settings::expressionModes, model.expressionMode.load()), quietly);
    selectOrReport (ccToUseBox, itemIdOf (Settings::padControllers, model.ccToUse.load()), "CC setting error");
    hiresBox.setSelectedId (model.hirescc ? onItemId : offItemId, quietly);
    exprOutBox.setSelectedId (model.exprOut ? onItemId : offItemId, quietly);
    selectOrReport (slider1Box, itemIdOf (Settings::sliderControllers, model.slider1CC.load()), "CC setting error");
    selectOrReport (slider0Box, itemIdOf (Settings::sliderControllers, model.slider0CC.load()), "CC setting error");
    showExpressionControlsThatApply();
}

// The same rule after a choice, a load and at start, so what is enabled never depends on the
// order in which the settings arrived.
void MainPanel::showExpressionControlsThatApply()
{
    const auto& model = instrument.settings;
    const auto enabled = controlsThatApplyIn (model.expressionMode.load());

    numMultiChannelsBox.setEnabled (enabled.numMultiChannels);
    ccToUseBox.setEnabled (enabled.ccToUse);
    hiresBox.setEnabled (enabled.hires && model.ccToUse != Settings::channelPressure);
    exprOutBox.setEnabled (enabled.exprOut);
    expChanBox.setEnabled (enabled.expChan);
    mpeMembersBox.setEnabled (enabled.mpe);
    mpeBendRangeBox.setEnabled (enabled.mpe);
    mpeConfigButton.setEnabled (enabled.mpe);
}

// Toggled on (light blue) in the two-reading velocity mode, whatever set it.
void MainPanel::showVelocityMode()
{
    const bool fastVel = instrument.settings.fastVel;
    fastVelButton.setButtonText (velocityModeText (fastVel));
    fastVelButton.setToggleState (! fastVel, quietly);
}

void MainPanel::selectOrReport (juce::ComboBox& box, int itemId, const char* error)
{
    if (box.indexOfItemId (itemId) < 0)
        padloom::log (error);
    else
        box.setSelectedId (itemId, quietly);
}

void MainPanel::presetSaved (const PresetSaveResult& result)
{
    showStatusIfAny (result.describe());
}

// The message follows loadGuiFromModel, whose editor would otherwise replace it with its help text.
void MainPanel::presetLoaded (const PresetLoadResult& result)
{
    loadGuiFromModel();
    showStatusIfAny (result.describe());
}

void MainPanel::presetSwitched (const SlotSwitch& result)
{
    if (result.switched())
        loadGuiFromModel();

    presetSlotControls.showSlots();
    showStatusIfAny (result.describe());
}

void MainPanel::showStatusIfAny (const juce::String& message)
{
    if (message.isNotEmpty())
        statusLabel.setText (message, quietly);
}

// Both in the order of Settings::editModes.
std::array<juce::Button*, 4> MainPanel::editModeButtons() noexcept
{
    return { &lineGraphButton, &dragMapperButton, &isoLayoutButton, &freeLayoutButton };
}

std::array<juce::Component*, 4> MainPanel::editors() noexcept
{
    return { &lineCurveEditor, &mapperCurveEditor, &isoLayoutEditor, &freeLayoutEditor };
}

} // namespace padloom
