#pragma once

#include "ui/CurveEditor.h"

// The drag-mapper expression curve, drawn freehand. Its table holds drag-mapper units, 0 at the
// bottom of the graph and 128 at the top, as drawn, shown and stored in presets; entries 0..209
// are live, and the engine reads pad value 210 from entry 209.
class MapperGraph : public CurveEditor
{
public:
    static constexpr float fullScale = 128.0f;
    static constexpr int lastEntry = 209;

    MapperGraph();

    void reset() override;
    void invert() override;
    void flip() override;

    // Dragging across the graph writes the value under the pointer into the entry under it, and
    // fills the entries that a fast stroke skipped along a straight line.
    void mouseDown (const juce::MouseEvent& event) override;
    void mouseDrag (const juce::MouseEvent& event) override;
    void paint (juce::Graphics& g) override;

private:
    void fillFromLastIndex (int index, int value);

    bool firstDragPending = true;   // no drag event since the last press
    int lastIndex = -1;             // the entry written by the previous drag event

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MapperGraph)
};
