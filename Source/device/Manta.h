#pragma once

#include "MantaClient.h"
#include "MantaServer.h"
#include "MantaUSB.h"

#include <cstdint>

/*
    A Manta controller: the transport, the decoder of its input reports into MantaClient events,
    and its commands.

    Sensor index i (1-52) is pad i - 1 for 1-48 and button i - 49 for 49-52. Each reading is
    scaled by its sensor's maximum so that a reading at the maximum becomes 210; results above
    255 are limited to 255, so a harder press never reads softer than a lighter one.

    The velocity of a touch comes from its first two readings, so it is raised one report after
    the touch began. Decoding state and the output frame live as long as the object, across
    Disconnect and Connect.
*/
class Manta : public MantaUSB,
              public MantaClient,
              public MantaServer
{
public:
    Manta();
    ~Manta() override = default;

    void FrameReceived (int8_t* frame) override;
    // value: a reading already offset to 0-255. Rounded half up; not limited to 255.
    int ScaleSensorValue (int value, int index);
    // 1-127 from a touch's first non-zero scaled reading and the reading of the next report.
    static int CalculateVelocity (int first, int second);

    void SetPadLED (LEDState state, int id) override;
    void SetPadLEDRow (LEDState state, int row, uint8_t mask) override;
    void SetPadLEDColumn (LEDState state, int column, uint8_t mask) override;
    void SetPadLEDFrame (LEDState state, uint8_t* masks) override;
    void SetSliderLED (LEDState state, int id, uint8_t mask) override;
    void SetButtonLED (LEDState state, int id) override;
    void ResendLEDState() override;
    void ClearPadAndButtonLEDs() override;
    void ClearButtonLEDs() override;
    void Recalibrate() override;
    // Giving control back always queues a transfer of its own, so it reaches the device even
    // when later unforced frames are collapsed.
    void SetLEDControl (LEDControlType control, bool state) override;
    void SetTurboMode (bool state) override;
    void SetRawMode (bool state) override;
    void SetMaxSensorValues (int* values) override;

    // Bit k becomes bit 7 - k.
    static uint8_t byteReverse (uint8_t value);

    // Typical maxima of the sensors, indexed by sensor index; entry 0 is unused.
    static const int AverageMaxSensorValues[53];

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
