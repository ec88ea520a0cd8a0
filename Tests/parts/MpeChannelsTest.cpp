#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/CaseName.h"
#include "support/ChannelSteps.h"
#include "parts/MpeChannels.h"

namespace padloom
{

// The member channels of an MPE zone, played as the note allocator plays it: a note asks for a
// channel, the note named to stop gives it back first, and the new note takes it; a note gives its
// channel back as it stops.
namespace
{
    using CaseNames::operator<<;

    constexpr int noPad = ChannelAllocator::noPad;

    using Step = ChannelStep;

    // Pads are numbered in the order their notes start: the first start is pad 0.
    Step startsInPlaceOf (int pad, int note, int channel)
    {
        return starts (note, channel, pad);
    }

    struct MpeCase
    {
        std::string name;
        int count;
        std::vector<Step> steps;
    };

    class MpeChannelsTest : public ::testing::TestWithParam<MpeCase>
    {
    };

    TEST_P (MpeChannelsTest, HandsOutTheMembersOfTheRule)
    {
        struct Sounding
        {
            int pad, note, channel;
        };

        MpeChannels channels;
        std::vector<Sounding> sounding; // oldest first
        int count = GetParam().count;
        int pad = 0;

        const auto stop = [&] (std::vector<Sounding>::iterator note) {
            channels.release (note->channel, note->note);
            sounding.erase (note);
        };

        for (size_t i = 0; i < GetParam().steps.size(); ++i)
        {
            const auto& step = GetParam().steps[i];
            SCOPED_TRACE ("step " + std::to_string (i));

            switch (step.kind)
            {
                case Step::start:
                {
                    const auto choice = channels.next (count, step.value);
                    EXPECT_EQ (choice.channel, step.channel);
                    EXPECT_EQ (choice.padToStop, step.padToStop);

                    if (choice.padToStop != noPad)
                    {
                        const auto named = std::find_if (sounding.begin(), sounding.end(), [&] (const Sounding& s) { return s.pad == choice.padToStop; });
                        ASSERT_NE (named, sounding.end());
                        EXPECT_EQ (named->channel, choice.channel);
                        stop (named);
                    }

                    channels.take (choice.channel, pad, step.value);
                    sounding.push_back ({ pad++, step.value, choice.channel });
                    break;
                }

                case Step::stop:
                {
                    const auto oldest = std::find_if (sounding.begin(), sounding.end(), [&] (const Sounding& s) { return s.channel == step.value; });
                    ASSERT_NE (oldest, sounding.end());
                    stop (oldest);
                    break;
                }

                case Step::stopAll:
                    channels.releaseAll();
                    sounding.clear();
                    break;

                case Step::setCount: count = step.value; break;
            }
        }
    }

    INSTANTIATE_TEST_SUITE_P (
        Table, MpeChannelsTest,
        ::testing::Values (
            MpeCase { "UnusedMembersFromTheLowest", 3, { starts (60, 2), starts (62, 3), starts (64, 4) } },
            MpeCase { "TheMemberReleasedLongestAgo",
                      3,
                      { starts (60, 2), starts (62, 3), starts (64, 4), stops (3), stops (2), starts (65, 3), starts (66, 2) } },
            MpeCase { "AMemberThatLastPlayedTheSameNoteIsPreferred",
                      3,
                      { starts (60, 2), starts (62, 3), starts (64, 4), stops (2), stops (3), starts (62, 3) } },
            MpeCase { "FewerSoundingNotesComeBeforeTheSameNote", 2, { starts (60, 2), starts (62, 3), stops (2), starts (61, 2), starts (60, 3) } },
            MpeCase { "MoreNotesThanMembersShareTheFewest",
                      2,
                      { starts (60, 2), starts (62, 3), starts (64, 2), starts (65, 3), stops (2), starts (67, 2), starts (65, 2) } },
            MpeCase { "ALoweredCountKeepsTheMembersAboveIt",
                      4,
                      { starts (60, 2), starts (61, 3), starts (62, 4), starts (63, 5), countBecomes (2), stops (5), starts (64, 2) } },
            MpeCase { "EveryNoteStoppingFreesEveryMemberInTheirOrder",
                      2,
                      { starts (60, 2), starts (61, 3), everyNoteStops(), starts (62, 2), starts (63, 3) } },
            MpeCase { "ACountBelowOneIsOneMember", 0, { starts (60, 2), starts (61, 2) } },
            MpeCase { "ACountAboveFifteenIsFifteenMembers",
                      99,
                      { starts (40, 2), starts (41, 3), starts (42, 4), starts (43, 5), starts (44, 6), starts (45, 7), starts (46, 8), starts (47, 9),
                        starts (48, 10), starts (49, 11), starts (50, 12), starts (51, 13), starts (52, 14), starts (53, 15), starts (54, 16),
                        starts (55, 2) } },
            // A member never sounds one key twice: the same last key only draws a note to a member
            // that no longer sounds it, and a member without the key wins over any load.
            MpeCase { "AMemberSoundingTheKeyIsPassedOverForOneThatDoesNot", 2, { starts (60, 2), starts (62, 3), starts (60, 3) } },
            MpeCase { "AMemberOfAHigherLoadRatherThanOneSoundingTheKey", 2, { starts (60, 2), starts (62, 3), starts (64, 2), starts (62, 2) } },
            MpeCase { "TwoPadsOfOneNoteOnTwoMembers", 2, { starts (60, 2), starts (60, 3), stops (2), starts (60, 2) } },
            MpeCase { "TheKeyIsTheNoteNumberAsItGoesOut", 2, { starts (60, 2), starts (62, 3), starts (60 + 128, 3) } },
            // Every member sounds the key: the member with the fewest notes, the oldest note of the key
            // on a tie, gives its note of that key up to the new one.
            MpeCase { "WhenEveryMemberSoundsTheKeyTheOldestOfTheFewestGivesWay",
                      2,
                      { starts (60, 2), starts (60, 3), startsInPlaceOf (0, 60, 2), startsInPlaceOf (1, 60, 3), startsInPlaceOf (2, 60, 2) } },
            MpeCase { "FewerNotesComeBeforeTheOlderNoteOfTheKey", 2, { starts (60, 2), starts (60, 3), starts (62, 2), startsInPlaceOf (1, 60, 3) } },
            MpeCase { "OneMemberGivesUpItsNoteOfTheKey", 1, { starts (60, 2), starts (62, 2), startsInPlaceOf (0, 60, 2) } },
            MpeCase { "AMemberAboveALoweredCountIsNotAskedToGiveWay",
                      3,
                      { starts (60, 2), starts (60, 3), starts (62, 4), countBecomes (2), startsInPlaceOf (0, 60, 2) } }),
        CaseName());

    // A member counts its notes: it is free again only when the last of them stops, and a stop
    // of a note it does not sound changes nothing.
    TEST (MpeChannels, AMemberIsFreeWhenItsLastNoteStops)
    {
        MpeChannels channels;
        channels.take (2, 0, 60);
        channels.take (2, 1, 62);
        channels.take (3, 2, 64);

        channels.release (2, 60);
        EXPECT_EQ (channels.soundingOn (2), 1);
        EXPECT_EQ (channels.next (2, 70).channel, 2); // a tie, the lowest first

        channels.release (2, 64);
        EXPECT_EQ (channels.soundingOn (2), 1);

        channels.release (2, 62);
        channels.release (2, 62);
        EXPECT_EQ (channels.soundingOn (2), 0);
        EXPECT_EQ (channels.soundingOn (3), 1);
        EXPECT_EQ (channels.next (2, 70).channel, 2);
    }
}

} // namespace padloom
