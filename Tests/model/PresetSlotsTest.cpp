#include <gtest/gtest.h>

#include "model/PresetFile.h"
#include "model/PresetSlots.h"
#include "support/Fifo.h"

namespace padloom
{

namespace
{
    class PresetSlotsTest : public ::testing::Test
    {
    protected:
        PresetSlotsTest() { folder.createDirectory(); }
        ~PresetSlotsTest() override { folder.deleteRecursively(); }

        void make (std::initializer_list<const char*> names)
        {
            for (const auto* name : names)
                ASSERT_TRUE (folder.getChildFile (name).replaceWithText ("<dataTree/>"));
        }

        juce::String nameOf (const PresetSlots& slots, int slot) const { return slots.fileOf (slot).getFileName(); }

        const juce::File folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("padloom-slots-" + juce::Uuid().toString());
    };

    // Numbers pin their slot; the rest fill the free slots from 1 in name order; other files and
    // a second claim to a slot do not take it.
    TEST_F (PresetSlotsTest, NumbersPinTheirSlotAndTheRestFillTheGaps)
    {
        make ({ "bass.manta", "2 lead.manta", "02 again.manta", "130 far.manta", "strings.manta", "notes.txt", "organ.manta" });

        const auto slots = PresetSlots::scan (folder);

        EXPECT_EQ (nameOf (slots, 1), "2 lead.manta"); // "02 again" sorts first and keeps slot 2
        EXPECT_EQ (nameOf (slots, 2), "02 again.manta");
        EXPECT_EQ (nameOf (slots, 3), "bass.manta");
        EXPECT_EQ (nameOf (slots, 4), "organ.manta");
        EXPECT_EQ (nameOf (slots, 5), "strings.manta");
        EXPECT_EQ (nameOf (slots, 130), "130 far.manta");
        EXPECT_EQ (slots.fileOf (6), juce::File());
        EXPECT_EQ (slots.all().size(), 6u);
    }

    // A FIFO named like a preset is found as the file it claims to be, without being opened;
    // choosing it is refused by name, and comes back at once.
    TEST_F (PresetSlotsTest, AFifoNamedLikeAPresetHoldsItsSlotAndIsRefusedWhenChosen)
    {
        make ({ "1 piano.manta" });
        const Fifo fifo (folder.getChildFile ("2 stray.manta"));
        ASSERT_TRUE (fifo.wasMade());

        PresetSlots slots;
        ASSERT_TRUE (fifo.readReturns ([&] { slots = PresetSlots::scan (folder); }));
        EXPECT_EQ (nameOf (slots, 1), "1 piano.manta");
        ASSERT_EQ (nameOf (slots, 2), "2 stray.manta");

        PresetLoadResult result;
        ASSERT_TRUE (fifo.readReturns ([&] { PresetFile::readRoot (slots.fileOf (2), result); }));
        EXPECT_EQ (result.outcome, PresetLoadResult::Outcome::refused);
        EXPECT_EQ (result.describe(), "2 stray.manta: not a Padloom preset: a FIFO, not a regular file; nothing was loaded");
    }

    TEST_F (PresetSlotsTest, AMissingFolderHasNoSlotsAndBanksCountIn128s)
    {
        EXPECT_TRUE (PresetSlots::scan (folder.getChildFile ("missing")).isEmpty());
        EXPECT_EQ (PresetSlots::slotOf (0, 0), 1);
        EXPECT_EQ (PresetSlots::slotOf (0, 127), 128);
        EXPECT_EQ (PresetSlots::slotOf (1, 1), 130);
    }
}

} // namespace padloom
