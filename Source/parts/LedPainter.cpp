/*
 * Turns one refresh request into single LED commands: paint orders the steps for the display mode,
 * paintPads picks the pads and paintPad checks and sends each code. Nothing is remembered between
 * calls, so a request sends its pads again even when their codes have not changed.
 */
#include "parts/LedPainter.h"

#include "base/Log.h"
#include "model/Settings.h"

namespace padloom
{

LedPainter::LedPainter (MantaCommands& deviceToPaint) : device (deviceToPaint) {}

void LedPainter::paint (int request, LedDisplayMode mode, const NoteLayout::PadTable& codes)
{
    device.setLEDControl (MantaCommands::PadLEDs, true);

    switch (mode)
    {
        case LedDisplayMode::redAndYellow: paintPads (request, mode, codes); break;

        case LedDisplayMode::redOnly:
            paintPads (request, mode, codes);
            device.setLEDControl (MantaCommands::PadLEDs, false);
            break;

        case LedDisplayMode::yellowOnTouchOnly:
            device.clearPadAndButtonLEDs();
            device.setLEDControl (MantaCommands::PadLEDs, false);
            break;
    }

    device.setLEDControl (MantaCommands::PadLEDs, true);
}

void LedPainter::paintPads (int request, LedDisplayMode mode, const NoteLayout::PadTable& codes)
{
    if (request == Settings::refreshAllPads)
    {
        for (int pad = 0; pad < NoteLayout::numPads; ++pad)
        {
            const int code = codes[pad];
            // Only code 1 is replaced here; an invalid code still passes through, so paintPad can
            // report it.
            paintPad (mode == LedDisplayMode::redOnly && code == MantaCommands::Yellow ? (int) MantaCommands::Off : code, pad);
        }
    }
    else if (request >= 0 && request < NoteLayout::numPads)
    {
        paintPad (codes[request], request);
    }
}

void LedPainter::paintPad (int code, int pad)
{
    // The check comes before the cast, so the device gets no state outside the three. Returning
    // here costs one pad only: a full refresh goes on with the next.
    if (code < MantaCommands::Off || code > MantaCommands::Red)
    {
        padloom::log ("invalid led value = ", code, " pad = ", pad, " ");
        return;
    }

    device.setPadLED (static_cast<MantaCommands::LEDState> (code), pad);
}

} // namespace padloom
