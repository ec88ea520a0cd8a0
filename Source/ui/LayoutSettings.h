#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "instrument/Instrument.h"
#include "ui/FileAsker.h"
#include "ui/PanelGrid.h"
#include "ui/TuningControls.h"

namespace padloom
{

/*
    The main panel's layout and LED settings: the transposition of the layout shown last, the
    copies between the two layouts (the notes, and the LED tables by kind), and the tuning and
    the scale.
*/
class LayoutSettings : public juce::Component
{
public:
    // asker: where the tuning box asks, with the panel disabled meanwhile.
    LayoutSettings (Instrument& instrumentToPlay, FileAsker& asker);

    void paint (juce::Graphics& g) override;
    void layOut (const PanelGrid& grid);

    juce::Label title;
    juce::TextButton semitoneDownButton;
    juce::TextButton semitoneUpButton;
    juce::TextButton octaveDownButton;
    juce::TextButton octaveUpButton;
    juce::TextButton copyNotesButton;
    juce::ComboBox copyLedsFreeToIsoBox; // commands: they return to their title item after each use
    juce::ComboBox copyLedsIsoToFreeBox;
    TuningControls tuningControls;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LayoutSettings)
};

} // namespace padloom
