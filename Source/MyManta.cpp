#include "MyManta.h"

#include <algorithm>
#include <cmath>
#include <iostream>
#include <iterator>
#include <stdexcept>
#include <utility>

#include <juce_events/juce_events.h>

#include "core/MantaExceptions.h"

namespace
{
    enum PolyMono { polyphonic = 1, monoLegato = 2, monoRetrigger = 3 };
    enum LedMantaMode { redAndYellow = 0, redOnly = 1, yellowOnTouchOnly = 2 };

    constexpr int numPads = LayoutEditor::numPads;
    constexpr int sliderUntouched = 4096;
    constexpr int portamentoController = 5;

    // Each diagnostic goes out whole and at once, so it still shows when the process is ended.
    template <typename... Parts>
    void print (const Parts&... parts)
    {
        (std::cout << ... << parts) << std::flush;
    }
}

MyManta::MyManta()
    : juce::Thread ("MyMantaThread")
{
    channelOwner.fill (freeChannel);
    print ("themanta constructed  \n");
}

// The owner stops the thread first. Should it not have, the thread must still end before the
// members it uses go, and without the forced kill that would leave the device half written.
MyManta::~MyManta()
{
    signalThreadShouldExit();
    notify();
    waitForThreadToExit (-1);
}

//==================================================================================================
void MyManta::run()
{
    onRun();

    while (! threadShouldExit())
    {
        if (! passSurvivingErrors())
            deviceLost();

        wait (waitInterval());
        serviceLedRequest();
    }

    onExit();
}

void MyManta::onRun()
{
    print ("running  \n");
}

void MyManta::servicePass()
{
    {
        const std::lock_guard<std::mutex> lock (engineLock);
        MantaUSB::HandleEvents();
    }

    // Refreshing the layout editor waits for the message thread's lock, which must never happen
    // while the engine lock is held: the message thread may be waiting for that one.
    if (std::exchange (layoutRefreshPending, false))
        mantaData.refreshActiveLayout();
}

// A bad value from a preset (a layout's LED setting mode, say) must not end the engine thread, so
// anything a pass throws is reported and the loop goes on. False when the controller was lost.
bool MyManta::passSurvivingErrors()
{
    try
    {
        servicePass();
    }
    catch (const MantaCommunicationException&)
    {
        print ("MantaCommunicationException\n");
        return false;
    }
    catch (const std::exception& e)
    {
        print (e.what(), "\n");
    }

    return true;
}

// The owner is told before the thread asks itself to exit: the message-thread lock gives up as
// soon as the thread's exit flag is set, so in the other order the owner would never hear of it.
// Waiting for that lock still watches the flag, so a window closing meanwhile ends the wait.
void MyManta::deviceLost()
{
    if (juce::MessageManager::getInstanceWithoutCreating() != nullptr)
    {
        const juce::MessageManagerLock mml (this);

        if (mml.lockWasGained() && mainComponent != nullptr)
            mainComponent->mantaDisconnected();
    }

    signalThreadShouldExit();
}

int MyManta::waitInterval() const noexcept
{
    return eventSeen ? mantaData.pollInterval.load() : firstEventWaitMs;
}

// The request is taken and emptied in one step, so a request written meanwhile is never lost.
void MyManta::serviceLedRequest()
{
    const int request = mantaData.ledRefreshRequest.exchange (MantaData::noRefresh);

    if (request == MantaData::noRefresh)
        return;

    const std::lock_guard<std::mutex> lock (engineLock);
    activeLedArray = &mantaData.activeResolvedLeds();
    SetLEDControl (PadLEDs, true);

    switch (checkedLedMode())
    {
        case redOnly:
            setLEDs (request);
            SetLEDControl (PadLEDs, false);
            break;

        case yellowOnTouchOnly:
            ClearPadAndButtonLEDs();
            SetLEDControl (PadLEDs, false);
            break;

        default:
            setLEDs (request);
            break;
    }

    SetLEDControl (PadLEDs, true);
}

int MyManta::checkedLedMode()
{
    const int mode = mantaData.activeLedMode();

    if (mode >= redAndYellow && mode <= yellowOnTouchOnly)
        return mode;

    print ("invalid ledsetting Mode\n");
    return redAndYellow;
}

// In a full refresh of a "red only" layout yellow is left to the controller, which lights a
// touched pad yellow by itself; a single pad goes out as its code says.
void MyManta::setLEDs (int request)
{
    if (request == MantaData::refreshAllPads)
    {
        for (int pad = 0; pad < numPads; ++pad)
        {
            const int code = (*activeLedArray)[pad];
            SetPadLED (mantaData.activeLedMode() == redOnly && code == Yellow ? (int) Off : code, pad);
        }
    }
    else if (request >= 0 && request < numPads)
    {
        SetPadLED ((*activeLedArray)[request], request);
    }
}

void MyManta::SetPadLED (int code, int pad)
{
    if (code < Off || code > Red)
    {
        print ("invalid led value = ", code, " pad = ", pad, " \n");
        return;
    }

    Manta::SetPadLED (static_cast<LEDState> (code), pad);
}

void MyManta::onExit()
{
    print ("exiting thread  \n");

    {
        const std::lock_guard<std::mutex> lock (engineLock);
        SetLEDControl (PadLEDs, true);
        ClearPadAndButtonLEDs();
    }

    if (passSurvivingErrors())
        print ("should have cleared leds \n");

    const std::lock_guard<std::mutex> lock (engineLock);
    Disconnect();
}

//==================================================================================================
// Pad pressure: the note decision of the fast velocity mode, then expression. The value is stored
// last, so everything before it sees the pad's previous value.
void MyManta::PadEvent (int, int, int pad, int value)
{
    eventSeen = true;

    if (mantaData.fastVel)
        startOrStopFromReading (pad, value);

    const float level = mantaData.activeLevel (value) * 127.0f;

    if (std::abs (level - (float) lastSent[(size_t) pad]) >= mantaData.thin)
        sendExpression (pad, value, level);

    padValue[(size_t) pad] = value;
}

void MyManta::startOrStopFromReading (int pad, int value)
{
    const int previous = padValue[(size_t) pad];

    if ((previous == 0) == (value == 0))
        return;

    const int velocity = (int) (1.0f + 126.0f * mantaData.activeLevel (value));
    handleNoteOnOff (mantaData.activeNote (pad), pad, velocity, value != 0);
}

void MyManta::PadVelocityEvent (int, int, int pad, int velocity)
{
    if (mantaData.fastVel)
        return;

    handleNoteOnOff (mantaData.activeNote (pad), pad, velocity, velocity > 0);

    if (velocity <= 0)
        print ("NOTEOFF from Vel padnum = ", pad, " \n");
}

void MyManta::handleNoteOnOff (int note, int pad, int velocity, bool on)
{
    switch (mantaData.polyMono)
    {
        case polyphonic:     on ? noteOn (note, pad, velocity) : noteOff (note, pad, velocity); break;
        case monoLegato:     on ? noteOnLeg (note, pad, velocity) : noteOffLeg (note, pad, velocity); break;
        case monoRetrigger:  on ? noteOnRetrig (note, pad, velocity) : noteOffRetrig (note, pad, velocity); break;
        default:             throw std::logic_error ("Invalid polyMono");
    }

    if (on)
        lastPad = pad;
}

// In the multi-channel mode each note takes a channel of its own from the rotation, whatever the
// base channel is.
void MyManta::noteOn (int note, int pad, int velocity)
{
    if (mantaData.expressionMode != MantaData::controllerPerNote)
    {
        midiIO.sendNoteOn (mantaData.channel, note, velocity);
        return;
    }

    // A pad still holding a channel (its note began before the mode changed) gives it back first,
    // so that no later rotation takes that old channel away from this new note.
    if (const int held = padChannel[(size_t) pad]; held != 0)
        channelOwner[(size_t) held] = freeChannel;

    const int channel = getNextChannel();
    midiIO.sendNoteOn (channel, note, velocity);
    padChannel[(size_t) pad] = channel;
    channelOwner[(size_t) channel] = pad;
}

// The mode in force now decides: a note begun in the multi-channel mode and stopped after the mode
// changed goes off on the base channel, and the Panic button ends it.
void MyManta::noteOff (int note, int pad, int)
{
    const int channel = padChannel[(size_t) pad];

    if (mantaData.expressionMode == MantaData::controllerPerNote && channel != 0)
    {
        midiIO.sendNoteOff (channel, note, 0);
        padChannel[(size_t) pad] = 0;
        channelOwner[(size_t) channel] = freeChannel;
        return;
    }

    midiIO.sendNoteOff (mantaData.channel, note, 0);
}

// The new note sounds before the previous one stops.
void MyManta::noteOnLeg (int note, int pad, int velocity)
{
    noteOn (note, pad, velocity);

    if (! mantaData.heldPads.isEmpty())
        stopPad (mantaData.heldPads.getLast());

    mantaData.heldPads.add (pad);
}

void MyManta::noteOffLeg (int note, int pad, int velocity)
{
    mantaData.heldPads.removeFirstMatchingValue (pad);
    restartLastHeld (pad);
    noteOff (note, pad, velocity);
}

// The previous note stops before the new one sounds.
void MyManta::noteOnRetrig (int note, int pad, int velocity)
{
    if (! mantaData.heldPads.isEmpty())
        stopPad (mantaData.heldPads.getLast());

    noteOn (note, pad, velocity);
    mantaData.heldPads.add (pad);
}

void MyManta::noteOffRetrig (int note, int pad, int velocity)
{
    if (pad == lastPad)
        noteOff (note, pad, velocity);

    mantaData.heldPads.removeFirstMatchingValue (pad);
    restartLastHeld (pad);
}

void MyManta::stopPad (int pad)
{
    noteOff (mantaData.activeNote (pad), pad, 0);
}

// The pad held last before the released one sounds again, at the released pad's last pressure.
void MyManta::restartLastHeld (int releasedPad)
{
    if (mantaData.heldPads.isEmpty() || mantaData.heldPads.getLast() == lastPad)
        return;

    const int pad = mantaData.heldPads.getLast();
    noteOn (mantaData.activeNote (pad), pad, padValue[(size_t) releasedPad]);
    lastPad = pad;
}

// The first free channel after the last one handed out; when all are held, the next one is taken
// from its pad.
int MyManta::getNextChannel()
{
    // A count outside 1..16 would divide by zero or run past channelOwner.
    const int count = juce::jlimit (firstChannel, lastMidiChannel, mantaData.numMultiChannels.load());
    const int first = lastChannel % count + 1;

    for (int step = 0; step < count; ++step)
    {
        const int candidate = (first - 1 + step) % count + 1;

        if (channelOwner[(size_t) candidate] == freeChannel)
        {
            lastChannel = candidate;
            return candidate;
        }
    }

    takeChannelFrom (channelOwner[(size_t) first], first);
    lastChannel = first;
    return first;
}

// The pad stays held without a channel: its pressure sends nothing, and its release a note off on
// the base channel.
void MyManta::takeChannelFrom (int pad, int channel)
{
    const int held = padChannel[(size_t) pad];
    midiIO.sendNoteOff (held != 0 ? held : mantaData.channel.load(), mantaData.activeNote (pad), 0);

    if (held != 0)
        channelOwner[(size_t) held] = freeChannel;

    lastSent[(size_t) pad] = 0;
    padChannel[(size_t) pad] = 0;
    channelOwner[(size_t) channel] = freeChannel;
}

//==================================================================================================
void MyManta::sendExpression (int pad, int value, float level)
{
    switch (checkedExpressionMode())
    {
        case MantaData::polyAftertouch:
        {
            const int sent = (int) level;
            midiIO.sendPolyAfter (mantaData.channel, mantaData.activeNote (pad), sent);
            lastSent[(size_t) pad] = sent;
            break;
        }

        case MantaData::oneController:
        {
            const int polyMono = mantaData.polyMono;

            if (polyMono == monoLegato || polyMono == monoRetrigger)
            {
                sendCC (lastPad, mantaData.channel);
                break;
            }

            // The maximum is recomputed only when a pad falls below it. What goes out is kept in
            // pad 0's slot whichever pad moved, as connected setups have always seen it.
            maxPadValue = value >= maxPadValue ? value : getMaxPadPressure();
            lastSent[0] = sendLevel (mantaData.channel, mantaData.activeLevel (maxPadValue));
            break;
        }

        case MantaData::controllerPerNote:
            if (const int channel = padChannel[(size_t) pad]; channel != 0)
                sendCC (pad, channel);
            break;

        default:
            break;
    }
}

int MyManta::checkedExpressionMode()
{
    const int mode = mantaData.expressionMode;

    if (mode >= MantaData::polyAftertouch && mode <= MantaData::expressionOff)
        return mode;

    print ("Invalid expressionmode\n");
    return MantaData::expressionOff;
}

// The pad's stored value, so the output trails the touch by one event.
void MyManta::sendCC (int pad, int channel)
{
    lastSent[(size_t) pad] = sendLevel (channel, mantaData.activeLevel (padValue[(size_t) pad]));
}

// A level 0..1 as channel pressure, a 14-bit controller pair or a 7-bit controller; returns the
// 7-bit value sent.
int MyManta::sendLevel (int channel, float level)
{
    const int controller = mantaData.ccToUse;
    const float scaled = level * 127.0f;
    const int coarse = (int) scaled;

    if (controller == MantaData::channelPressure)
        midiIO.sendChannelPressure (channel, coarse);
    else if (mantaData.hirescc)
        midiIO.sendContControllerHiRes (channel, controller, coarse, (int) ((scaled - (float) coarse) * 127.0f));
    else
        midiIO.sendContController (channel, controller, coarse);

    return coarse;
}

int MyManta::getMaxPadPressure() const noexcept
{
    int maximum = 0;

    for (int value : padValue)
        maximum = std::max (maximum, value);

    return maximum;
}

//==================================================================================================
// With the portamento controller on slider 1 both sliders run at half resolution, as presets made
// for it expect.
void MyManta::SliderEvent (int slider, int value)
{
    eventSeen = true;
    int divisor = 32;

    if (mantaData.slider1CC == portamentoController)
    {
        print ("porta change", 64, " ", value, " \n");
        divisor = 64;
    }

    if (value >= sliderUntouched)
        return;

    switch (slider)
    {
        case 0:  midiIO.sendContController (mantaData.channel, mantaData.slider0CC, value / divisor); break;
        case 1:  midiIO.sendContController (mantaData.channel, mantaData.slider1CC, value / divisor); break;
        default: throw std::invalid_argument ("Invalid slider");
    }
}

// The notes shift now, inside the pass; the editor refresh follows once the pass has let go of the
// engine lock.
void MyManta::ButtonVelocityEvent (int button, int velocity)
{
    static constexpr int steps[] = { -12, 12, -1, 1 };

    eventSeen = true;

    if (velocity <= 0)
        return;

    if (button < 0 || button >= (int) std::size (steps))
        throw std::invalid_argument ("Invalid button");

    mantaData.shiftActiveNotes (steps[button]);
    layoutRefreshPending = true;
}

//==================================================================================================
void MyManta::panic()
{
    const std::lock_guard<std::mutex> lock (engineLock);
    padValue.fill (0);
    lastSent.fill (0);
}

void MyManta::clearHeldPads()
{
    const std::lock_guard<std::mutex> lock (engineLock);
    mantaData.heldPads.clear();
}

void MyManta::transposeFromUi (int semitones)
{
    {
        const std::lock_guard<std::mutex> lock (engineLock);
        mantaData.shiftActiveNotes (semitones);
    }

    mantaData.refreshActiveLayout();
}

void MyManta::clearLedsForClose()
{
    const std::lock_guard<std::mutex> lock (engineLock);
    ClearPadAndButtonLEDs();
}

bool MyManta::isDeviceConnected()
{
    const std::lock_guard<std::mutex> lock (engineLock);
    return IsConnected();
}

bool MyManta::waitForPreviousRun (int timeoutMs)
{
    return waitForThreadToExit (timeoutMs);
}
