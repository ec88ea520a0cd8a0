#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "instrument/Instrument.h"
#include "ui/PanelGrid.h"

namespace padloom
{

/*
    The main panel's expression settings: the sliders' controllers, how pad pressure is sent (the
    expression mode, the pad controller and its resolution, the channels of the per-note mode, the
    routing, the expression channel, the MPE zone) and the thinning.

    Only the controls that apply in the expression mode are enabled, by one rule after a choice, a
    load and at start. A change of what pad pressure goes out as, or where, goes through the
    engine, which returns the controllers to rest as they went out before the change is made.
*/
class ExpressionSettings : public juce::Component
{
public:
    explicit ExpressionSettings (Instrument& instrumentToPlay);

    void paint (juce::Graphics& g) override;
    void layOut (const PanelGrid& grid);

    // Brings every control in line with the settings and enables those that apply. Presets are
    // screened at load, so a value that no box offers can only follow a change made in code: it
    // is reported and its box left as it was.
    void showSettings();

    juce::Label title;
    juce::ComboBox slider0Box;
    juce::ComboBox slider1Box;
    juce::ComboBox expressionModeBox;
    juce::ComboBox ccToUseBox;
    juce::ComboBox numMultiChannelsBox;
    juce::ComboBox thinBox;
    juce::ComboBox expChanBox;
    juce::ComboBox hiresBox;
    juce::ComboBox exprOutBox;
    juce::ComboBox mpeMembersBox;
    juce::ComboBox mpeBendRangeBox;
    juce::TextButton mpeConfigButton;

private:
    void expressionModeChosen (Settings::ExpressionMode mode);
    void showExpressionControlsThatApply();

    Instrument& instrument;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ExpressionSettings)
};

} // namespace padloom
