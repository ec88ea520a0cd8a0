#include <vector>

#include <alsa/asoundlib.h>
#include <gtest/gtest.h>

#include "ports/ControlInput.h"
#include "support/HidDouble.h"
#include "support/SequencerEvents.h"

namespace padloom
{

// The control input through its stand-in entry, as the port's thread delivers: program changes
// pick slots on the control channel only, notes light the pads from MIDI in, and a flood neither
// blocks the sender nor reaches anything but the queue's capacity.
namespace
{
    class ControlInputTest : public ::testing::Test
    {
    protected:
        ControlInputTest()
        {
            input.onSlotChosen = [this] (int slot) { chosen.push_back (slot); };
        }

        void dispatch()
        {
            for (int i = 0; i < 5; ++i)
                juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
        }

        juce::ScopedJuceInitialiser_GUI gui;
        Settings settings;
        MidiIO midi;
        MidiMonitor monitor { midi };
        ControlInput input { settings, monitor };
        std::vector<int> chosen;
    };

    TEST_F (ControlInputTest, ProgramChangesOnTheControlChannelPickSlotsAcrossBanks)
    {
        input.receive (juce::MidiMessage::programChange (16, 0));
        dispatch();
        input.receive (juce::MidiMessage::programChange (15, 4)); // another channel
        input.receive (juce::MidiMessage::controllerEvent (16, 0, 1));
        input.receive (juce::MidiMessage::controllerEvent (16, 32, 2));
        input.receive (juce::MidiMessage::programChange (16, 127));
        dispatch();

        EXPECT_EQ (chosen, std::vector<int> ({ 1, (1 * 128 + 2) * 128 + 127 + 1 }));

        settings.controlChannel = 3;
        chosen.clear();
        input.receive (juce::MidiMessage::programChange (16, 5));
        input.receive (juce::MidiMessage::programChange (3, 5));
        dispatch();
        EXPECT_EQ (chosen, std::vector<int> ({ (1 * 128 + 2) * 128 + 5 + 1 }));
    }

    // Velocity 1..63 yellow, 64..127 red, note off or velocity 0 dark, controller 123 all dark;
    // a layout lit from MIDI in follows at once.
    TEST_F (ControlInputTest, NotesLightThePadsThatPlayThemFromMidiIn)
    {
        auto& iso = settings.isoLayout;
        iso.isoNote.set (0, 60);
        iso.isoNote.set (1, 62);
        iso.isoNote.set (2, 60);
        iso.setSettingMode (LedSettingMode::fromMidiIn);

        input.receive (juce::MidiMessage::noteOn (16, 60, (juce::uint8) 100));
        input.receive (juce::MidiMessage::noteOn (16, 62, (juce::uint8) 10));
        input.receive (juce::MidiMessage::noteOn (1, 64, (juce::uint8) 100)); // another channel
        dispatch();

        EXPECT_EQ (std::vector<int> ({ iso.resolvedLeds[0], iso.resolvedLeds[1], iso.resolvedLeds[2] }), std::vector<int> ({ 2, 1, 2 }));
        EXPECT_EQ (settings.midiInColours[64], 0);

        input.receive (juce::MidiMessage::noteOn (16, 62, (juce::uint8) 0));
        dispatch();
        EXPECT_EQ (iso.resolvedLeds[1], 0);

        input.receive (juce::MidiMessage::noteOff (16, 60));
        input.receive (juce::MidiMessage::noteOn (16, 62, (juce::uint8) 64));
        dispatch();
        EXPECT_EQ (std::vector<int> ({ iso.resolvedLeds[0], iso.resolvedLeds[1] }), std::vector<int> ({ 0, 2 }));

        input.receive (juce::MidiMessage::controllerEvent (16, 123, 0));
        dispatch();
        EXPECT_EQ (iso.resolvedLeds[1], 0);
    }

    // Bytes beyond 127 where a note, a velocity, a controller, its value or a program belongs, and
    // messages too long, are dropped where they enter: no pad light, no slot, no bank, no monitor
    // line. A note on whose key is F7 is what a MIDI file's escaped "9F F7 40" became. (A message
    // cut short cannot be made: JUCE asserts that a message's length is its status byte's.)
    TEST_F (ControlInputTest, BytesOutOfRangeChangeNothing)
    {
        struct Case
        {
            const char* what;
            std::vector<juce::uint8> bytes;
        };
        const Case cases[] = {
            { "note on, key F7", { 0x9f, 0xf7, 0x40 } },
            { "note off, key F7", { 0x8f, 0xf7, 0x00 } },
            { "note on, key 128", { 0x9f, 0x80, 0x40 } },
            { "note on, velocity 128", { 0x9f, 0x3c, 0x80 } },
            { "all notes off, value 128", { 0xbf, 0x7b, 0x80 } },
            { "controller 251 (123 + 128)", { 0xbf, 0xfb, 0x00 } },
            { "bank select, value 255", { 0xbf, 0x00, 0xff } },
            { "bank select low, value 128", { 0xbf, 0x20, 0x80 } },
            { "program 128", { 0xcf, 0x80 } },
            { "program 255", { 0xcf, 0xff } },
            { "note on with a byte too many", { 0x9f, 0x3c, 0x40, 0x00 } },
            { "system exclusive", { 0xf0, 0x9f, 0x3c, 0x40, 0xf7 } },
        };

        monitor.setWatching (true);
        settings.isoLayout.setSettingMode (LedSettingMode::fromMidiIn);

        for (const auto& c : cases)
        {
            for (int note = 0; note < settings.midiInColours.size; ++note)
                settings.midiInColours.set (note, 1 + note % 2);

            chosen.clear();
            std::vector<MidiMonitor::Entry> shown;
            monitor.take (shown);
            shown.clear();

            input.receive (juce::MidiMessage (c.bytes.data(), (int) c.bytes.size()));
            dispatch();

            for (int note = 0; note < settings.midiInColours.size; ++note)
                ASSERT_EQ (settings.midiInColours[note], 1 + note % 2) << c.what << ", note " << note;

            EXPECT_TRUE (chosen.empty()) << c.what;
            monitor.take (shown);
            EXPECT_TRUE (shown.empty()) << c.what;

            // The bank is still 0.
            input.receive (juce::MidiMessage::programChange (16, 5));
            dispatch();
            EXPECT_EQ (chosen, std::vector<int> ({ 6 })) << c.what;
        }
    }

    // The same as it reaches Padloom through the port: the MIDI file's escaped bytes come as a
    // system exclusive event, or a sender's note event carries key 247; neither becomes a message.
    TEST_F (ControlInputTest, TheEscapedNoteFromAMidiFileChangesNothing)
    {
        juce::uint8 escaped[] = { 0x9f, 0xf7, 0x40 };
        const auto sysEx = sysExEvent (escaped, sizeof (escaped));
        const auto note = noteOnEvent (15, 247, 0x40);

        settings.midiInColours.fill (1);

        for (const auto* event : { &sysEx, &note })
            if (const auto message = SequencerInput::channelMessageOf (*event))
                input.receive (*message);

        dispatch();

        for (int n = 0; n < settings.midiInColours.size; ++n)
            ASSERT_EQ (settings.midiInColours[n], 1) << n;
    }

    // A burst of program changes loads one preset, the last, with every note stopped once; the
    // bank selects before each program change still count for it, and those after the last one
    // count for the next burst.
    TEST_F (ControlInputTest, ABurstOfProgramChangesPicksOnlyTheLastSlot)
    {
        for (int i = 0; i < 999; ++i)
        {
            if (i % 100 == 0)
                input.receive (juce::MidiMessage::controllerEvent (16, 0, i / 100));

            input.receive (juce::MidiMessage::programChange (16, i % 128));
        }

        input.receive (juce::MidiMessage::controllerEvent (16, 0, 3));
        input.receive (juce::MidiMessage::controllerEvent (16, 32, 4));
        input.receive (juce::MidiMessage::programChange (16, 7));
        input.receive (juce::MidiMessage::controllerEvent (16, 0, 0));
        input.applyReceived();

        EXPECT_EQ (chosen, std::vector<int> ({ (3 * 128 + 4) * 128 + 7 + 1 }));

        chosen.clear();
        input.receive (juce::MidiMessage::programChange (16, 1));
        dispatch();
        EXPECT_EQ (chosen, std::vector<int> ({ 4 * 128 + 1 + 1 }));
    }

    // A sender that floods the input is never held up; what did not fit is dropped, and what
    // came through is applied in order.
    TEST_F (ControlInputTest, AFloodIsTakenWithoutWaiting)
    {
        for (int i = 0; i < 20000; ++i)
            input.receive (juce::MidiMessage::noteOn (16, i % 128, (juce::uint8) (1 + i % 127)));

        input.receive (juce::MidiMessage::programChange (16, 9));
        dispatch();

        EXPECT_TRUE (chosen.empty() || chosen == std::vector<int> ({ 10 }));
        input.receive (juce::MidiMessage::programChange (16, 9));
        dispatch();
        EXPECT_EQ (chosen.back(), 10);
    }
}

} // namespace padloom
