#pragma once

#include <array>

#include "parts/PlayingSettings.h"
#include "support/StraightLine.h"

namespace padloom
{

// The settings as the run's parts read them, held as plain values that a test sets: at first the
// settings model's defaults, with every pad on note 0, the straight line as the curve and 12-tone
// equal temperament.
struct FixedSettings final : PlayingSettings
{
    int noteOf (int pad) const noexcept override { return notes[(size_t) pad]; }
    float levelAt (int reading) const noexcept override { return curve->levelAt (reading); }
    const Tuning& tuning() const noexcept override { return tuned; }
    int mpeBendRange() const noexcept override { return bendRange; }

    PolyMono polyMono() const noexcept override { return polyMonoMode; }
    ExpressionMode expressionMode() const noexcept override { return mode; }
    int baseChannel() const noexcept override { return channel; }
    int perNoteChannels() const noexcept override { return multiChannels; }
    int mpeMemberChannels() const noexcept override { return members; }

    float thinning() const noexcept override { return thin; }
    int padController() const noexcept override { return controller; }
    bool highResolution() const noexcept override { return hiRes; }

    std::array<int, padSlots> notes {};
    StraightLine straightLine;
    const CurveTable* curve = &straightLine;
    Tuning tuned;
    int bendRange = 48;

    PolyMono polyMonoMode = PolyMono::polyphonic;
    ExpressionMode mode = ExpressionMode::polyAftertouch;
    int channel = 1;
    int multiChannels = 8;
    int members = 15;

    float thin = 1.0f;
    int controller = channelPressureController;
    bool hiRes = false;
};

} // namespace padloom
