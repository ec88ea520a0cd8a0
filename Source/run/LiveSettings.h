/*
 * Adapts the settings model to the PlayingSettings interface; Performance gives one instance to
 * both its expression and its notes, so the two read the same live values.
 */
#pragma once

#include "model/Settings.h"
#include "parts/PlayingSettings.h"

namespace padloom
{

// The settings model as the run's parts read it: every value from the model, afresh at each use.
class LiveSettings final : public PlayingSettings
{
public:
    // The settings must outlive it.
    explicit LiveSettings (const Settings& settingsToRead) noexcept : settings (settingsToRead) {}

    // Follows the active layout, so a transposition between two calls can give the same pad
    // another note.
    int noteOf (int pad) const noexcept override { return settings.activeNote (pad); }
    float levelAt (int reading) const noexcept override { return settings.activeLevel (reading); }
    // A reference into the settings, not a copy: a tuning change swaps the tuning under the engine
    // lock, so read it only under that lock.
    const Tuning& tuning() const noexcept override { return settings.tuning; }
    int mpeBendRange() const noexcept override { return settings.mpeBendRange; }

    PolyMono polyMono() const noexcept override { return settings.polyMono; }
    ExpressionMode expressionMode() const noexcept override { return settings.expressionMode; }
    int baseChannel() const noexcept override { return settings.channel; }
    // Passed on unclamped, unlike in Performance::channelsOfNewNotes: a stored 20 counts as 16
    // there but is still 20 here.
    int perNoteChannels() const noexcept override { return settings.numMultiChannels; }
    int mpeMemberChannels() const noexcept override { return settings.mpeMemberChannels; }

    float thinning() const noexcept override { return settings.thin; }
    int padController() const noexcept override { return settings.ccToUse; }
    bool highResolution() const noexcept override { return settings.highResolutionController; }

private:
    const Settings& settings;
};

} // namespace padloom
