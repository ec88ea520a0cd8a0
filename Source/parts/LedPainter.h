#pragma once

#include "device/MantaCommands.h"
#include "model/NoteLayout.h"

namespace padloom
{

/*
    Paints the pad LEDs of the controller for one refresh request, a pad 0..47 or
    Settings::refreshAllPads, from a layout's resolved colour codes (0 off, 1 yellow, 2 red) and
    its LedDisplayMode. The pads are taken under host control first and last; between the two:

    - redAndYellow: the request's pads get their codes;
    - redOnly: the same, except that in a full refresh yellow goes out as off, since the controller
      lights a touched pad yellow by itself; then the pads are handed to the controller;
    - yellowOnTouchOnly: every pad and button LED goes off, whatever the request, and the pads are
      handed to the controller.

    A request for no pad (48, 49) paints none. A code outside 0..2 is reported and its pad skipped.

    Threads: the engine thread, under the engine lock, which also keeps the device to itself.
*/
class LedPainter
{
public:
    explicit LedPainter (MantaCommands& device);

    void paint (int request, LedDisplayMode mode, const NoteLayout::PadTable& codes);

private:
    void paintPads (int request, LedDisplayMode mode, const NoteLayout::PadTable& codes);
    void paintPad (int code, int pad);

    MantaCommands& device;
};

} // namespace padloom
