#pragma once

#include "MantaListener.h"
#include "MantaCommands.h"
#include "MantaUSB.h"

#include <cstdint>

namespace padloom
{

/*
    A Manta controller: the transport, the decoder of its input reports into MantaListener events,
    and its commands.

    Sensor index i (1-52) is pad i - 1 for 1-48 and button i - 49 for 49-52. Each reading is
    scaled by its sensor's maximum so that a reading at the maximum becomes 210; results above
    255 are limited to 255, so a harder press never reads softer than a lighter one.

    The velocity of a touch comes from its first two readings, so it is raised one report after
    the touch began. Decoding state and the output frame live as long as the object, across
    disconnect and connect.

    Threads: one at a time. In Padloom its decoding and commands are called under the engine lock,
    by the engine thread's passes and the message thread's resets (a command only queues a
    transfer); what reaches hidapi is the engine thread's alone while a run goes on (MantaUSB).
*/
class Manta : public MantaUSB, public MantaListener, public MantaCommands
{
public:
    Manta();
    ~Manta() override = default;

    void frameReceived (int8_t* frame) override;
    // value: a reading already offset to 0-255. Rounded half up; not limited to 255.
    int scaleSensorValue (int value, int index);
    // 1-127 from a touch's first non-zero scaled reading and the reading of the next report.
    static int calculateVelocity (int first, int second);

    void setPadLED (LEDState state, int id) override;
    void setPadLEDRow (LEDState state, int row, uint8_t mask) override;
    void setPadLEDColumn (LEDState state, int column, uint8_t mask) override;
    void setPadLEDFrame (LEDState state, uint8_t* masks) override;
    void setSliderLED (LEDState state, int id, uint8_t mask) override;
    void setButtonLED (LEDState state, int id) override;
    void resendLEDState() override;
    void clearPadAndButtonLEDs() override;
    void clearButtonLEDs() override;
    void recalibrate() override;
    // Giving control back always queues a transfer of its own, so it reaches the device even
    // when later unforced frames are collapsed.
    void setLEDControl (LEDControlType control, bool state) override;
    void setTurboMode (bool state) override;
    void setRawMode (bool state) override;
    void setMaxSensorValues (int* values) override;

    // Bit k becomes bit 7 - k.
    static uint8_t byteReverse (uint8_t value);

    // Typical maxima of the sensors, indexed by sensor index; entry 0 is unused.
    static const int averageMaxSensorValues[53];

protected:
    int maxSensorValues[53];
    // Bytes 1-52: scaled sensor values of the previous report; 53-56: its slider bytes.
    uint8_t previousFrame[64];
    // The device's whole output state: yellow pad rows 0-5, buttons, sliders 0-1, configuration
    // bits, red pad rows 0-5.
    uint8_t outFrame[16];
    bool velocityPending[53];

private:
    void raiseValueEvent (int sensorIndex, int value);
    void raiseVelocityEvent (int sensorIndex, int velocity);
    void setConfigurationBit (uint8_t bit, bool state);
    void sendFrame();
};

} // namespace padloom
