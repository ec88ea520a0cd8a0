#pragma once

#include "model/MapperCurve.h"
#include "ui/CurveEditor.h"

namespace padloom
{

// The drag-mapper editor. Dragging across the graph writes the value under the pointer into the
// entry under it, and fills the entries that a fast stroke skipped along a straight line.
class MapperCurveEditor : public CurveEditor
{
public:
    explicit MapperCurveEditor (MapperCurve& curveToEdit);

    void mouseDown (const juce::MouseEvent& event) override;
    void mouseDrag (const juce::MouseEvent& event) override;
    void paint (juce::Graphics& g) override;

private:
    MapperCurve& mapper;
    bool firstDragPending = true; // no drag event since the last press
    int lastIndex = -1;           // the entry written by the previous drag event

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MapperCurveEditor)
};

} // namespace padloom
