#include "PanelTestSupport.h"

namespace padloom
{

// The preset slots in the window: a folder chosen through the dialog, a slot picked from the box or
// by a program change on MantaIn, the control channel; and the MIDI monitor's window.
namespace
{
    class PanelSlotsTest : public PanelFixture
    {
    protected:
        PanelSlotsTest()
        {
            // The panel must exist first, since fakeFileAsker replaces a member of it.
            build (Bus::empty);
            asker = fakeFileAsker();
        }

        void writePreset (const char* name, int channel)
        {
            // A failed ASSERT_TRUE returns from this helper only; the calling test goes on.
            Settings saved;
            saved.channel = channel;
            ASSERT_TRUE (saved.writePresetFile (folder.getChildFile (name)));
        }

        const juce::File folder = scratchFolder ("padloom-panel-slots");
        FakeFileAsker* asker = nullptr;
    };

    TEST_F (PanelSlotsTest, TheFolderIsChosenAndItsSlotsPickedFromTheBoxOrByProgramChange)
    {
        // The channels differ, so the model's channel tells which file was loaded. The leading 7
        // puts one file in slot 7, while the file without a number lands in slot 1.
        writePreset ("7 bright.manta", 7);
        writePreset ("warm.manta", 3);
        auto& slots = panel->topBar.presetSlotControls;

        choose (slots.slotBox, PresetSlotControls::folderItemId);
        ASSERT_EQ (asker->question, FakeFileAsker::Question::folder);
        EXPECT_FALSE (panel->isEnabled());
        asker->answer (folder);
        EXPECT_TRUE (panel->isEnabled());

        ASSERT_EQ (slots.slotBox.getNumItems(), 3);
        EXPECT_EQ (slots.slotBox.getItemText (1), "prg 1: warm");
        EXPECT_EQ (slots.slotBox.getItemText (2), "prg 7: 7 bright");

        // The item id is one more than the slot: id 2 picks slot 1.
        choose (slots.slotBox, 1 + 1);
        EXPECT_EQ (model().channel.load(), 3);
        EXPECT_EQ (panel->topBar.channelBox.getSelectedId(), 3);
        EXPECT_EQ (panel->statusLabel.getText(), "Preset slot 1: warm.manta");

        choose (slots.controlChannelBox, 2);
        EXPECT_EQ (model().controlChannel.load(), 2);
        // Program numbers count from 0 in the message, so 6 asks for slot 7.
        instrument->controlInput.receive (juce::MidiMessage::programChange (2, 6));
        ASSERT_TRUE (pumpUntil ([&] { return model().channel.load() == 7; }));
        EXPECT_EQ (panel->topBar.channelBox.getSelectedId(), 7);
        EXPECT_EQ (slots.slotBox.getText(), "prg 7: 7 bright");
        EXPECT_EQ (panel->statusLabel.getText(), "Preset slot 7: 7 bright.manta");

        instrument->controlInput.receive (juce::MidiMessage::programChange (2, 99));
        // The channel is expected to stay as it is, so only the status text can show that the
        // message has been handled.
        ASSERT_TRUE (pumpUntil ([&] { return panel->statusLabel.getText() == "No preset in slot 100; nothing changed"; }));
        EXPECT_EQ (model().channel.load(), 7);
    }

    // The monitor watches only while its window is open and not paused.
    TEST_F (PanelSlotsTest, TheMonitorWindowShowsWhatGoesOutWhileOpen)
    {
        if (const auto why = whyNoWindowCanOpen(); why.isNotEmpty())
            GTEST_SKIP() << why;

        click (panel->topBar.presetSlotControls.monitorButton);
        ASSERT_NE (panel->monitorWindow, nullptr);
        auto& view = panel->monitorWindow->view;
        EXPECT_TRUE (instrument->monitor.isWatching());

        instrument->midiIO.sendNoteOn (1, 60, 100);
        view.takeMessages();
        ASSERT_EQ (view.shownLines().size(), 1u);
        // The start of the line is left unchecked. The bytes are note on for channel 1 (90), note
        // 60 (3C) and velocity 100 (64).
        EXPECT_TRUE (view.shownLines().front().endsWith ("Note on C3 Velocity 100 Channel 1  90 3C 64"));
        EXPECT_TRUE (view.text.getText().contains ("90 3C 64"));

        view.pauseButton.setToggleState (true, juce::sendNotificationSync);
        EXPECT_FALSE (instrument->monitor.isWatching());
        view.pauseButton.setToggleState (false, juce::sendNotificationSync);
        // The click is posted as a message, so the lines can go only once the loop runs.
        view.clearButton.triggerClick();
        pumpUntil ([&] { return view.shownLines().empty(); });
        EXPECT_TRUE (view.shownLines().empty());

        panel->monitorWindow->closeButtonPressed();
        EXPECT_FALSE (instrument->monitor.isWatching());
    }
}

} // namespace padloom
