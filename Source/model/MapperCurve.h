#pragma once

#include "model/ExpressionCurve.h"

namespace padloom
{

// The drag-mapper expression curve, drawn freehand. Its table holds drag-mapper units, 0 at the
// bottom of the graph and 128 at the top, as drawn, shown and stored in presets; entries 0..209
// are live, and the engine reads pad value 210 from entry 209.
class MapperCurve : public ExpressionCurve
{
public:
    static constexpr float fullScale = 128.0f;
    static constexpr int lastEntry = 209;

    // The X = Y line, as reset draws it.
    MapperCurve();

    // The X = Y line in whole drag-mapper units.
    void reset() override;
    void flip() override;
    void invert() override;

    // Entry by entry, as presets hold the table; an index outside 0..209 is held at that end.
    float operator[] (int index) const noexcept { return graphMap[liveIndex (index)]; }
    void set (int index, float value);

    // A straight line from the value entry from holds to value at entry to, in either direction.
    // The entries between take the running value truncated to a whole unit; entry to takes value
    // exactly. With from equal to to, only that entry is written.
    void drawLine (int from, int to, float value);

private:
    static int liveIndex (int index) noexcept { return juce::jlimit (0, lastEntry, index); }

    JUCE_DECLARE_NON_COPYABLE (MapperCurve)
};

} // namespace padloom
