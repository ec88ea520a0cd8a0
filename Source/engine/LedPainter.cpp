/*
 * Turns a table of colour codes into pad LED commands, for all pads or a single one, with the mode
 * deciding between painting from the codes and clearing.
 */
#include "engine/LedPainter.h"

#include "base/Log.h"
#include "model/MantaData.h"

LedPainter::LedPainter (MantaServer& deviceToPaint)
    : device (deviceToPaint)
{
}

void LedPainter::paint (int request, LedMantaMode mode, const NoteLayout::PadTable& codes)
{
    device.SetLEDControl (MantaServer::PadLEDs, true);

    switch (mode)
    {
        case LedMantaMode::redAndYellow:
            paintPads (request, mode, codes);
            break;

        case LedMantaMode::redOnly:
            paintPads (request, mode, codes);
            device.SetLEDControl (MantaServer::PadLEDs, false);
            break;

        case LedMantaMode::yellowOnTouchOnly:
            // Neither request nor codes matter here: all pads go dark, and the button LEDs with
            // them.
            device.ClearPadAndButtonLEDs();
            device.SetLEDControl (MantaServer::PadLEDs, false);
            break;
    }

    device.SetLEDControl (MantaServer::PadLEDs, true);
}

void LedPainter::paintPads (int request, LedMantaMode mode, const NoteLayout::PadTable& codes)
{
    if (request == MantaData::refreshAllPads)
    {
        for (int pad = 0; pad < NoteLayout::numPads; ++pad)
        {
            const int code = codes[pad];
            // In redOnly a 1 becomes 0 while 2 stays 2; an invalid code such as 3 passes through
            // for paintPad to reject.
            paintPad (mode == LedMantaMode::redOnly && code == MantaServer::Yellow ? (int) MantaServer::Off : code, pad);
        }
    }
    else if (request >= 0 && request < NoteLayout::numPads)
    {
        paintPad (codes[request], request);
    }
}

void LedPainter::paintPad (int code, int pad)
{
    // SetPadLED throws on a state outside its set; returning here instead lets a full refresh go
    // on to the remaining pads.
    if (code < MantaServer::Off || code > MantaServer::Red)
    {
        padloom::log ("invalid led value = ", code, " pad = ", pad, " ");
        return;
    }

    device.SetPadLED (static_cast<MantaServer::LEDState> (code), pad);
}
