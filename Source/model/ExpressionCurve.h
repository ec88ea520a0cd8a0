#pragma once

#include <juce_events/juce_events.h>

#include "model/CurveTable.h"

namespace padloom
{

// What the two expression curves share: the table the engine reads, the three transformations
// both curve editors offer, and a change message after every change, so that whatever shows a
// curve follows it, whoever changed it. Curves are changed on the message thread; the engine reads
// the table meanwhile, entry by entry (CurveTable). With no message loop running (a test, a tool)
// the change messages are simply not delivered.
class ExpressionCurve : public juce::ChangeBroadcaster
{
public:
    virtual void reset() = 0;
    virtual void flip() = 0;   // mirrors the curve left to right
    virtual void invert() = 0; // mirrors it top to bottom

    const CurveTable& table() const noexcept { return graphMap; }

protected:
    ExpressionCurve (float fullScale, int lastLiveEntry) noexcept : graphMap (fullScale, lastLiveEntry) {}

    CurveTable graphMap;

private:
    JUCE_DECLARE_NON_COPYABLE (ExpressionCurve)
};

} // namespace padloom
