#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "CurveTable.h"

// The drag-mapper expression curve, drawn freehand. Its table holds drag-mapper units, 0 at the
// bottom of the graph and 128 at the top, as drawn, shown and stored in presets; entries 0..209
// are live, and the engine reads pad value 210 from entry 209.
class MapperGraph : public juce::Component
{
public:
    static constexpr float fullScale = 128.0f;
    static constexpr int lastEntry = 209;

    MapperGraph();

    void reset();
    void invert();
    void flip();

    CurveTable graphMap { fullScale, lastEntry };

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MapperGraph)
};
