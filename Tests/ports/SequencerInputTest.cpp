/*
 * Checks how events of the ALSA sequencer become MIDI messages. Most tests hand events built in
 * memory to SequencerInput::channelMessageOf, by way of bytesOf, and compare the resulting bytes,
 * or the absence of a message, with a table. The last test opens a real input port and connects a
 * second client to it. Its receiver stores what arrives under a mutex, and the test waits on a
 * condition variable for each note before it sends the next.
 */
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include <alsa/asoundlib.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include "ports/MidiIO.h"
#include "ports/SequencerInput.h"
#include "support/SequencerEvents.h"

namespace padloom
{

// What MantaIn's port makes of the sequencer's events, without a sequencer: each typed event
// becomes one channel message with every field in range, or nothing. Where a sequencer exists,
// the port itself too.
namespace
{
    // Nothing is limited here beyond the cast to a byte, so values such as 247 or 255 reach the
    // conversion as they are. The other fields of the event are zero.
    snd_seq_event_t noteEvent (snd_seq_event_type_t type, int channel, int note, int velocity)
    {
        snd_seq_event_t event {};
        event.type = type;
        event.data.note.channel = (unsigned char) channel;
        event.data.note.note = (unsigned char) note;
        event.data.note.velocity = (unsigned char) velocity;
        return event;
    }

    // param stays unsigned and value signed, as in the event itself, so 2^32 - 1 and -1 arrive
    // uncut. Events that have no controller number are given 0 for param.
    snd_seq_event_t controlEvent (snd_seq_event_type_t type, int channel, unsigned int param, int value)
    {
        snd_seq_event_t event {};
        event.type = type;
        event.data.control.channel = (unsigned char) channel;
        event.data.control.param = param;
        event.data.control.value = value;
        return event;
    }

    // Keeps no message apart from a message without bytes: the empty braces below make a nullopt,
    // not an empty vector.
    std::optional<std::vector<int>> bytesOf (const snd_seq_event_t& event)
    {
        const auto message = SequencerInput::channelMessageOf (event);

        if (! message.has_value())
            return {};

        return std::vector<int> (message->getRawData(), message->getRawData() + message->getRawDataSize());
    }

    TEST (SequencerInputTest, ChannelEventsBecomeTheirMessages)
    {
        struct Case
        {
            const char* what;
            snd_seq_event_t event;
            std::vector<int> bytes;
        };
        // Sequencer channels count from 0, so 15 gives status 0x9f. A bend is signed around 0
        // there, but in the message it is 14 bits around 8192, low seven bits first: 0 becomes
        // 8192 = 64 * 128, sent as 0, 64, and 8191 becomes 16383, sent as 127, 127.
        const Case cases[] = {
            { "note on", noteEvent (SND_SEQ_EVENT_NOTEON, 15, 60, 100), { 0x9f, 60, 100 } },
            { "note on, velocity 0", noteEvent (SND_SEQ_EVENT_NOTEON, 0, 127, 0), { 0x90, 127, 0 } },
            { "note off", noteEvent (SND_SEQ_EVENT_NOTEOFF, 3, 1, 64), { 0x83, 1, 64 } },
            { "polyphonic aftertouch", noteEvent (SND_SEQ_EVENT_KEYPRESS, 1, 2, 3), { 0xa1, 2, 3 } },
            { "controller", controlEvent (SND_SEQ_EVENT_CONTROLLER, 15, 0, 127), { 0xbf, 0, 127 } },
            { "all notes off", controlEvent (SND_SEQ_EVENT_CONTROLLER, 15, 123, 0), { 0xbf, 123, 0 } },
            { "program change", controlEvent (SND_SEQ_EVENT_PGMCHANGE, 15, 0, 127), { 0xcf, 127 } },
            { "channel pressure", controlEvent (SND_SEQ_EVENT_CHANPRESS, 2, 0, 9), { 0xd2, 9 } },
            { "pitch bend, lowest", controlEvent (SND_SEQ_EVENT_PITCHBEND, 0, 0, -8192), { 0xe0, 0, 0 } },
            { "pitch bend, centre", controlEvent (SND_SEQ_EVENT_PITCHBEND, 0, 0, 0), { 0xe0, 0, 64 } },
            { "pitch bend, highest", controlEvent (SND_SEQ_EVENT_PITCHBEND, 4, 0, 8191), { 0xe4, 127, 127 } },
        };

        for (const auto& c : cases)
            EXPECT_EQ (bytesOf (c.event), c.bytes) << c.what;
    }

    // A field out of range drops the whole event; it is neither limited nor wrapped, unlike what
    // MidiIO does with the arguments of its senders.
    TEST (SequencerInputTest, FieldsOutOfRangeAndOtherEventsBecomeNothing)
    {
        const juce::uint8 escaped[] = { 0x9f, 0xf7, 0x40 };
        // Only the type is changed afterwards, so the event still holds a length and a pointer
        // where a note has its channel, key and velocity. Read as a note, it would yield numbers
        // made from the length.
        auto noteWithData = sysExEvent (escaped, sizeof (escaped));
        noteWithData.type = SND_SEQ_EVENT_NOTEON;
        struct Case
        {
            const char* what;
            snd_seq_event_t event;
        };
        // The cases sit just past each limit: 128 for seven bits, 16 for a channel, 8192 and -8193
        // for a bend. The far ones catch a cast made before the check: cut to seven bits, 2^32 - 1
        // would be 127 and look valid.
        const Case cases[] = {
            { "note on, key 247", noteEvent (SND_SEQ_EVENT_NOTEON, 15, 247, 64) },
            { "note off, key 128", noteEvent (SND_SEQ_EVENT_NOTEOFF, 15, 128, 0) },
            { "note on, velocity 128", noteEvent (SND_SEQ_EVENT_NOTEON, 15, 60, 128) },
            { "aftertouch, value 255", noteEvent (SND_SEQ_EVENT_KEYPRESS, 15, 60, 255) },
            { "note on, channel 16", noteEvent (SND_SEQ_EVENT_NOTEON, 16, 60, 64) },
            { "note on, channel 255", noteEvent (SND_SEQ_EVENT_NOTEON, 255, 60, 64) },
            { "controller 128", controlEvent (SND_SEQ_EVENT_CONTROLLER, 15, 128, 0) },
            { "controller 2^32 - 1", controlEvent (SND_SEQ_EVENT_CONTROLLER, 15, 0xffffffffu, 0) },
            { "controller value -1", controlEvent (SND_SEQ_EVENT_CONTROLLER, 15, 0, -1) },
            { "controller value 128", controlEvent (SND_SEQ_EVENT_CONTROLLER, 15, 123, 128) },
            { "controller, channel 16", controlEvent (SND_SEQ_EVENT_CONTROLLER, 16, 123, 0) },
            { "program 128", controlEvent (SND_SEQ_EVENT_PGMCHANGE, 15, 0, 128) },
            { "program -1", controlEvent (SND_SEQ_EVENT_PGMCHANGE, 15, 0, -1) },
            { "program 2^31 - 1", controlEvent (SND_SEQ_EVENT_PGMCHANGE, 15, 0, 0x7fffffff) },
            { "channel pressure 128", controlEvent (SND_SEQ_EVENT_CHANPRESS, 15, 0, 128) },
            { "pitch bend 8192", controlEvent (SND_SEQ_EVENT_PITCHBEND, 15, 0, 8192) },
            { "pitch bend -8193", controlEvent (SND_SEQ_EVENT_PITCHBEND, 15, 0, -8193) },
            { "a MIDI file's escaped note, as system exclusive", sysExEvent (escaped, sizeof (escaped)) },
            { "a note on that carries data of its own length", noteWithData },
            { "a 14-bit controller", controlEvent (SND_SEQ_EVENT_CONTROL14, 15, 0, 1000) },
            { "a note with a duration", noteEvent (SND_SEQ_EVENT_NOTE, 15, 60, 64) },
            { "clock", controlEvent (SND_SEQ_EVENT_CLOCK, 0, 0, 0) },
            { "start", controlEvent (SND_SEQ_EVENT_START, 0, 0, 0) },
            { "song position", controlEvent (SND_SEQ_EVENT_SONGPOS, 0, 0, 16) },
            { "a port subscribed", controlEvent (SND_SEQ_EVENT_PORT_SUBSCRIBED, 0, 0, 0) },
            { "type 255", controlEvent ((snd_seq_event_type_t) 255, 15, 0, 0) },
        };

        for (const auto& c : cases)
            EXPECT_EQ (bytesOf (c.event), std::nullopt) << c.what;
    }

    // A system exclusive event is dropped whole and its data is never read: neither a few MiB in
    // chunks of an F0 that is never closed, nor a length whose data is not there at all.
    TEST (SequencerInputTest, SystemExclusiveOfAnySizeLeavesNothing)
    {
        std::vector<juce::uint8> chunk (64 * 1024, 0x42);
        chunk.front() = 0xf0;

        // 64 chunks of 64 KiB make 4 MiB. Only the first begins with F0; the later ones are data
        // bytes throughout, as when a long message is split.
        for (int i = 0; i < 64; ++i)
        {
            const auto event = sysExEvent (chunk.data(), (unsigned int) chunk.size());
            ASSERT_EQ (bytesOf (event), std::nullopt) << "chunk " << i;
            chunk.front() = 0x42;
        }

        // The pointer is null while the length claims up to 256 MiB, so reading even one byte
        // would crash the test.
        for (const unsigned int length : { 0u, 1u, 16u * 1024 * 1024, 0x0fffffffu })
            EXPECT_EQ (bytesOf (sysExEvent (nullptr, length)), std::nullopt) << length;
    }

    // Through the sequencer, where there is one: another client's notes reach the receiver in
    // order, and a megabyte of system exclusive between them, an F0 never closed, reaches nothing.
    TEST (SequencerInputTest, ThePortPassesAnotherClientsNotesAndNoSystemExclusive)
    {
        if (const auto problem = MidiIO::sequencerProblem(); problem.isNotEmpty())
            GTEST_SKIP() << problem;

        // These outlive the input, which is declared after them. When an ASSERT leaves the test
        // early, the input is destroyed first and its receiver never meets a dead mutex or vector.
        std::mutex mutex;
        std::condition_variable arrived;
        std::vector<std::vector<int>> received;
        // The process number keeps two runs on one machine apart, since the port is looked up by
        // this name further down.
        const juce::String name = "PadloomTestIn" + juce::String ((int) ::getpid());
        juce::String whyNot;
        auto keep = [&] (const juce::MidiMessage& message) {
            const std::lock_guard<std::mutex> lock (mutex);
            received.emplace_back (message.getRawData(), message.getRawData() + message.getRawDataSize());
            arrived.notify_all();
        };
        auto input = SequencerInput::open (name, keep, whyNot);
        ASSERT_NE (input, nullptr) << whyNot;

        snd_seq_t* opened = nullptr;
        ASSERT_GE (snd_seq_open (&opened, "default", SND_SEQ_OPEN_OUTPUT, 0), 0);
        // Owns the client from here on, so that it is closed on each way out, a failed ASSERT
        // included.
        const std::unique_ptr<snd_seq_t, int (*) (snd_seq_t*)> sender (opened, snd_seq_close);
        const int port = snd_seq_create_simple_port (sender.get(), "out", SND_SEQ_PORT_CAP_READ | SND_SEQ_PORT_CAP_SUBS_READ, SND_SEQ_PORT_TYPE_APPLICATION);
        snd_seq_addr_t address {};
        ASSERT_GE (port, 0);
        // Finds the input by its name, so the input has to be open before this.
        ASSERT_GE (snd_seq_parse_address (sender.get(), &address, name.toRawUTF8()), 0);
        ASSERT_GE (snd_seq_connect_to (sender.get(), port, address.client, address.port), 0);

        std::vector<juce::uint8> chunk (1000, 0x42);
        chunk.front() = 0xf0;
        std::vector<std::vector<int>> sent;

        for (int i = 0; i < 1000; ++i)
        {
            auto sysEx = sysExEvent (chunk.data(), (unsigned int) chunk.size());
            // The velocity runs from 1 to 127 and is never 0. Keys repeat after 128 notes and
            // velocities after 127, so no two of the 1000 notes are equal and a lost or swapped
            // one shows in the comparison.
            auto note = noteOnEvent (15, i % 128, 1 + i % 127);

            // The system exclusive goes ahead of its note, so by the time the note arrives the
            // port has had the other to deal with as well.
            for (auto* event : { &sysEx, &note })
            {
                snd_seq_ev_set_source (event, port);
                snd_seq_ev_set_subs (event);
                // Without a queue, and with the direct output below, each event leaves at once
                // instead of waiting in a buffer for a flush.
                snd_seq_ev_set_direct (event);
                ASSERT_GE (snd_seq_event_output_direct (sender.get(), event), 0);
            }

            chunk.front() = 0x42;
            sent.push_back ({ 0x9f, i % 128, 1 + i % 127 });

            // One at a time, so that the port's kernel pool never overflows and drops a note.
            std::unique_lock<std::mutex> lock (mutex);
            // The condition is tested before waiting, so a note that arrived earlier is not
            // missed. More messages than expected also end the wait; the comparison after the loop
            // is what catches them.
            ASSERT_TRUE (arrived.wait_for (lock, std::chrono::seconds (10), [&] { return received.size() >= sent.size(); })) << i;
        }

        // The vector is read below without the lock, so the input that feeds it has to be gone
        // first.
        input.reset();
        EXPECT_EQ (received, sent);
    }
}

} // namespace padloom
