/*
 * Plays scripted sequences of starts, stops and count changes against RotatingChannels and checks,
 * at each start, which channel it offers and which pad has to give one up. next() only proposes;
 * the channel changes hands through release() and take(), so the loop must make those calls itself
 * for later steps to see the right state. The rows cover free channels, full rotation and counts
 * outside 1 to 16.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/CaseName.h"
#include "support/ChannelSteps.h"
#include "parts/RotatingChannels.h"

namespace padloom
{

// The rotation played as the note allocator plays it: a note asks for a channel, the note named
// to stop gives its channel back first, and the new note takes it.
namespace
{
    using CaseNames::operator<<;

    constexpr int noPad = ChannelAllocator::noPad;

    using Step = ChannelStep;

    struct RotationCase
    {
        std::string name;
        int count;
        std::vector<Step> steps;
    };

    class RotatingChannelsTest : public ::testing::TestWithParam<RotationCase>
    {
    };

    TEST_P (RotatingChannelsTest, HandsOutTheChannelsOfTheRule)
    {
        RotatingChannels channels;
        // A copy, because a step may change it midway. The channels learn of a new count only at
        // the next call of next().
        int count = GetParam().count;

        for (size_t i = 0; i < GetParam().steps.size(); ++i)
        {
            const auto& step = GetParam().steps[i];
            SCOPED_TRACE ("step " + std::to_string (i));

            switch (step.kind)
            {
                case Step::start:
                {
                    const auto choice = channels.next (count, 60);
                    EXPECT_EQ (choice.channel, step.channel);
                    EXPECT_EQ (choice.padToStop, step.padToStop);

                    // A pad is named only when no channel within the count is free. Its hold ends
                    // before the new pad's begins, in the order the note off and note on would
                    // have.
                    if (choice.padToStop != noPad)
                        channels.release (choice.channel, 60);

                    channels.take (choice.channel, step.value, 60);
                    break;
                }

                case Step::stop: channels.release (step.value, 60); break;
                case Step::stopAll: channels.releaseAll(); break;
                case Step::setCount: count = step.value; break;
            }
        }
    }

    // starts() gives the pad, the channel and, if one must stop, its pad. In the lowered-count row
    // pads 1 to 4 hold channels 2 to 5 when the count drops to 3. Channel 1 is still free and goes
    // to pad 5; then 1 to 3 are all held, so pad 6 takes channel 2 from pad 1.
    INSTANTIATE_TEST_SUITE_P (
        Table, RotatingChannelsTest,
        ::testing::Values (
            RotationCase { "StartsAfterChannel1AndGoesRound", 3, { starts (10, 2), starts (11, 3), starts (12, 1) } },
            RotationCase { "TheFirstFreeAfterTheLastHandedOut", 3, { starts (10, 2), starts (11, 3), starts (12, 1), stops (3), starts (13, 3) } },
            RotationCase { "EveryChannelHeldTakesTheNextFromItsPad", 2, { starts (10, 2), starts (11, 1), starts (12, 2, 10), starts (13, 1, 11) } },
            RotationCase { "AFreedChannelIsNotTakenFrom", 2, { starts (10, 2), starts (11, 1), stops (2), starts (12, 2) } },
            RotationCase { "ALoweredCountKeepsTheChannelsAboveIt",
                           8,
                           { starts (1, 2), starts (2, 3), starts (3, 4), starts (4, 5), countBecomes (3), starts (5, 1), starts (6, 2, 1) } },
            RotationCase { "EveryNoteStoppingFreesEveryChannel", 2, { starts (10, 2), starts (11, 1), everyNoteStops(), starts (12, 2), starts (13, 1) } },
            RotationCase { "ACountBelowOneIsOne", 0, { starts (10, 1), starts (11, 1, 10) } },
            RotationCase { "ACountAboveSixteenIsSixteen",
                           99,
                           { starts (0, 2), starts (1, 3), starts (2, 4), starts (3, 5), starts (4, 6), starts (5, 7), starts (6, 8), starts (7, 9),
                             starts (8, 10), starts (9, 11), starts (10, 12), starts (11, 13), starts (12, 14), starts (13, 15), starts (14, 16),
                             starts (15, 1), starts (16, 2, 0) } }),
        CaseName());
}

} // namespace padloom
