#include "ui/MainPanel.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "base/Log.h"
#include "connection/ConnectionStatus.h"
#include "ui/Fonts.h"
#include "ui/PanelControls.h"

namespace padloom
{

namespace
{
    // Tab walks the panel's controls row by row across the whole panel, as if the regions were
    // not there. JUCE's own order goes region by region, which would take every expression
    // setting before the layout settings beside them.
    class RowByRowTraverser final : public juce::ComponentTraverser
    {
    public:
        explicit RowByRowTraverser (const juce::Component& panelToWalk) : panel (panelToWalk) {}

        juce::Component* getDefaultComponent (juce::Component* parent) override
        {
            const auto all = getAllComponents (parent);
            return all.empty() ? nullptr : all.front();
        }

        juce::Component* getNextComponent (juce::Component* current) override { return neighbour (current, 1); }
        juce::Component* getPreviousComponent (juce::Component* current) override { return neighbour (current, -1); }

        // JUCE's order, except that the panel's controls, which come in one run, are sorted by
        // where the region's control that holds each sits in the panel; the controls inside one
        // keep their order.
        std::vector<juce::Component*> getAllComponents (juce::Component* parent) override
        {
            auto all = juce::KeyboardFocusTraverser().getAllComponents (parent);
            const auto inPanel = [this] (const juce::Component* c) { return panel.isParentOf (c); };
            const auto first = std::find_if (all.begin(), all.end(), inPanel);
            const auto last = std::find_if_not (first, all.end(), inPanel);
            std::stable_sort (first, last, [this] (const juce::Component* a, const juce::Component* b) { return rowOf (*a) < rowOf (*b); });
            return all;
        }

    private:
        juce::Component* neighbour (juce::Component* current, int step)
        {
            const auto all = getAllComponents (current->findKeyboardFocusContainer());
            const auto found = std::find (all.begin(), all.end(), current);

            if (found == all.end())
                return nullptr;

            const auto index = (found - all.begin()) + step;
            return index >= 0 && index < (std::ptrdiff_t) all.size() ? all[(size_t) index] : nullptr;
        }

        // The top, then the left, of the region's control that holds the component (or of the
        // panel's own child that is it), in the panel.
        std::pair<int, int> rowOf (const juce::Component& component) const
        {
            const auto* held = &component;

            while (held->getParentComponent() != &panel && held->getParentComponent()->getParentComponent() != &panel)
                held = held->getParentComponent();

            const auto at = panel.getLocalPoint (held->getParentComponent(), held->getPosition());
            return { at.y, at.x };
        }

        const juce::Component& panel;
    };
}

MainPanel::MainPanel (Instrument& instrumentToPlay) : instrument (instrumentToPlay)
{
    tooltipWindow.setMillisecondsBeforeTipAppears (650);

    // The default look-and-feel is shared by every component of the application.
    if (auto* shared = dynamic_cast<juce::LookAndFeel_V4*> (&getLookAndFeel()))
        shared->setColourScheme (juce::LookAndFeel_V4::getLightColourScheme());

    for (auto* region : std::initializer_list<juce::Component*> { &topBar, &expressionSettings, &layoutSettings, &editorArea, &statusLabel })
        addAndMakeVisible (region);

    statusLabel.setJustificationType (juce::Justification::centred);
    showSettings();

    topBar.onConnectClicked = [this] { return connectToManta(); };
    topBar.onPresetSaved = [this] (const PresetSaveResult& result) { presetSaved (result); };
    topBar.onPresetLoaded = [this] (const PresetLoadResult& result) { presetLoaded (result); };
    topBar.presetSlotControls.onSwitched = [this] (const SlotSwitch& result) { presetSwitched (result); };
    topBar.presetSlotControls.onMonitorClicked = [this] { openMonitor(); };
    layoutSettings.tuningControls.onFailure = [this] (const juce::String& why) { showStatusIfAny (why); };
    editorArea.onEditorShown = [this] (const juce::String& help) { statusLabel.setText (help, quietly); };
    instrument.onSlotSwitched = [this] (const SlotSwitch& result) { presetSwitched (result); };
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

//==================================================================================================
// The regions paint their own backgrounds over this one.
void MainPanel::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colours::palegoldenrod);
}

std::unique_ptr<juce::ComponentTraverser> MainPanel::createKeyboardFocusTraverser()
{
    return std::make_unique<RowByRowTraverser> (*this);
}

void MainPanel::resized()
{
    const PanelGrid grid { getWidth(), getHeight() };
    topBar.layOut (grid);
    expressionSettings.layOut (grid);
    layoutSettings.layOut (grid);
    editorArea.layOut (grid);

    const int m = grid.m;
    const auto height = (float) grid.height;
    statusLabel.setBounds (truncated (m, height * 0.95f, grid.width - 2 * m, height * 0.05f));
    statusLabel.setFont (plainFont (height * 0.03f));

    editorArea.showEditor();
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
    topBar.showConnectedTo (serial);
}

void MainPanel::showDisconnected()
{
    topBar.showDisconnected();
}

void MainPanel::loadGuiFromModel()
{
    padloom::trace ("refreshing gui from model");

    showSettings();
    layoutSettings.tuningControls.showSettings();
    editorArea.loadBoxesFromModel();
    editorArea.showEditor();
}

void MainPanel::showSettings()
{
    topBar.showSettings();
    editorArea.showEditMode();
    expressionSettings.showSettings();
}

void MainPanel::openMonitor()
{
    if (monitorWindow == nullptr)
        monitorWindow = std::make_unique<MidiMonitorWindow> (instrument.monitor);

    monitorWindow->open();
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

    topBar.presetSlotControls.showSlots();
    showStatusIfAny (result.describe());
}

void MainPanel::showStatusIfAny (const juce::String& message)
{
    if (message.isNotEmpty())
        statusLabel.setText (message, quietly);
}

} // namespace padloom
