/*
 * Checks that MantaMulti passes each event of its device on to every attachment, and how attaching
 * and detaching change who hears it. The fixture offers the multi as the device under test, and
 * both recording clients write into one shared log, so the order of the log is the order of
 * delivery.
 */
#include "CoreTestSupport.h"

#include "device/MantaMulti.h"

#include <gmock/gmock.h>

#include <algorithm>

namespace padloom
{

using HidDouble::MantaReport;
using ::testing::ElementsAre;

namespace
{
    class MantaMultiTest : public ConnectedTest
    {
    protected:
        MantaUSB& device() override { return multi; }

        RecordingClient a { log, "A" };
        RecordingClient b { log, "B" };
        MantaMulti multi;
    };

    TEST_F (MantaMultiTest, ForwardsEveryEventToClientsInAttachOrder)
    {
        multi.attachClient (&a);
        multi.attachClient (&b);

        EXPECT_THAT (
            receive (MantaReport().pad (0, 49).button (0, 72).slider (1, 7)),
            ElementsAre ("A Frame", "B Frame", "A Pad 0 0 0 210", "B Pad 0 0 0 210", "A Button 0 210", "B Button 0 210", "A Slider 1 7", "B Slider 1 7"));

        // The same report again changes no reading, so only velocity events follow the frame; the
        // slider, still at 7, stays silent.
        EXPECT_THAT (receive (MantaReport().pad (0, 49).button (0, 72).slider (1, 7)),
                     ElementsAre ("A Frame", "B Frame", "A PadVelocity 0 0 0 92", "B PadVelocity 0 0 0 92", "A ButtonVelocity 0 92", "B ButtonVelocity 0 92"));
    }

    TEST_F (MantaMultiTest, EachAttachmentReceivesTheEvents)
    {
        struct Step
        {
            void (MantaMulti::*change) (MantaListener*);
            MantaListener* client;
            int referenceCount;
            long padEventsOfA;
        };

        // A null client or one that is not attached leaves the count alone. Attaching A twice
        // makes each pad event reach it twice, until one detach takes one attachment away.
        const Step steps[] = {
            { &MantaMulti::attachClient, &a, 1, 1 }, { &MantaMulti::attachClient, nullptr, 1, 1 }, { &MantaMulti::attachClient, &a, 2, 2 },
            { &MantaMulti::detachClient, &b, 2, 2 }, { &MantaMulti::detachClient, &a, 1, 1 },      { &MantaMulti::detachClient, &a, 0, 0 },
            { &MantaMulti::detachClient, &a, 0, 0 },
        };

        int reading = 0;
        for (const Step& step : steps)
        {
            (multi.*step.change) (step.client);
            // The reading rises with every step, since an unchanged pad would send no Pad event to
            // count.
            const EventLog events = receive (MantaReport().pad (5, reading++));

            EXPECT_EQ (multi.getReferenceCount(), step.referenceCount);
            // The space after Pad keeps PadVelocity events out of the count.
            EXPECT_EQ (std::count_if (events.begin(), events.end(), [] (const std::string& e) { return e.rfind ("A Pad ", 0) == 0; }), step.padEventsOfA);
        }
    }

    TEST (MantaMulti, ConstructorAttachesAGivenClient)
    {
        EventLog log;
        RecordingClient client { log };

        EXPECT_EQ (MantaMulti (&client).getReferenceCount(), 1);
        EXPECT_EQ (MantaMulti (nullptr).getReferenceCount(), 0);
    }
}

} // namespace padloom
