/*
 * Connects the panel's buttons and copy boxes to the instrument: transpositions go to the engine,
 * while notes and LED tables are copied directly between the two layouts in the settings. The
 * constructor does all the wiring with callbacks that hold references to the engine and the
 * settings, so the instrument must stay alive as long as the controls can be used. Positions come
 * only from layOut, which takes them from the main panel's grid and has to be called again when
 * that grid changes.
 */
#include "ui/LayoutSettings.h"

#include "base/Log.h"
#include "ui/PanelControls.h"

namespace padloom
{

namespace
{
    // What each item of the LED copy boxes copies, by item index (the title item first).
    struct CopyChoice
    {
        NoteLayout::LedTables tables;
        // Null for the title item, which keeps copyLeds from logging a copy that moves nothing.
        const char* logged;
    };

    // The order must match copyItems, since an item's index is the subscript here: index 3 is "by
    // Midi Note number" there and midiNote here.
    constexpr CopyChoice copyChoices[] = {
        { NoteLayout::LedTables::none, nullptr },           { NoteLayout::LedTables::pitchClass, "pitch class LEDs" },
        { NoteLayout::LedTables::pad, "pad LEDs" },         { NoteLayout::LedTables::midiNote, "midi note LEDs" },
        { NoteLayout::LedTables::all, "all LED settings" },
    };

    juce::StringArray copyItems (const char* title)
    {
        return { title, "by Pitch Class", "by Pad", "by Midi Note number", "All 3 setting types" };
    }

    // The title item copies nothing but still refreshes the target.
    void copyLeds (const NoteLayout& from, NoteLayout& to, int choice, const char* direction)
    {
        // The subscript is not checked, so choice must lie in 0..4, the item indexes of copyItems.
        const auto& copy = copyChoices[(size_t) choice];

        if (copy.logged != nullptr)
            padloom::trace ("copy ", copy.logged, " ", direction);

        to.copyLedTablesFrom (from, copy.tables);
    }
}

LayoutSettings::LayoutSettings (Instrument& instrumentToPlay, FileAsker& asker) : tuningControls (instrumentToPlay, asker)
{
    auto& model = instrumentToPlay.settings;
    auto& engine = instrumentToPlay.engine;

    // The octave buttons move by the tuning's period, its octave.
    struct Transposition
    {
        juce::TextButton& button;
        const char* text;
        const char* tooltip;
        int steps, periods;
    };

    // Steps and periods are kept apart because a period is not 12 steps in every tuning: with 19
    // steps to the period, the last entry moves by 19.
    const Transposition transpositions[] = {
        { semitoneDownButton, "-1", "transpose down a semitone", -1, 0 },
        { semitoneUpButton, "+1", "transpose up a semitone", 1, 0 },
        { octaveDownButton, "-12", "transpose down an octave", 0, -1 },
        { octaveUpButton, "+12", "transpose up an octave", 0, 1 },
    };

    for (const auto& [button, text, tooltip, steps, periods] : transpositions)
    {
        setUpButton (*this, button, text, tooltip);
        // The numbers are copied into the callback because the table ends with the constructor.
        // They are captured by initialiser since C++17 does not allow a structured binding to be
        // captured by its plain name.
        button.onClick = [&engine, steps = steps, periods = periods] { engine.transposeFromUi (steps, periods); };
    }

    setUpButton (*this, copyNotesButton, "Copy notes Iso->Free", "copy the current iso note layout to the arbitrary note layout");
    // isoNote is read at the click, so the free layout receives the notes the iso layout has at
    // that moment.
    copyNotesButton.onClick = [&model] { model.freeLayout.copyNotesFrom (model.isoLayout.isoNote); };

    setUpBox (*this, { copyLedsIsoToFreeBox, "copy LED settings from iso layout to free layout", copyItems ("Copy LEDs iso->free"), 1, titleItemId, true });
    onChoice (copyLedsIsoToFreeBox, [this, &model] (int index) {
        copyLeds (model.isoLayout, model.freeLayout, index, "iso->arb");
        // Back to the title, because JUCE reports a pick only when the selection changes, and the
        // same copy could not be chosen twice in a row otherwise. It is done quietly so that the
        // reset does not count as a pick of its own.
        copyLedsIsoToFreeBox.setSelectedId (titleItemId, quietly);
    });

    setUpBox (*this, { copyLedsFreeToIsoBox, "copy LED settings from free layout to iso layout", copyItems ("Copy LEDs free->iso"), 1, titleItemId, true });
    // The same command with source and target exchanged: here the iso layout's LED tables are the
    // ones overwritten.
    onChoice (copyLedsFreeToIsoBox, [this, &model] (int index) {
        copyLeds (model.freeLayout, model.isoLayout, index, "arb->iso");
        copyLedsFreeToIsoBox.setSelectedId (titleItemId, quietly);
    });

    addAndMakeVisible (tuningControls);
    title.setText ("Layout and LED Settings", quietly);
    addAndMakeVisible (title);
}

void LayoutSettings::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colours::lightblue);
}

void LayoutSettings::layOut (const PanelGrid& grid)
{
    const auto panel = grid.layoutPanel();
    setBounds (panel);

    const float c = grid.c;
    // Both button columns start at this offset, the second one a grid column c further right,
    // which keeps the pairs in rows 3 and 4 aligned.
    const float xR = grid.xR;
    const auto row = [&grid] (int k) { return grid.row (k); };
    grid.place (semitoneDownButton, xR, row (3), grid.narrow);
    grid.place (semitoneUpButton, c + xR, row (3), grid.narrow);
    grid.place (octaveDownButton, xR, row (4), grid.narrow);
    grid.place (octaveUpButton, c + xR, row (4), grid.narrow);
    grid.place (copyNotesButton, xR, row (5), grid.three);
    grid.place (copyLedsFreeToIsoBox, xR, row (6), grid.three);
    grid.place (copyLedsIsoToFreeBox, xR, row (7), grid.three);

    // The tuning's two rows fill the panel right of the transposition buttons.
    const float tuningX = 2.0f * c + xR;
    // The third value is a width, measured from tuningX to grid.half short of the panel's right
    // edge: with c 100, xR 10, half 20 and a right edge at 600, tuningX is 210 and the width 370.
    placeInPanel (tuningControls, truncated (tuningX, row (3), (float) panel.getRight() - grid.half - tuningX, (float) grid.h + grid.rowH));

    // The title reaches to the panel's right edge, so it reads whole at every size.
    grid.place (title, xR, 2.0f * (float) grid.h + 1.5f * (float) grid.m, (float) panel.getRight() - xR);
}

} // namespace padloom
