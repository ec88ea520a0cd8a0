#pragma once

#include "ui/LayoutEditor.h"

// The free note layout: a note stored per pad. A left click sets LEDs as in every layout editor;
// the right button steps the clicked pad's note by a semitone, the middle button or the shift key
// by an octave, up in the pad's upper half and down in its lower half.
class ArbEditor : public LayoutEditor
{
public:
    ArbEditor();

    PadTable& noteTable() noexcept override     { return arbNote; }

    // value + step when that stays within 0..127; otherwise the step is refused and value returned.
    static int transposeOneValue (int value, int step) noexcept;

    void mouseDown (const juce::MouseEvent& event) override;
    void mouseDownNotes (const juce::MouseEvent& event);
    void resized() override;

    PadTable arbNote {
        42, 44, 46, 48, 50, 52, 54, 56,
        43, 45, 47, 49, 51, 53, 55, 57,
        49, 51, 53, 55, 57, 59, 61, 63,
        50, 52, 54, 56, 58, 60, 62, 64,
        56, 58, 60, 62, 64, 66, 68, 70,
        57, 59, 61, 63, 65, 67, 69, 71
    };

    juce::Label helpLabel;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ArbEditor)
};
