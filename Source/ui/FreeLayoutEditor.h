#pragma once

#include "model/FreeLayout.h"
#include "ui/LayoutEditor.h"

namespace padloom
{

// The editor of the free note layout. A left click sets LEDs as in every layout editor; the right
// button steps the clicked pad's note by a semitone, the middle button or the shift key by an
// octave, up in the pad's upper half and down in its lower half.
class FreeLayoutEditor : public LayoutEditor
{
public:
    FreeLayoutEditor (FreeLayout& layoutShown, const Tuning& tuningShown);

    void mouseDown (const juce::MouseEvent& event) override;
    void mouseDownNotes (const juce::MouseEvent& event);
    void resized() override;

    juce::Label helpLabel;

private:
    FreeLayout& freeLayout;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FreeLayoutEditor)
};

} // namespace padloom
