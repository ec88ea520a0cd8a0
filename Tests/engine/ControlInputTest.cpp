#include <vector>

#include <gtest/gtest.h>

#include "engine/ControlInput.h"
#include "support/HidDouble.h"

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
        input.receive (juce::MidiMessage::programChange (15, 4));                // another channel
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
        input.receive (juce::MidiMessage::noteOn (1, 64, (juce::uint8) 100));    // another channel
        dispatch();

        EXPECT_EQ (std::vector<int> ({ iso.resolvedLedArray[0], iso.resolvedLedArray[1], iso.resolvedLedArray[2] }), std::vector<int> ({ 2, 1, 2 }));
        EXPECT_EQ (settings.midiInColours[64], 0);

        input.receive (juce::MidiMessage::noteOn (16, 62, (juce::uint8) 0));
        dispatch();
        EXPECT_EQ (iso.resolvedLedArray[1], 0);

        input.receive (juce::MidiMessage::noteOff (16, 60));
        input.receive (juce::MidiMessage::noteOn (16, 62, (juce::uint8) 64));
        dispatch();
        EXPECT_EQ (std::vector<int> ({ iso.resolvedLedArray[0], iso.resolvedLedArray[1] }), std::vector<int> ({ 0, 2 }));

        input.receive (juce::MidiMessage::controllerEvent (16, 123, 0));
        dispatch();
        EXPECT_EQ (iso.resolvedLedArray[1], 0);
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
