/*
 * Lets the user pick the tuning, the scale and its root, and shows what the instrument then uses.
 * Scale and root go straight into the settings, while a tuning either takes effect at once or
 * first asks for a file. Each tuning change ends in loaded, which refreshes the boxes through
 * showSettings and reports an error if there is one. Selections made by showSettings are quiet, so
 * they do not come back as choices.
 */
#include "ui/TuningControls.h"

#include "model/Scales.h"

namespace padloom
{

namespace
{
    constexpr auto quietly = juce::dontSendNotification;

    // The 12-tone roots by name, C first, as players count them.
    const char* const pitchClassNames[] = { "C", "C#", "D", "Eb", "E", "F", "F#", "G", "G#", "A", "Bb", "B" };
}

TuningControls::TuningControls (Instrument& instrumentToTune, FileAsker& asker) : instrument (instrumentToTune), fileAsker (asker)
{
    tuningBox.setTooltip ("Play in a Scala tuning (.scl, and a .kbm keyboard mapping to place it), or in 12-tone equal temperament");
    tuningBox.addItem ("12-tone equal", standardChoice);
    tuningBox.addItem ("Scala scale...", scaleChoice);
    tuningBox.addItem ("Keyboard map...", keyboardMapChoice);

    scaleBox.setTooltip ("The scale that lights the pads by scale; a Scala tuning's own degrees are its scale");

    // IDs are the scale's index plus one, as 0 stands for no selection in a ComboBox. showSettings
    // and comboBoxChanged rely on the same offset.
    for (int i = 0; i < (int) Scales::all.size(); ++i)
        scaleBox.addItem (Scales::all[(size_t) i].name, i + 1);

    rootBox.setTooltip ("The root of the scale, lit red by scale");

    for (auto* box : { &tuningBox, &scaleBox, &rootBox })
    {
        box->addListener (this);
        addAndMakeVisible (*box);
    }

    showSettings();
}

TuningControls::~TuningControls()
{
    for (auto* box : { &tuningBox, &scaleBox, &rootBox })
        box->removeListener (this);
}

// The roots are the 12 pitch classes, or the Scala tuning's degrees.
void TuningControls::showSettings()
{
    const auto& settings = instrument.settings;
    const auto& tuning = settings.tuning;

    // The items are commands, not states, so none stays selected and the box shows the tuning's
    // name in their place.
    tuningBox.setSelectedId (0, quietly);
    tuningBox.setText (tuning.name(), quietly);
    // A keyboard map can be chosen once a tuning other than the standard one is in use.
    tuningBox.setItemEnabled (keyboardMapChoice, ! tuning.isStandard());

    scaleBox.setSelectedId (settings.scale + 1, quietly);
    scaleBox.setEnabled (tuning.isStandard());

    // A Scala tuning offers one root per step of its period, capped at Tuning::notes. A 19-step
    // tuning lists 0 to 18, as long as the cap is not lower.
    const int roots = tuning.isStandard() ? 12 : juce::jmin (tuning.stepsPerPeriod(), Tuning::notes);
    rootBox.clear (quietly);

    for (int root = 0; root < roots; ++root)
        rootBox.addItem (tuning.isStandard() ? juce::String (pitchClassNames[root]) : juce::String (root), root + 1);

    // The stored root may come from a tuning with more steps, so it is wrapped for display: root
    // 14 among 12 gives 14 % 12 = 2, which is ID 3, "D". The setting itself is left alone. This
    // relies on roots being at least 1.
    rootBox.setSelectedId (settings.scaleRoot % roots + 1, quietly);
}

void TuningControls::resized()
{
    // Two equal rows, each ending in a gap. At 300 x 48 the rows are 24 high with a gap of 4; the
    // scale box is 196 wide and the root box fills the last 100 from x = 200.
    const int rowHeight = getHeight() / 2;
    const int gap = rowHeight / 6;
    tuningBox.setBounds (0, 0, getWidth(), rowHeight - gap);
    scaleBox.setBounds (0, rowHeight, getWidth() * 2 / 3 - gap, rowHeight - gap);
    rootBox.setBounds (getWidth() * 2 / 3, rowHeight, getWidth() - getWidth() * 2 / 3, rowHeight - gap);
}

void TuningControls::comboBoxChanged (juce::ComboBox* box)
{
    auto& settings = instrument.settings;

    // tuningChosen ignores an ID it does not know, including 0. The scale and root branches test
    // for 0 themselves, since it would become index -1; each passes the other's current value
    // along, because setScale takes both.
    if (box == &tuningBox)
        tuningChosen (tuningBox.getSelectedId());
    else if (box == &scaleBox && scaleBox.getSelectedId() > 0)
        settings.setScale (scaleBox.getSelectedId() - 1, settings.scaleRoot);
    else if (box == &rootBox && rootBox.getSelectedId() > 0)
        settings.setScale (settings.scale, rootBox.getSelectedId() - 1);
}

void TuningControls::tuningChosen (int choice)
{
    if (choice == standardChoice)
    {
        instrument.useStandardTuning();
        // An empty error means success, so this just refreshes the boxes.
        loaded ({});
        return;
    }

    if (choice != scaleChoice && choice != keyboardMapChoice)
        return;

    const bool scale = choice == scaleChoice;
    // Shows the tuning in use again while the dialog is open, so a cancelled dialog has nothing to
    // undo and the same item can be picked once more.
    showSettings();

    fileAsker.askForFileToOpen (scale ? "Please select a Scala scale (.scl)" : "Please select a Scala keyboard mapping (.kbm)", scale ? "*.scl" : "*.kbm",
                                [this, scale] (const juce::File& file) {
                                    if (file == juce::File())
                                        return;

                                    loaded (scale ? instrument.loadTuning (file, juce::File()) : instrument.loadKeyboardMap (file));
                                });
}

void TuningControls::loaded (const juce::String& error)
{
    // Refreshes after a failure too, so the boxes show the tuning that is still in use.
    showSettings();

    if (error.isNotEmpty() && onFailure != nullptr)
        onFailure (error + "; the tuning stays as it was");
}

} // namespace padloom
