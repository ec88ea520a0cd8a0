#pragma once

#include <cstdint>

namespace padloom
{

/*
    The commands of a Manta: LED colours, hand-over of LED groups between device and host, and
    device modes. Each command changes the device's output frame and, while it is connected,
    queues the whole frame. Indices and states outside their sets throw std::invalid_argument,
    the index checked before the state, and change nothing.
*/
class MantaCommands
{
public:
    // The same numbers as the LED colour codes of the settings: 0 off, 1 yellow, 2 red.
    // Sliders have a single colour, so Red leaves them as they are.
    enum LEDState : int
    {
        Off = 0,
        Yellow = 1,
        Red = 2
    };

    // While a group is under host control the device shows the output frame; otherwise it
    // drives the group itself (it lights a touched pad yellow).
    enum LEDControlType : int
    {
        PadLEDs = 0,
        SliderLEDs = 1,
        ButtonLEDs = 2
    };

    virtual ~MantaCommands() = default;

    virtual void setPadLED (LEDState state, int id) = 0;
    // mask bit 7 is column 0, bit 0 column 7.
    virtual void setPadLEDRow (LEDState state, int row, uint8_t mask) = 0;
    // mask bit r is row r; bits 6 and 7 are ignored.
    virtual void setPadLEDColumn (LEDState state, int column, uint8_t mask) = 0;
    // Six row masks as in setPadLEDRow; each replaces the whole row of the state's colour.
    virtual void setPadLEDFrame (LEDState state, uint8_t* masks) = 0;
    virtual void setSliderLED (LEDState state, int id, uint8_t mask) = 0;
    virtual void setButtonLED (LEDState state, int id) = 0;
    virtual void resendLEDState() = 0;
    // Keeps the slider LEDs and the configuration bits.
    virtual void clearPadAndButtonLEDs() = 0;
    virtual void clearButtonLEDs() = 0;
    // Throws MantaNotConnectedException when not connected.
    virtual void recalibrate() = 0;
    virtual void setLEDControl (LEDControlType control, bool state) = 0;
    virtual void setTurboMode (bool state) = 0;
    virtual void setRawMode (bool state) = 0;
    // 53 maxima indexed by sensor index (pads 1-48, buttons 49-52; entry 0 unused), all positive.
    virtual void setMaxSensorValues (int* values) = 0;
};

} // namespace padloom
