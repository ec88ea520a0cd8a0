#pragma once

#include <cstdint>

/*
    The commands of a Manta: LED colours, hand-over of LED groups between device and host, and
    device modes. Each command changes the device's output frame and, while it is connected,
    queues the whole frame. Indices and states outside their sets throw std::invalid_argument,
    the index checked before the state, and change nothing.
*/
class MantaServer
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

    virtual ~MantaServer() = default;

    virtual void SetPadLED (LEDState state, int id) = 0;
    // mask bit 7 is column 0, bit 0 column 7.
    virtual void SetPadLEDRow (LEDState state, int row, uint8_t mask) = 0;
    // mask bit r is row r; bits 6 and 7 are ignored.
    virtual void SetPadLEDColumn (LEDState state, int column, uint8_t mask) = 0;
    // Six row masks as in SetPadLEDRow; each replaces the whole row of the state's colour.
    virtual void SetPadLEDFrame (LEDState state, uint8_t* masks) = 0;
    virtual void SetSliderLED (LEDState state, int id, uint8_t mask) = 0;
    virtual void SetButtonLED (LEDState state, int id) = 0;
    virtual void ResendLEDState() = 0;
    // Keeps the slider LEDs and the configuration bits.
    virtual void ClearPadAndButtonLEDs() = 0;
    virtual void ClearButtonLEDs() = 0;
    // Throws MantaNotConnectedException when not connected.
    virtual void Recalibrate() = 0;
    virtual void SetLEDControl (LEDControlType control, bool state) = 0;
    virtual void SetTurboMode (bool state) = 0;
    virtual void SetRawMode (bool state) = 0;
    // 53 maxima indexed by sensor index (pads 1-48, buttons 49-52; entry 0 unused), all positive.
    virtual void SetMaxSensorValues (int* values) = 0;
};
