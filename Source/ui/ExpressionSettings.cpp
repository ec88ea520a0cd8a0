/*
 * Ties the boxes of the expression panel to the instrument's settings, in both directions. A
 * choice runs a callback that writes the model, while showSettings selects the items that match
 * the model without setting off those callbacks. Settings that alter how pad pressure goes out are
 * handed to the engine as a change to carry out, whereas the slider controllers, the thinning, the
 * expression channel and the channel count are written directly. Boxes with irregular values look
 * them up by item index in tables of Settings, whose order must match that of the labels.
 */
#include "ui/ExpressionSettings.h"

#include "base/Log.h"
#include "ui/PanelControls.h"

namespace padloom
{

namespace
{
    // The two-item boxes (highResolutionController, expressionOnExpPort) offer off, then on.
    constexpr int offItemId = 1;
    // Ids start at 1 because a JUCE combo box uses id 0 for no selection.
    constexpr int onItemId = 2;

    // The controls that apply in an expression mode. Hi-res also needs a controller: channel
    // pressure has no 14-bit form.
    struct ExpressionControls
    {
        // The mpe flag covers three controls: the member count, the bend range and the config
        // button.
        bool numMultiChannels, ccToUse, hires, expressionOnExpPort, expressionChannel, mpe;
    };

    // The MPE mode sends channel pressure on the main port alone, so neither the pad controller
    // nor the routing applies there.
    ExpressionControls controlsThatApplyIn (ExpressionMode mode)
    {
        switch (mode)
        {
            // Everything goes out on a single channel here, so the expression channel counts and
            // the number of channels does not.
            case ExpressionMode::oneController: return { false, true, true, true, true, false };
            // The notes are spread over several channels, so the channel count takes the place of
            // the single expression channel.
            case ExpressionMode::controllerPerNote: return { true, true, true, false, false, false };
            case ExpressionMode::mpe: return { false, false, false, false, false, true };
            case ExpressionMode::polyAftertouch:
            case ExpressionMode::expressionOff: break;
        }

        return { false, false, false, false, false, false };
    }

    // JUCE blanks a box that is given an id it does not hold, so the id is looked up first and the
    // old selection survives a failure.
    void selectOrReport (juce::ComboBox& box, int itemId, const char* error)
    {
        if (box.indexOfItemId (itemId) < 0)
            padloom::log (error);
        else
            box.setSelectedId (itemId, quietly);
    }
}

ExpressionSettings::ExpressionSettings (Instrument& instrumentToPlay) : instrument (instrumentToPlay)
{
    // The callbacks capture what these references refer to, not the local names, so they stay
    // valid after the constructor. The instrument has to outlive this panel.
    auto& model = instrument.settings;
    auto& engine = instrument.engine;
    const juce::StringArray channels = numberedItems ("ch ", 1, 16, {});

    setUpBox (*this, { expChanBox, "Sets expression midi channel", channels, 1, 1, false });
    onChoice (expChanBox, [&model] (int index) {
        model.expressionChannel = index + 1;
        padloom::trace ("expChan= ", model.expressionChannel);
    });

    setUpBox (*this, { thinBox, "Amount change for a new message to be sent. based on 0-127 msb", { "0", "0.2", "0.5", "1", "2", "4", "8" }, 1, 4, true });
    onChoice (thinBox, [&model, &engine] (int index) {
        // The new step is stored first, so resetExpression already finds it in place.
        model.thin = Settings::thinSteps[(size_t) index];
        engine.resetExpression();
        padloom::trace ("thin= ", model.thin.load());
    });

    setUpBox (*this,
              { slider0Box,
                "Which CC number to attribute to top slider",
                { "Sli1 CC1 Modwh", "Sli1 CC2 Breath", "Sli1 CC3 Undef", "Sli1 CC4 Foot", "Sli1 CC7 Vol", "Sli1 CC10 Pan", "Sli1 CC11 Exp", "Sli1 CC5 Porta" },
                1,
                2,
                true });
    // The controller numbers in the labels are not in a regular series (5 comes last), so the
    // number is looked up by position: index 4, labelled CC7, takes the fifth entry of
    // sliderControllers.
    onChoice (slider0Box, [&model] (int index) { model.slider0CC = Settings::sliderControllers[(size_t) index]; });

    setUpBox (*this,
              { slider1Box,
                "Which CC number to attribute to lower slider",
                { "Sli2 CC1 Mod", "Sli2 CC2 Breath", "Sli2 CC3 Undef", "Sli2 CC4 Foot", "Sli2 CC7 Vol", "Sli2 CC10 Pan", "Sli2 CC11 Exp", "Sli2 CC5 Porta" },
                1,
                8,
                true });
    // Both sliders use the same table, so a change to it affects both lists of labels.
    onChoice (slider1Box, [&model] (int index) { model.slider1CC = Settings::sliderControllers[(size_t) index]; });

    setUpBox (*this,
              { numMultiChannelsBox, "How many channels to use in multi channel expression mode", numberedItems ({}, 2, 16, " channel multi"), 2, 8, false });
    onChoice (numMultiChannelsBox, [&model] (int index) {
        // The list starts at 2 channels, so index 6 means 8. The item ids equal the counts, which
        // lets showSettings select by the count itself.
        model.numMultiChannels = index + 2;
        padloom::trace ("nummultichans = ", model.numMultiChannels.load());
    });

    setUpBox (*this, { expressionModeBox, "send pad coverage data as", { "Poly Aftertouch", "CC one channel", "Multi channel CC", "Off", "MPE" }, 1, 1, true });
    onChoice (expressionModeBox, [this] (int index) { expressionModeChosen (Settings::expressionModes[(size_t) index]); });

    setUpBox (*this, { ccToUseBox,
                       "Which CC number to send pad coverage data as",
                       { "Pad CC1 Mod", "Pad CC2 Breath", "Pad CC3 Undef", "Pad CC4 Foot", "Pad CC7 Vol", "Pad CC10 Pan", "Pad CC11 Exp", "Pad Chan Press" },
                       1,
                       8,
                       false });
    onChoice (ccToUseBox, [this, &model, &engine] (int index) {
        // Assigned directly, a change from CC1 to CC2 would leave CC1 in the synthesiser at its
        // last value, as later pressure goes out on CC2 alone.
        engine.changeExpressionOutput ([&model, index] { model.ccToUse = Settings::padControllers[(size_t) index]; });
        // Whether the resolution box applies depends on the controller as well as the mode, so the
        // rule runs again here.
        showExpressionControlsThatApply();
    });

    setUpBox (*this, { hiresBox, "hi res controllers?", { "7bit CC", "14bit CC" }, 1, 1, false });
    onChoice (hiresBox, [this, &model, &engine] (int) {
        const bool hires = hiresBox.getSelectedId() == onItemId;
        engine.changeExpressionOutput ([&model, hires] { model.highResolutionController = hires; });
        padloom::trace ("hires set to ", model.highResolutionController.load());
    });

    setUpBox (*this, { exprOutBox,
                       "Exp Out sends expression messages to alternate midi output for separate processing.  Doesn't apply to PolyAfter",
                       { "Normal", "Exp Out" },
                       1,
                       1,
                       false });
    onChoice (exprOutBox, [this, &model, &engine] (int) {
        // Routing has an engine call of its own; the model's flag and the port's flag are read
        // here just for the trace.
        engine.routeExpression (exprOutBox.getSelectedId() == onItemId);
        padloom::trace ("exprOut=", model.expressionOnExpPort, " expOut=", instrument.midiIO.useExpOut.load());
    });

    setUpBox (*this, { mpeMembersBox, "How many member channels the MPE zone has, after its manager channel 1",
                       numberedItems ({}, 1, MpeChannels::maxMembers, " MPE ch"), 1, 15, false });
    // Index 0 is one member channel, so the item id is the count itself.
    onChoice (mpeMembersBox, [&model, &engine] (int index) { engine.changeExpressionOutput ([&model, index] { model.mpeMemberChannels = index + 1; }); });

    setUpBox (*this, { mpeBendRangeBox, "Pitch bend range of the MPE member channels, in semitones", numberedItems ("bend ", 0, 96, {}), 1, 49, false });
    // This list starts at 0 semitones, so the index is the range and the item id is one higher: id
    // 49 stands for 48 semitones. showSettings adds the 1 back.
    onChoice (mpeBendRangeBox, [&model, &engine] (int index) { engine.changeExpressionOutput ([&model, index] { model.mpeBendRange = index; }); });

    setUpButton (*this, mpeConfigButton, "MPE Config", "tell the synthesiser the MPE zone again");
    mpeConfigButton.onClick = [&engine] { engine.configureMpeZone(); };

    title.setText ("Expression Settings", quietly);
    addAndMakeVisible (title);
}

void ExpressionSettings::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colours::lightsteelblue);
}

void ExpressionSettings::layOut (const PanelGrid& grid)
{
    setBounds (grid.expressionPanel());

    const int m = grid.m;
    const auto row = [&grid] (int k) { return grid.row (k); };
    grid.place (title, m, 2.0f * (float) grid.h + 1.5f * (float) m, 3.0f * grid.c);
    grid.place (slider0Box, m, row (3), grid.wide);
    grid.place (slider1Box, m, row (4), grid.wide);
    grid.place (expressionModeBox, m, row (5), grid.wide);
    grid.place (ccToUseBox, m, row (6), grid.wide);
    grid.place (numMultiChannelsBox, m, row (7), grid.wide);
    grid.place (thinBox, m, row (8), grid.wide);
    // In rows 5 and 6 the right column refines its neighbour on the left: the channel beside the
    // mode, the resolution beside the pad controller.
    grid.place (expChanBox, grid.x2, row (5), grid.w2);
    grid.place (hiresBox, grid.x2, row (6), grid.w2);
    grid.place (exprOutBox, grid.x2, row (8), grid.w2);
    grid.place (mpeMembersBox, grid.x2, row (3), grid.w2);
    grid.place (mpeBendRangeBox, grid.x2, row (4), grid.w2);
    grid.place (mpeConfigButton, grid.x2, row (7), grid.w2);
}

void ExpressionSettings::showSettings()
{
    const auto& model = instrument.settings;

    // The stored value is turned back into an item by finding it in the table that the callback
    // took it from.
    selectOrReport (thinBox, itemIdOf (Settings::thinSteps, model.thin.load()), "thin mode error");
    numMultiChannelsBox.setSelectedId (model.numMultiChannels, quietly);
    mpeMembersBox.setSelectedId (model.mpeMemberChannels, quietly);
    mpeBendRangeBox.setSelectedId (model.mpeBendRange + 1, quietly);
    expressionModeBox.setSelectedId (itemIdOf (Settings::expressionModes, model.expressionMode.load()), quietly);
    selectOrReport (ccToUseBox, itemIdOf (Settings::padControllers, model.ccToUse.load()), "CC setting error");
    hiresBox.setSelectedId (model.highResolutionController ? onItemId : offItemId, quietly);
    exprOutBox.setSelectedId (model.expressionOnExpPort ? onItemId : offItemId, quietly);
    selectOrReport (slider1Box, itemIdOf (Settings::sliderControllers, model.slider1CC.load()), "CC setting error");
    selectOrReport (slider0Box, itemIdOf (Settings::sliderControllers, model.slider0CC.load()), "CC setting error");
    // The quiet selections above run no callbacks, so the enabling rule has to be applied
    // explicitly.
    showExpressionControlsThatApply();
}

void ExpressionSettings::expressionModeChosen (ExpressionMode mode)
{
    // The assignment is passed in rather than made here because the engine needs the old mode
    // still in force while it brings the old output to rest.
    instrument.engine.changeExpressionOutput ([this, mode] { instrument.settings.expressionMode = mode; });
    padloom::trace ("expressionMode = ", (int) mode);
    // This reads the mode from the settings, so it has to follow the change.
    showExpressionControlsThatApply();
}

// The same rule after a choice, a load and at start, so what is enabled never depends on the
// order in which the settings arrived.
void ExpressionSettings::showExpressionControlsThatApply()
{
    const auto& model = instrument.settings;
    const auto enabled = controlsThatApplyIn (model.expressionMode.load());

    // Disabling a box leaves its setting untouched, so an earlier choice is still there when its
    // mode returns.
    numMultiChannelsBox.setEnabled (enabled.numMultiChannels);
    ccToUseBox.setEnabled (enabled.ccToUse);
    // In the one-controller mode with channel pressure chosen, the mode's flag is true but the box
    // stays disabled; choosing CC1 instead enables it.
    hiresBox.setEnabled (enabled.hires && model.ccToUse != Settings::channelPressure);
    exprOutBox.setEnabled (enabled.expressionOnExpPort);
    expChanBox.setEnabled (enabled.expressionChannel);
    mpeMembersBox.setEnabled (enabled.mpe);
    mpeBendRangeBox.setEnabled (enabled.mpe);
    mpeConfigButton.setEnabled (enabled.mpe);
}

} // namespace padloom
