#include "ui/LayoutEditor.h"

#include <stdexcept>

#include "model/MantaData.h"

namespace
{
    const juce::Colour background { 0xffd3d3d3 };
    const juce::Colour border { 0xff808080 };
    const juce::Colour offPad { 0xff808080 };

    // The LED colour-code cycle 0 -> 1 -> 2 -> 0. A note can lie outside the table it looks up
    // (isomorphic notes are not clamped); such a pad has no entry to advance.
    template <typename Table>
    bool advanceCode (Table& table, int index)
    {
        if (index < 0 || index >= Table::size)
            return false;

        table.set (index, (table[index] + 1) % 3);
        return true;
    }
}

LayoutEditor::LayoutEditor (Palette colours, const juce::String& midiNoteItemText)
    : palette (colours)
{
    clearButton.setTooltip ("turn all LEDs off in current layout mode (no undo)");
    clearButton.addListener (this);
    addAndMakeVisible (clearButton);

    settingModeBox.setTooltip ("Set and track LEDs by pad , note or pitch class");
    settingModeBox.addItem ("LEDs by Pitch Class", byPitchClass);
    settingModeBox.addItem ("LEDs by Pad", byPad);
    settingModeBox.addItem (midiNoteItemText, byMidiNote);
    settingModeBox.addListener (this);
    addAndMakeVisible (settingModeBox);

    ledModeBox.setTooltip ("Manta LED mode - affects leds sent to Manta, not those set/stored on computer ");
    ledModeBox.addItem ("Red and Yellow", 1);
    ledModeBox.addItem ("Red Only (yellow on touch)", 2);
    ledModeBox.addItem ("yellow on touch only", 3);
    ledModeBox.addListener (this);
    addAndMakeVisible (ledModeBox);
}

void LayoutEditor::refresh()
{
    resolveAndPost (MantaData::refreshAllPads);
    repaintFromAnyThread();
}

// A device button resolves on the engine thread while an LED click or a transposition may
// resolve on the message thread. Unserialised, the older result could land last, on screen and
// on the device. Each resolution takes the requests made before it began and posts them once
// its table is complete, so the engine never rewrites LEDs from a table still being written.
void LayoutEditor::resolveAndPost (int request)
{
    MantaData::combineLedRequests (pendingLedRequest, request);

    resolving.run ([this]
    {
        const int requested = pendingLedRequest.exchange (MantaData::noRefresh);
        resolve();

        if (requested != MantaData::noRefresh)
            postLedRefresh (requested);
    });
}

void LayoutEditor::resolve()
{
    switch (settingMode.load())
    {
        case byPitchClass:  setByPitchClass(); break;
        case byPad:         resolvedLedArray.copyFrom (padLedArray); break;
        case byMidiNote:    setByMidiNote(); break;
        default:            throw std::invalid_argument ("invalid ledsetting Mode");
    }
}

// A note far outside the usual range (the isomorphic layout is not clamped) has no pitch class to
// look up and its pad stays off. The spare entries keep their previous codes.
void LayoutEditor::setByPitchClass()
{
    auto& notes = noteTable();

    for (int pad = 0; pad < numPads; ++pad)
    {
        const int pitchClass = pitchClassOf (notes[pad]);
        resolvedLedArray.set (pad, pitchClass >= 0 ? pitchClassLedArray[pitchClass] : 0);
    }
}

void LayoutEditor::setByMidiNote()
{
    auto& notes = noteTable();

    for (int pad = 0; pad < numPads; ++pad)
    {
        const int note = notes[pad];
        const bool inTable = note >= 0 && note < midiNoteLedArray.size;
        resolvedLedArray.set (pad, inTable ? midiNoteLedArray[note] : 0);
    }
}

void LayoutEditor::clearLEDs()
{
    switch (settingMode.load())
    {
        case byPitchClass:  pitchClassLedArray.fill (0); break;
        case byPad:         padLedArray.fill (0); break;
        case byMidiNote:    midiNoteLedArray.fill (0); break;
        default:            throw std::invalid_argument ("invalid ledsetting Mode");
    }

    refresh();
}

// C++ division truncates toward zero, so the remainder carries the sign of note + 3.
int LayoutEditor::pitchClassOf (int note) noexcept
{
    return (note + 3) % 12;
}

juce::String LayoutEditor::getNoteNameFromNumber (int note)
{
    static const char* const names[] = { "A", "Bb", "B", "C", "C#", "D", "Eb", "E", "F", "F#", "G", "G#" };
    const int pitchClass = pitchClassOf (note);
    return pitchClass >= 0 ? names[pitchClass] : "-";
}

int LayoutEditor::getOctaveFromNumber (int note) noexcept
{
    return (note + 3) / 12;
}

void LayoutEditor::loadBoxesFromModel()
{
    settingModeBox.setSelectedId (settingMode, juce::dontSendNotification);
    ledModeBox.setSelectedId (ledMantaMode + 1, juce::dontSendNotification);
}

void LayoutEditor::mouseDownLeds (const juce::MouseEvent& event)
{
    clickedPad = pads.padAt (event.getPosition());

    if (clickedPad >= 0)
        advanceLedOfPad (clickedPad);

    repaint();
}

void LayoutEditor::paint (juce::Graphics& g)
{
    g.fillAll (background);
    g.setColour (border);
    g.drawRect (getLocalBounds(), 1);

    auto& notes = noteTable();

    for (int pad = 0; pad < numPads; ++pad)
    {
        const int note = notes[pad];
        const auto text = getNoteNameFromNumber (note) + juce::String (getOctaveFromNumber (note));
        pads.drawPad (g, pad, padColour (resolvedLedArray[pad]), text, palette.noteText);
    }
}

// A new setting mode or LED mode takes effect through refresh, which also asks the engine to
// rewrite every pad LED, so the device shows the new resolution or mode at once.
void LayoutEditor::comboBoxChanged (juce::ComboBox* box)
{
    if (box == &settingModeBox)
        settingMode = settingModeBox.getSelectedItemIndex() + 1;
    else if (box == &ledModeBox)
        ledMantaMode = ledModeBox.getSelectedItemIndex();
    else
        return;

    refresh();
}

void LayoutEditor::buttonClicked (juce::Button* button)
{
    if (button == &clearButton)
        clearLEDs();
}

LayoutEditor::ControlColumn::ControlColumn (int width, int height, int gridWidth)
    : rowH (height / 9),
      gap ((float) rowH / 3.0f),
      ctrlH ((int) ((float) rowH - gap * 0.5f)),
      cw ((float) (width - gridWidth) - 2.0f * gap),
      x0 ((int) ((float) gridWidth + gap)),
      xR ((int) ((float) gridWidth + gap + cw * 0.5f))
{
}

LayoutEditor::ControlColumn LayoutEditor::layOutPads()
{
    pads.layOut (getWidth(), getHeight());
    return { getWidth(), getHeight(), pads.gridWidth() };
}

void LayoutEditor::postLedRefresh (int request)
{
    if (mantaData != nullptr)
        mantaData->postLedRefresh (request);
}

// By pad only the one pad changes, so the engine rewrites only its LED; by note or pitch class
// every pad that shares the note or pitch class changes with it.
void LayoutEditor::advanceLedOfPad (int pad)
{
    const int note = noteTable()[pad];

    switch (settingMode.load())
    {
        case byPad:
            advanceCode (padLedArray, pad);
            resolveAndPost (pad);
            break;

        case byMidiNote:
            if (advanceCode (midiNoteLedArray, note))
                resolveAndPost (MantaData::refreshAllPads);
            break;

        case byPitchClass:
            if (advanceCode (pitchClassLedArray, pitchClassOf (note)))
                resolveAndPost (MantaData::refreshAllPads);
            break;

        default:
            throw std::invalid_argument ("invalid ledsetting Mode");
    }
}

// The editors store only codes 0..2, and codes from a preset file are screened at load, so any
// other code here is a fault elsewhere.
juce::Colour LayoutEditor::padColour (int code) const
{
    switch (code)
    {
        case 0:  return offPad;
        case 1:  return palette.yellowPad;
        case 2:  return palette.redPad;
        default: throw std::invalid_argument ("invalid pad colour");
    }
}

// On the engine thread the repaint request needs the message-thread lock. Waiting for it watches
// the calling thread's exit flag: a thread that is asked to exit while the message thread is busy
// (closing the window during a device-button transposition) gives up instead of hanging, and the
// editor simply misses one repaint. A plain thread that is not a juce::Thread has no flag to watch
// and waits until the message thread lets it in.
void LayoutEditor::repaintFromAnyThread()
{
    auto* messageManager = juce::MessageManager::getInstanceWithoutCreating();

    if (messageManager == nullptr)
        return;   // nothing can be on screen

    if (messageManager->isThisTheMessageThread())
    {
        repaint();
        return;
    }

    const juce::MessageManagerLock lock (juce::Thread::getCurrentThread());

    if (lock.lockWasGained())
        repaint();
}
