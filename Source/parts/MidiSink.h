#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <initializer_list>

namespace padloom
{

/*
    Where the run's parts send MIDI: the MIDI ports (MidiIO) in the instrument, a recorder in a
    test. Every message is made here, from the values its callers hold, and goes out through one of
    two sends that the sink implements.

    The byte rules: channels are 1..16, and the status byte's low nibble is channel - 1 held within
    0..15; note, controller and data values keep their low 7 bits (128 and more wrap, they do not
    clamp); a note on's velocity is cut to 8 bits and then limited to 127; a note off always has
    release velocity 0; a pitch bend is held within 0..16383.

    A message goes either to the main port or wherever expression goes (the ports send controllers
    and channel pressure to the expression port when the settings route them there). Messages sent
    together, as a 14-bit controller's pair, take the same port even if the routing changes
    between them.

    On the thread that sends; the sink says which threads may.
*/
class MidiSink
{
public:
    enum class Route
    {
        main,
        expression
    };

    static constexpr int lastChannel = 16;

    // One channel message: a status byte and one or two data bytes.
    struct ChannelMessage
    {
        std::array<std::uint8_t, 3> bytes {};
        int size = 3;
    };

    virtual ~MidiSink() = default;

    // The messages go out in order; the route is read once, for all of them.
    virtual void send (Route route, std::initializer_list<ChannelMessage> messages) = 0;
    // A system exclusive message on the main port; data: what goes between F0 and F7, 7-bit bytes.
    virtual void sendMainSysEx (const std::uint8_t* data, int size) = 0;

    void sendNoteOn (int channel, int note, int velocity) { send (Route::main, { message (status (0x90, channel), data (note), velocityByte (velocity)) }); }
    void sendNoteOff (int channel, int note, int /*velocity*/) { send (Route::main, { message (status (0x80, channel), data (note), 0) }); }
    void sendPolyAfter (int channel, int note, int value) { send (Route::main, { message (status (0xa0, channel), data (note), data (value)) }); }
    void sendContController (int channel, int controller, int value) { send (Route::expression, { controlChange (channel, controller, value) }); }
    // The coarse value on the controller, then the fine one on controller + 32.
    void sendContControllerHiRes (int channel, int controller, int coarse, int fine)
    {
        send (Route::expression, { controlChange (channel, controller, coarse), controlChange (channel, controller + 32, fine) });
    }
    void sendChannelPressure (int channel, int value) { send (Route::expression, { channelPressure (channel, value) }); }
    // The messages of the MPE zone, on the main port whatever the routing.
    void sendMainController (int channel, int controller, int value) { send (Route::main, { controlChange (channel, controller, value) }); }
    void sendMainChannelPressure (int channel, int value) { send (Route::main, { channelPressure (channel, value) }); }
    // A registered parameter on the main port, in the order synthesisers expect: CC 101 = 0 and
    // CC 100 = parameter (0..127) name it, CC 6 (data entry) sets it to value, then the null RPN
    // (CC 101 and CC 100 at 127), so that a later data entry changes nothing.
    void sendMainRpn (int channel, int parameter, int value)
    {
        static constexpr int rpnMsb = 101, rpnLsb = 100, dataEntry = 6, rpnNull = 127;

        send (Route::main, { controlChange (channel, rpnMsb, 0), controlChange (channel, rpnLsb, parameter), controlChange (channel, dataEntry, value),
                             controlChange (channel, rpnMsb, rpnNull), controlChange (channel, rpnLsb, rpnNull) });
    }
    // 0..16383; 8192 is the centre.
    void sendPitchBend (int channel, int value)
    {
        const int bend = std::clamp (value, 0, 16383);
        send (Route::main, { message (status (0xe0, channel), (std::uint8_t) (bend & 0x7f), (std::uint8_t) (bend >> 7)) });
    }

private:
    static std::uint8_t status (int type, int channel) noexcept { return (std::uint8_t) (type | std::clamp (channel - 1, 0, 15)); }
    static std::uint8_t data (int value) noexcept { return (std::uint8_t) (value & 127); }
    static std::uint8_t velocityByte (int velocity) noexcept { return (std::uint8_t) std::min (velocity & 255, 127); }

    static ChannelMessage message (std::uint8_t statusByte, std::uint8_t first, std::uint8_t second) { return { { statusByte, first, second }, 3 }; }
    static ChannelMessage controlChange (int channel, int controller, int value) { return message (status (0xb0, channel), data (controller), data (value)); }
    static ChannelMessage channelPressure (int channel, int value) { return { { status (0xd0, channel), data (value), 0 }, 2 }; }
};

} // namespace padloom
