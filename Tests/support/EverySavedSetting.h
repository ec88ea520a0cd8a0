#pragma once

#include "model/Settings.h"
#include "support/EqualSteps.h"

namespace padloom
{

// Every saved setting set away from its initial value, each within its range: what a test of
// the preset file or of a load's effect needs to see that nothing saved is left out. A setting
// added to the presets belongs here.
inline void changeEverySavedSetting (Settings& m)
{
    m.fastVelocity = false;
    m.channel = 7;
    m.pollInterval = 3;
    m.editMode = Settings::EditMode::freeLayoutEditor;
    m.thin = 0.2f;
    m.slider0CC = 10;
    m.slider1CC = 11;
    m.numMultiChannels = 5;
    m.mpeMemberChannels = 7;
    m.mpeBendRange = 24;
    m.expressionMode = Settings::ExpressionMode::controllerPerNote;
    m.ccToUse = 7;
    m.highResolutionController = true;
    m.expressionOnExpPort = true;
    m.scale = 11;
    m.scaleRoot = 9;

    // 19 equal steps with A = 432 Hz on note 69, with a description and a comment line to carry.
    juce::String error;
    m.tuning = *Tuning::fromFiles ({ "nineteen.scl", equalStepsScale (19), "a432.kbm", "0\n0\n127\n60\n69\n432.0\n0\n" }, error);

    auto& iso = m.isoLayout;
    auto& arb = m.freeLayout;
    iso.ledDisplayMode = LedDisplayMode::yellowOnTouchOnly;
    iso.upLeft = -3;
    iso.upRight = 12;
    iso.settingMode = LedSettingMode::byMidiNote;
    arb.ledDisplayMode = LedDisplayMode::redOnly;
    arb.settingMode = LedSettingMode::byPad;

    for (auto* layout : { (NoteLayout*) &iso, (NoteLayout*) &arb })
    {
        for (int i = 0; i < layout->padLeds.size; ++i)
            layout->padLeds.set (i, (i + 1) % 3);

        for (int i = 0; i < layout->pitchClassLeds.size; ++i)
            layout->pitchClassLeds.set (i, (i + 2) % 3);

        for (int i = 0; i < 128; ++i)
            layout->midiNoteLeds.set (i, i % 3);
    }

    for (int i = 0; i < iso.isoNote.size; ++i)
    {
        iso.isoNote.set (i, 200 - 3 * i); // outside 0..127 too: legal in the isomorphic layout
        arb.freeNote.set (i, 127 - i);
    }

    for (int i = 0; i <= MapperCurve::lastEntry; ++i)
        m.mapperCurve.set (i, (float) ((i * 7) % 129));

    auto nodes = m.lineCurve.nodeArray();
    nodes[0] = { 0.0f, 0.25f };
    nodes[1] = { 33.3f, 0.9f };
    nodes[2] = { 210.0f, 0.1f };
    m.lineCurve.setNodes (3, nodes);
}

} // namespace padloom
