#pragma once

#include <functional>

#include <juce_gui_basics/juce_gui_basics.h>

#include "instrument/Instrument.h"
#include "ui/FileAsker.h"

namespace padloom
{

/*
    The tuning and the scale, in the main panel: a box that loads a Scala scale or keyboard
    mapping, or returns to 12-tone equal, and shows the tuning's name; and the scale and root that
    light the pads by scale. With a Scala tuning its degrees are the scale, so the scale box rests
    and the roots are its degrees.

    A file that cannot be loaded changes nothing; the reason, naming the file and the line, goes
    to the panel's status line.
*/
class TuningControls : public juce::Component, private juce::ComboBox::Listener
{
public:
    enum TuningChoice
    {
        standardChoice = 1,
        scaleChoice,
        keyboardMapChoice
    };

    // asker: the panel's, which disables it while its dialog is open, as for presets.
    TuningControls (Instrument& instrumentToTune, FileAsker& asker);
    ~TuningControls() override;

    // Brings the boxes in line with the settings, without notifications.
    void showSettings();
    void resized() override;

    // Told on the message thread why a tuning was not loaded, for the status line. The editors
    // follow a new tuning through their layouts' change messages.
    std::function<void (const juce::String& status)> onFailure;

    juce::ComboBox tuningBox; // shows the tuning's name; item ids are TuningChoice
    juce::ComboBox scaleBox;  // item id = index of Scales::all + 1
    juce::ComboBox rootBox;   // item id = root + 1: a pitch class by name, or a degree by number

private:
    void comboBoxChanged (juce::ComboBox* box) override;
    void tuningChosen (int choice);
    void loaded (const juce::String& error);

    Instrument& instrument;
    FileAsker& fileAsker;

    JUCE_DECLARE_NON_COPYABLE (TuningControls)
};

} // namespace padloom
