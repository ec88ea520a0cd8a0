/*
 * Encodes readings into the bytes of a report, undoing in advance what the decoder will do to
 * them. The typed setters check their id, convert the value and pass it to the raw byte setter,
 * which returns the object so calls can be chained.
 */
#include "MantaInputReport.h"

#include <stdexcept>

namespace padloom
{

namespace
{
    constexpr int firstPadByte = 1;
    constexpr int firstButtonByte = 49;
    constexpr int firstSliderByte = 53;

    void checkId (int id, int count)
    {
        if (id < 0 || id >= count)
            throw std::out_of_range ("Invalid sensor id in an input report");
    }

    uint8_t wireByte (int reading)
    {
        // Two's complement: -128 becomes 0x80 and -1 becomes 0xFF.
        return (uint8_t) (reading & 0xFF);
    }

    uint8_t offsetSliderByte (int decoded)
    {
        // Adding 128 twice wraps to the start: 0xFF is sent as 0x7F, and the decoder's 128
        // restores 0xFF.
        return (uint8_t) ((decoded + 128) & 0xFF);
    }
}

MantaInputReport::MantaInputReport()
{
    // A zero byte would decode as a reading of 128, so untouched has to be written explicitly.
    for (int id = 0; id < padCount; ++id)
        pad (id, untouched);

    for (int id = 0; id < buttonCount; ++id)
        button (id, untouched);

    for (int id = 0; id < sliderCount; ++id)
        slider (id, noSliderPosition);
}

MantaInputReport::MantaInputReport (const std::array<int, padCount>& padReadings) : MantaInputReport()
{
    for (int id = 0; id < padCount; ++id)
        pad (id, padReadings[(size_t) id]);
}

MantaInputReport& MantaInputReport::pad (int id, int reading)
{
    checkId (id, padCount);
    return byte (firstPadByte + id, wireByte (reading));
}

MantaInputReport& MantaInputReport::button (int id, int reading)
{
    checkId (id, buttonCount);
    return byte (firstButtonByte + id, wireByte (reading));
}

MantaInputReport& MantaInputReport::slider (int id, int position)
{
    checkId (id, sliderCount);
    byte (firstSliderByte + 2 * id, offsetSliderByte (position & 0xFF));
    return byte (firstSliderByte + 2 * id + 1, offsetSliderByte ((position >> 8) & 0xFF));
}

MantaInputReport& MantaInputReport::byte (int index, uint8_t value)
{
    // A negative index turns into a huge size_t, so at() rejects it too.
    report.at ((size_t) index) = value;
    return *this;
}

const std::array<uint8_t, MantaInputReport::size>& MantaInputReport::bytes() const
{
    return report;
}

} // namespace padloom
