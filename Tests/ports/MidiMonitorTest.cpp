/*
 * Checks what MidiMonitor keeps of the messages MidiIO sends and of those handed to received(),
 * and how it words them. Nothing is kept until watching is switched on, and a full store counts
 * what it turns away.
 */
#include <vector>

#include <gtest/gtest.h>

#include "ports/MidiMonitor.h"

namespace padloom
{

namespace
{
    class MidiMonitorTest : public ::testing::Test
    {
    protected:
        // Empties the monitor, so a second call returns just what came since. The text up to the
        // first double space is cut off, which leaves lines that start with the port's name. It
        // also sets dropped, which is therefore read after this call.
        std::vector<juce::String> lines()
        {
            std::vector<MidiMonitor::Entry> entries;
            dropped = monitor.take (entries);
            std::vector<juce::String> described;

            for (const auto& entry : entries)
                described.push_back (MidiMonitor::describe (entry).trim().fromFirstOccurrenceOf ("  ", false, false));

            return described;
        }

        juce::ScopedJuceInitialiser_GUI gui;
        MidiIO midi;
        MidiMonitor monitor { midi };
        std::uint64_t dropped = 0;
    };

    TEST_F (MidiMonitorTest, WhileWatchedEveryMessageIsDescribedInWordsAndBytes)
    {
        midi.sendNoteOn (1, 60, 100);
        monitor.received (juce::MidiMessage::programChange (16, 2));
        EXPECT_TRUE (lines().empty());

        monitor.setWatching (true);
        midi.sendNoteOn (1, 60, 100);
        midi.useExpOut = true;
        midi.sendContController (2, 74, 5);
        monitor.received (juce::MidiMessage::programChange (16, 2));
        // Eleven bytes without their frame; F0 and F7 make the 13 that are described, of which
        // twelve are shown before the dots.
        const juce::uint8 tuning[] = { 0x7f, 0x7f, 0x08, 0x02, 0x00, 0x01, 0x3c, 0x3c, 0x00, 0x00, 0x00 };
        midi.sendMainSysEx (tuning, (int) sizeof (tuning));

        EXPECT_EQ (lines(), std::vector<juce::String> ({
                                "MantaMainOut  Note on C3 Velocity 100 Channel 1  90 3C 64",
                                "MantaExpOut   Controller Sound Brightness: 5 Channel 2  B1 4A 05",
                                "MantaIn       Program change 3 Channel 16  CF 02",
                                "MantaMainOut  System exclusive, 13 bytes  F0 7F 7F 08 02 00 01 3C 3C 00 00 00 ...",
                            }));
        EXPECT_EQ (dropped, 0u);

        monitor.setWatching (false);
        midi.sendNoteOn (1, 60, 100);
        EXPECT_TRUE (lines().empty());
    }

    TEST_F (MidiMonitorTest, AReaderThatFallsBehindLosesTheRestCounted)
    {
        monitor.setWatching (true);

        for (int i = 0; i < (int) MidiMonitor::capacity + 100; ++i)
            midi.sendNoteOn (1, i % 128, 1);

        // Nothing was read during the sends, so the last 100 found no room.
        EXPECT_EQ (lines().size(), MidiMonitor::capacity);
        EXPECT_EQ (dropped, 100u);
    }
}

} // namespace padloom
