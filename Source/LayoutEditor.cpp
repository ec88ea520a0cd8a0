#include "LayoutEditor.h"

#include <stdexcept>

#include "MantaData.h"

void LayoutEditor::refresh()
{
    switch (settingMode.load())
    {
        case byPitchClass:  setByPitchClass(); break;
        case byPad:         resolvedLedArray.copyFrom (padLedArray); break;
        case byMidiNote:    setByMidiNote(); break;
        default:            throw std::invalid_argument ("invalid ledsetting Mode");
    }

    if (mantaData != nullptr)
        mantaData->ledRefreshRequest = MantaData::refreshAllPads;

    repaintFromAnyThread();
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
