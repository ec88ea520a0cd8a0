#pragma once

#include <array>
#include <cstdint>

namespace padloom
{

/*
    One 64-byte input report as a Manta sends it, built from readings: byte 0 is unused, bytes
    1-48 the pads, 49-52 the buttons, and 53-56 the two sliders as low and high byte. Pads and
    buttons travel as signed readings, -128 (untouched) to 127; each slider byte carries an offset
    of 128 on top of the position. Manta::frameReceived is the reader of this layout; the test
    stand-in and the virtual controller build theirs here.

    A new report has every pad and button untouched and both sliders not touched.
*/
class MantaInputReport
{
public:
    static constexpr int size = 64;
    static constexpr int padCount = 48;
    static constexpr int buttonCount = 4;
    static constexpr int sliderCount = 2;
    static constexpr int untouched = -128;
    static constexpr int noSliderPosition = 0xFFFF;

    MantaInputReport();
    // Pads 0-47 take the 48 readings in order.
    explicit MantaInputReport (const std::array<int, padCount>& padReadings);

    // reading: the signed byte the controller sends, -128 (untouched) to 127; only its low eight
    // bits are kept. An id out of range throws std::out_of_range.
    MantaInputReport& pad (int id, int reading);
    MantaInputReport& button (int id, int reading);
    // position: the decoded value 0-65535 (0-4095 along the slider, 0xFFFF not touched).
    MantaInputReport& slider (int id, int position);
    // Any byte exactly as it goes on the wire; an index outside 0-63 throws std::out_of_range.
    MantaInputReport& byte (int index, uint8_t value);

    const std::array<uint8_t, size>& bytes() const;

private:
    std::array<uint8_t, size> report {};
};

} // namespace padloom
