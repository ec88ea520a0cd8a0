#include "Manta.h"

#include "MantaExceptions.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <stdexcept>
#include <utility>

namespace padloom
{

namespace
{
    constexpr int padCount = 48;
    constexpr int sensorCount = 52;
    constexpr int firstButtonIndex = 49;
    constexpr int firstSliderByte = 53;
    constexpr int sliderCount = 2;
    constexpr int fullPressValue = 210;

    // Output frame layout.
    constexpr int rowCount = 6;
    constexpr int columnCount = 8;
    constexpr int buttonCount = 4;
    constexpr int buttonByte = 6;
    constexpr int firstSliderLEDByte = 7;
    constexpr int configurationByte = 9;
    constexpr int firstRedRowByte = 10;
    constexpr uint8_t turboModeBit = 0x04;
    constexpr uint8_t rawModeBit = 0x08;
    constexpr uint8_t recalibrateBit = 0x40;
    constexpr uint8_t controlBits[] = { 0x01, 0x02, 0x20 };

    void checkIndex (int index, int count, const char* message)
    {
        if (index < 0 || index >= count)
            throw std::invalid_argument (message);
    }

    void checkState (MantaCommands::LEDState state)
    {
        if (state != MantaCommands::Off && state != MantaCommands::Yellow && state != MantaCommands::Red)
            throw std::invalid_argument ("Invalid state");
    }

    // Sets one colour and clears the other, so that at most one colour of an LED is ever lit.
    void applyLEDState (MantaCommands::LEDState state, uint8_t& yellowByte, uint8_t yellowBits, uint8_t& redByte, uint8_t redBits)
    {
        switch (state)
        {
            case MantaCommands::Yellow:
                yellowByte |= yellowBits;
                redByte &= (uint8_t) ~redBits;
                break;
            case MantaCommands::Red:
                redByte |= redBits;
                yellowByte &= (uint8_t) ~yellowBits;
                break;
            case MantaCommands::Off:
                yellowByte &= (uint8_t) ~yellowBits;
                redByte &= (uint8_t) ~redBits;
                break;
        }
    }
}

const int Manta::averageMaxSensorValues[53] = { 0,   177, 184, 188, 189, 191, 190, 181, 181, 188, 193, 198, 200, 201, 199, 191, 189, 192,
                                                197, 202, 205, 206, 204, 199, 192, 202, 207, 211, 216, 215, 213, 209, 201, 205, 210, 215,
                                                220, 213, 218, 212, 204, 212, 216, 222, 227, 223, 227, 221, 213, 200, 170, 190, 185 };

Manta::Manta() : outFrame(), velocityPending()
{
    std::copy (std::begin (averageMaxSensorValues), std::end (averageMaxSensorValues), maxSensorValues);

    // Both sliders start at "not touched", so a first report without a touch raises nothing.
    std::fill (std::begin (previousFrame), std::end (previousFrame), 0);
    std::fill_n (previousFrame + firstSliderByte, 2 * sliderCount, 0xFF);
}

void Manta::frameReceived (int8_t* frame)
{
    uint8_t* decoded = reinterpret_cast<uint8_t*> (frame);

    // Limited, not wrapped: a harder press must never read softer, or as a release.
    for (int i = 1; i <= sensorCount; ++i)
        decoded[i] = (uint8_t) std::min (scaleSensorValue (frame[i] + 128, i), 255);

    // Slider bytes carry the same offset of 128 as the sensor readings.
    for (int i = firstSliderByte; i < firstSliderByte + 2 * sliderCount; ++i)
        decoded[i] = (uint8_t) (decoded[i] + 128);

    frameEvent (decoded);

    // A sensor's state is brought up to date before its events, so a handler that throws leaves
    // the next report to be read against the readings this one delivered.
    for (int i = 1; i <= sensorCount; ++i)
    {
        const uint8_t current = decoded[i];
        const uint8_t previous = std::exchange (previousFrame[i], current);
        const bool velocityDue = std::exchange (velocityPending[i], current != 0 && previous == 0);

        if (velocityDue)
            raiseVelocityEvent (i, calculateVelocity (previous, current));

        if (current != previous)
        {
            if (current != 0)
            {
                raiseValueEvent (i, current);
            }
            else
            {
                raiseVelocityEvent (i, 0);
                raiseValueEvent (i, 0);
            }
        }
    }

    for (int slider = 0; slider < sliderCount; ++slider)
    {
        const int low = firstSliderByte + 2 * slider;
        const int high = low + 1;

        if (decoded[low] != previousFrame[low] || decoded[high] != previousFrame[high])
            sliderEvent (slider, decoded[low] + 256 * decoded[high]);
    }

    std::copy_n (decoded + firstSliderByte, 2 * sliderCount, previousFrame + firstSliderByte);
}

int Manta::scaleSensorValue (int value, int index)
{
    // Single precision, rounded in double, halves up: the stored values and velocities depend on it.
    // The value is never negative and a float's mantissa fits a double's with room for the half, so
    // the sum is exact and truncating it rounds as std::lround does, without lround's library call
    // for every sensor of every report.
    const float scaled = (float) value / (float) maxSensorValues[index] * (float) fullPressValue;
    return (int) ((double) scaled + 0.5); // NOLINT(bugprone-incorrect-roundings)
}

int Manta::calculateVelocity (int first, int second)
{
    // A regression fitted to measured touches; its precision mix is part of the result.
    const float a = (float) first;
    const float b = (float) second;
    const float m = std::max (a, b);
    const float n = std::min (a, b);
    // Two zero readings are no touch at all, and would divide zero by zero below.
    if (m <= 0.0f)
        return 1;

    const float r = b / m;
    const float s = (float) (first + second);

    const float l1 = (float) std::log ((double) (a + 1.0f));
    const float l2 = (float) std::log ((double) (a / m + 1.0f));
    const float l3 = (float) std::log ((double) (r + 1.0f));
    const float l4 = (float) std::log ((double) (s / m + 1.0f));

    double sum = 0.009361 * first - 14.997037;
    sum += -0.014234 * n;
    sum += 1.099763 * l1;
    sum += -9.588311 * r;
    sum += -27.595303 * l2;
    sum += -8.803761 * l3;
    sum += 44.013138 * l4;
    sum += first < second ? 0.221622 : 0.0;
    const float x = (float) sum;

    if (x < 0.0f)
        return 1;

    if (x > 4.0f)
        return 127;

    const float quarter = x * 0.25f;
    return (int) (quarter * quarter * 126.0f + 1.0f);
}

void Manta::setPadLED (LEDState state, int id)
{
    checkIndex (id, padCount, "Invalid Pad Index");
    checkState (state);

    const int row = id / columnCount;
    const uint8_t bit = (uint8_t) (1 << (id % columnCount));
    applyLEDState (state, outFrame[row], bit, outFrame[firstRedRowByte + row], bit);
    sendFrame();
}

void Manta::setPadLEDRow (LEDState state, int row, uint8_t mask)
{
    checkIndex (row, rowCount, "Invalid Row Index");
    checkState (state);

    const uint8_t columns = byteReverse (mask);
    applyLEDState (state, outFrame[row], columns, outFrame[firstRedRowByte + row], columns);
    sendFrame();
}

void Manta::setPadLEDColumn (LEDState state, int column, uint8_t mask)
{
    checkIndex (column, columnCount, "Invalid Column Index");
    checkState (state);

    const uint8_t bit = (uint8_t) (1 << column);

    for (int row = 0; row < rowCount; ++row)
        if ((mask & (1 << row)) != 0)
            applyLEDState (state, outFrame[row], bit, outFrame[firstRedRowByte + row], bit);

    sendFrame();
}

void Manta::setPadLEDFrame (LEDState state, uint8_t* masks)
{
    checkState (state);

    for (int row = 0; row < rowCount; ++row)
    {
        const uint8_t columns = byteReverse (masks[row]);
        uint8_t& yellow = outFrame[row];
        uint8_t& red = outFrame[firstRedRowByte + row];

        // The state's colour is replaced row by row, not merged into what is lit.
        if (state == Yellow)
            yellow = 0;
        else if (state == Red)
            red = 0;

        applyLEDState (state, yellow, columns, red, columns);
    }

    sendFrame();
}

void Manta::setSliderLED (LEDState state, int id, uint8_t mask)
{
    checkIndex (id, sliderCount, "Invalid Slider Index");
    checkState (state);

    const uint8_t segments = byteReverse (mask);
    uint8_t& sliderByte = outFrame[firstSliderLEDByte + id];

    if (state == Yellow)
        sliderByte |= segments;
    else if (state == Off)
        sliderByte &= (uint8_t) ~segments;

    sendFrame();
}

void Manta::setButtonLED (LEDState state, int id)
{
    checkIndex (id, buttonCount, "Invalid Button Index");
    checkState (state);

    applyLEDState (state, outFrame[buttonByte], (uint8_t) (1 << id), outFrame[buttonByte], (uint8_t) (1 << (id + buttonCount)));
    sendFrame();
}

void Manta::resendLEDState()
{
    sendFrame();
}

void Manta::clearPadAndButtonLEDs()
{
    std::fill (outFrame, outFrame + buttonByte + 1, 0);
    std::fill (outFrame + firstRedRowByte, outFrame + firstRedRowByte + rowCount, 0);
    sendFrame();
}

void Manta::clearButtonLEDs()
{
    outFrame[buttonByte] = 0;
    sendFrame();
}

void Manta::recalibrate()
{
    if (! isConnected())
        throw MantaNotConnectedException (this);

    // Two forced transfers, so the device sees the bit set and then cleared even when other
    // frames of it are waiting.
    setConfigurationBit (recalibrateBit, true);
    writeFrame (outFrame, true);
    setConfigurationBit (recalibrateBit, false);
    writeFrame (outFrame, true);
}

void Manta::setLEDControl (LEDControlType control, bool state)
{
    checkIndex (control, (int) std::size (controlBits), "Invalid Control Type");

    setConfigurationBit (controlBits[control], state);

    if (isConnected())
        writeFrame (outFrame, ! state);
}

void Manta::setTurboMode (bool state)
{
    setConfigurationBit (turboModeBit, state);
    sendFrame();
}

void Manta::setRawMode (bool state)
{
    setConfigurationBit (rawModeBit, state);
    sendFrame();
}

void Manta::setMaxSensorValues (int* values)
{
    std::copy (values, values + std::size (maxSensorValues), maxSensorValues);
}

uint8_t Manta::byteReverse (uint8_t value)
{
    unsigned int bits = value;
    bits = ((bits & 0xF0u) >> 4) | ((bits & 0x0Fu) << 4);
    bits = ((bits & 0xCCu) >> 2) | ((bits & 0x33u) << 2);
    bits = ((bits & 0xAAu) >> 1) | ((bits & 0x55u) << 1);
    return (uint8_t) bits;
}

void Manta::raiseValueEvent (int sensorIndex, int value)
{
    if (sensorIndex < firstButtonIndex)
    {
        const int id = sensorIndex - 1;
        padEvent (id / columnCount, id % columnCount, id, value);
    }
    else
    {
        buttonEvent (sensorIndex - firstButtonIndex, value);
    }
}

void Manta::raiseVelocityEvent (int sensorIndex, int velocity)
{
    if (sensorIndex < firstButtonIndex)
    {
        const int id = sensorIndex - 1;
        padVelocityEvent (id / columnCount, id % columnCount, id, velocity);
    }
    else
    {
        buttonVelocityEvent (sensorIndex - firstButtonIndex, velocity);
    }
}

void Manta::setConfigurationBit (uint8_t bit, bool state)
{
    if (state)
        outFrame[configurationByte] |= bit;
    else
        outFrame[configurationByte] &= (uint8_t) ~bit;
}

void Manta::sendFrame()
{
    if (isConnected())
        writeFrame (outFrame, false);
}

} // namespace padloom
