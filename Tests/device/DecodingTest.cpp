/*
 * Checks how a Manta turns raw 64-byte input reports into pad, button, slider, velocity and frame
 * events. Most tests pass built reports to receive, which queues one for controller 0, runs a
 * single service pass and returns the events of that pass alone. The Manta keeps its last readings
 * between calls, so the order of the reports matters: an event means a change from the report
 * before, and a touch gets its velocity one report after it began. The scaling and velocity
 * formulas are also called directly, without a connected device.
 */
#include "CoreTestSupport.h"
#include "support/CaseName.h"

#include <gmock/gmock.h>

#include <stdexcept>
#include <utility>

namespace padloom
{

using HidDouble::MantaReport;
using ::testing::ElementsAre;

namespace
{
    using CaseNames::operator<<;

    // SetUp connects manta through device() once the fixture is fully built, so each test begins
    // with a connected controller and no earlier readings.
    class DecodingTest : public ConnectedTest
    {
    protected:
        MantaUSB& device() override { return manta; }

        // Holds a reference to the base fixture's log, which is built before manta and destroyed
        // after it.
        RecordingManta manta { log };
    };

    TEST_F (DecodingTest, UntouchedFirstReportAndRepeatedReportRaiseOnlyFrameEvent)
    {
        // An untouched report decodes to 0 for pads and buttons and 65535 for sliders. A new Manta
        // already holds those values, so even the first report shows no change.
        EXPECT_THAT (receive (MantaReport()), ElementsAre ("Frame"));
        EXPECT_THAT (receive (MantaReport()), ElementsAre ("Frame"));
    }

    TEST_F (DecodingTest, EventsFollowSensorOrderAfterTheFrameEvent)
    {
        // Readings are offset by 128 and then scaled: -88 is raw 40 and becomes 44, while 0 is raw
        // 128 and becomes 158 on button 1. All three touches are new, so no velocity is due yet.
        EXPECT_THAT (receive (MantaReport().pad (3, -88).pad (47, -8).button (1, 0)), ElementsAre ("Frame", "Pad 0 3 3 44", "Pad 5 7 47 118", "Button 1 158"));

        // Pad 0 is a new touch and raises only its value. Pad 3 and button 1 are in their second
        // report, so velocity comes before the value. Pad 47 is absent and reads 0: it still gets
        // the velocity of its touch, 60 from 118 and 0, then velocity 0 for the release, then its
        // value.
        EXPECT_THAT (receive (MantaReport().pad (0, 0).pad (3, 32).button (1, 20).slider (0, 100).slider (1, 4000)),
                     ElementsAre ("Frame", "Pad 0 0 0 152", "PadVelocity 0 3 3 74", "Pad 0 3 3 178", "PadVelocity 5 7 47 60", "PadVelocity 5 7 47 0",
                                  "Pad 5 7 47 0", "ButtonVelocity 1 95", "Button 1 183", "Slider 0 100", "Slider 1 4000"));
    }

    TEST_F (DecodingTest, FrameEventCarriesTheDecodedReport)
    {
        // Frame index 1 is pad 0 and index 52 is button 3. Pad 0 has raw 177, which scales to 210;
        // button 3 has raw 255, which scales to 289 and is stored as 255. The slider bytes 53 to
        // 56 are only shifted by 128, modulo 256, so 0xFF becomes 0x7F.
        receive (MantaReport().pad (0, 49).button (3, 127).byte (53, 0x80).byte (54, 0x00).byte (55, 0x7F).byte (56, 0xFF));

        ASSERT_EQ (manta.lastFrame.size(), 64u);
        EXPECT_EQ (manta.lastFrame[1], 210);
        EXPECT_EQ (manta.lastFrame[2], 0);
        EXPECT_EQ (manta.lastFrame[52], 255);
        EXPECT_THAT (std::vector<uint8_t> (manta.lastFrame.begin() + 53, manta.lastFrame.begin() + 57), ElementsAre (0x00, 0x80, 0xFF, 0x7F));
    }

    // A client whose first pad event throws, as a handler meeting a bad setting does.
    class ThrowingOnceManta : public RecordingManta
    {
    public:
        using RecordingManta::RecordingManta;

        void padEvent (int row, int column, int id, int value) override
        {
            RecordingManta::padEvent (row, column, id, value);

            // The exchange disarms before throwing, so the pad event of the next report gets
            // through.
            if (std::exchange (armed, false))
                throw std::runtime_error ("handler failed");
        }

    private:
        bool armed = true;
    };

    class ThrowingHandlerTest : public ConnectedTest
    {
    protected:
        MantaUSB& device() override { return manta; }

        ThrowingOnceManta manta { log };
    };

    // The touch's reading was delivered before the throw, so the release that follows is read
    // against it: a velocity from the touch, then the release, never a velocity from no readings.
    TEST_F (ThrowingHandlerTest, TheNextReportIsReadAgainstTheReadingsAlreadyDelivered)
    {
        // The exception must travel out of handleEvents and receive. The next receive clears the
        // log first, so the events of this report do not show up in the second expectation.
        EXPECT_THROW (receive (MantaReport().pad (3, -88)), std::runtime_error);

        EXPECT_THAT (receive (MantaReport()), ElementsAre ("Frame", "PadVelocity 0 3 3 8", "PadVelocity 0 3 3 0", "Pad 0 3 3 0"));
    }

    //==============================================================================================
    struct ScaleCase
    {
        int value;
        // Counts as the report bytes do: pad id plus 1, or button id plus 49.
        int index;
        int scaled;
    };

    TEST (ScaleSensorValue, ScalesByTheSensorMaximumRoundingHalfUp)
    {
        const ScaleCase cases[] = {
            { 177, 1, 210 }, // pad 0 at its maximum
            { 0, 1, 0 },
            { 1, 1, 1 },
            { 9, 10, 10 },
            { 10, 49, 11 },  // 10.5 rounds up
            { 255, 1, 303 }, // not limited here: decoding limits the stored byte
            { 255, 52, 289 },
            // Single precision decides these: in double they round the other way.
            { 210, 12, 220 },
            { 230, 49, 242 },
        };

        Manta manta;
        for (const ScaleCase& c : cases)
            EXPECT_EQ (manta.scaleSensorValue (c.value, c.index), c.scaled) << c.value << " at sensor " << c.index;
    }

    TEST (ScaleSensorValue, UsesMaximaSetByCommand)
    {
        Manta manta;
        int maxima[53];
        // With every maximum equal, the results do not depend on which entry belongs to which
        // sensor: 100 of 100 gives the full 210, and 50 of 100 gives 105.
        std::fill (std::begin (maxima), std::end (maxima), 100);
        manta.setMaxSensorValues (maxima);

        EXPECT_EQ (manta.scaleSensorValue (100, 1), 210);
        EXPECT_EQ (manta.scaleSensorValue (50, 52), 105);
    }

    // Readings are signed bytes; a scaled value beyond a byte must read as the hardest press.
    TEST_F (DecodingTest, ScaledValuesAreLimitedTo255)
    {
        struct Case
        {
            int sensorIndex;
            int reading;
            int stored;
        };

        const Case cases[] = {
            { 1, -128, 0 },   { 1, -127, 1 }, { 1, 49, 210 }, { 1, 87, 255 }, // 255.08
            { 1, 88, 255 },                                                   // 256.27 would wrap to 0
            { 1, 127, 255 },                                                  // 302.54 would wrap to 47
            { 52, 127, 255 },
        };

        // The event carries the limited value too, not just the stored frame byte.
        EXPECT_THAT (receive (MantaReport().pad (0, 127)), ElementsAre ("Frame", "Pad 0 0 0 255"));

        for (const Case& c : cases)
        {
            MantaReport report;
            // Writes the signed reading as its byte, so -127 goes out as 0x81 and decodes to raw
            // 1. Touches carry on from case to case, which is harmless because only the frame is
            // checked, not the events.
            report.byte (c.sensorIndex, (unsigned char) (c.reading & 0xFF));
            receive (report);
            EXPECT_EQ (manta.lastFrame[(size_t) c.sensorIndex], c.stored) << "reading " << c.reading << " at sensor " << c.sensorIndex;
        }
    }

    //==============================================================================================
    TEST (CalculateVelocity, MatchesMeasuredTouches)
    {
        struct Case
        {
            int first;
            int second;
            int velocity;
        };

        const Case cases[] = {
            { 10, 50, 26 },
            { 100, 150, 81 },
            { 1, 0, 1 },
            // No touch at all: the lowest velocity, where the recipe would divide zero by zero.
            { 0, 0, 1 },
            { 50, 0, 11 },
            { 200, 100, 127 },
            // These differ by one when the recipe is computed in double precision throughout.
            { 116, 36, 80 },
            { 172, 192, 98 },
        };

        for (const Case& c : cases)
            EXPECT_EQ (Manta::calculateVelocity (c.first, c.second), c.velocity) << c.first << ", " << c.second;
    }

    //==============================================================================================
    struct TouchCase
    {
        const char* name;
        bool button;
        int id;
        // Must be as long as events, since the test indexes both by report number.
        std::vector<int> readings;    // one report each
        std::vector<EventLog> events; // per report, after its frameEvent
    };

    // Pad 9 is row 1, column 1, with eight pads to a row. In HeldPadTouch, -119 scales to 10 and
    // -82 to 50, so the second report raises the velocity of 10 and 50, which is 26. The third
    // changes nothing, and the release sends only velocity 0 because the touch already had its
    // velocity. In VelocityWithoutValueChange the velocity is still due although the value stays
    // at 50, so it arrives without a pad event.
    const TouchCase touchCases[] = {
        { "PadTouchLastingOneReport", false, 9, { -82, -128 }, { { "Pad 1 1 9 50" }, { "PadVelocity 1 1 9 11", "PadVelocity 1 1 9 0", "Pad 1 1 9 0" } } },
        { "HeldPadTouch",
          false,
          9,
          { -119, -82, -82, -128 },
          { { "Pad 1 1 9 10" }, { "PadVelocity 1 1 9 26", "Pad 1 1 9 50" }, {}, { "PadVelocity 1 1 9 0", "Pad 1 1 9 0" } } },
        { "VelocityWithoutValueChange",
          false,
          9,
          { -82, -82, -128 },
          { { "Pad 1 1 9 50" }, { "PadVelocity 1 1 9 54" }, { "PadVelocity 1 1 9 0", "Pad 1 1 9 0" } } },
        { "ButtonTouch", true, 2, { 8, 53, -128 }, { { "Button 2 150" }, { "ButtonVelocity 2 92", "Button 2 200" }, { "ButtonVelocity 2 0", "Button 2 0" } } },
    };

    class TouchTest : public DecodingTest, public ::testing::WithParamInterface<TouchCase>
    {
    };

    TEST_P (TouchTest, RaisesVelocityOneReportAfterTheTouchBegan)
    {
        const TouchCase& c = GetParam();

        for (size_t report = 0; report < c.readings.size(); ++report)
        {
            // Built afresh for each step, so every sensor but the one under test reads untouched.
            MantaReport input;
            if (c.button)
                input.button (c.id, c.readings[report]);
            else
                input.pad (c.id, c.readings[report]);

            EventLog expected { "Frame" };
            expected.insert (expected.end(), c.events[report].begin(), c.events[report].end());
            EXPECT_EQ (receive (input), expected) << "report " << report;
        }
    }

    INSTANTIATE_TEST_SUITE_P (Touches, TouchTest, ::testing::ValuesIn (touchCases), CaseName());

    TEST_F (DecodingTest, TouchStateSurvivesReconnection)
    {
        // The touch is left waiting for its velocity. If reconnecting cleared the readings, the
        // untouched report below would show no change and raise only the frame event; instead it
        // completes the touch with the velocity of 50 and 0, which is 11.
        receive (MantaReport().pad (9, -82));
        manta.disconnect();
        manta.connect (0);

        EXPECT_THAT (receive (MantaReport()), ElementsAre ("Frame", "PadVelocity 1 1 9 11", "PadVelocity 1 1 9 0", "Pad 1 1 9 0"));
    }

    //==============================================================================================
    struct SliderPosition
    {
        int id;
        // A 16-bit value sent as two bytes; a slider left out of a report reads 65535.
        int position;
    };

    struct SliderCase
    {
        const char* name;
        std::vector<SliderPosition> before;
        std::vector<SliderPosition> after;
        EventLog events; // of the report after, following its frameEvent
    };

    // The high and low byte cases change one byte each, since a change in either must count:
    // 0x0110 to 0x0210 gives 528, and 0x0110 to 0x0111 gives 273. BothInIdOrder lists slider 1
    // first to show that events follow the ids, not the order in which the report was filled.
    const SliderCase sliderCases[] = {
        { "PositionAfterNoTouch", {}, { { 0, 0x0123 } }, { "Slider 0 291" } },
        { "OnlyHighByteOfSlider1", { { 1, 0x0110 } }, { { 1, 0x0210 } }, { "Slider 1 528" } },
        { "OnlyLowByteOfSlider0", { { 0, 0x0110 } }, { { 0, 0x0111 } }, { "Slider 0 273" } },
        { "ReleaseReadsNoPosition", { { 0, 100 } }, {}, { "Slider 0 65535" } },
        { "BothInIdOrder", {}, { { 1, 4095 }, { 0, 0 } }, { "Slider 0 0", "Slider 1 4095" } },
        { "UnchangedRaisesNothing", { { 1, 2000 } }, { { 1, 2000 } }, {} },
    };

    class SliderTest : public DecodingTest, public ::testing::WithParamInterface<SliderCase>
    {
    };

    TEST_P (SliderTest, RaisesAnEventForEachChangedSlider)
    {
        const SliderCase& c = GetParam();
        MantaReport before, after;
        for (const SliderPosition& p : c.before)
            before.slider (p.id, p.position);
        for (const SliderPosition& p : c.after)
            after.slider (p.id, p.position);

        // Sets the positions to compare against; its own events are dropped when the next receive
        // clears the log.
        receive (before);
        EventLog expected { "Frame" };
        expected.insert (expected.end(), c.events.begin(), c.events.end());
        EXPECT_EQ (receive (after), expected);
    }

    INSTANTIATE_TEST_SUITE_P (Sliders, SliderTest, ::testing::ValuesIn (sliderCases), CaseName());

    // The wire bytes themselves, independent of the report builder: each is offset by 128.
    TEST_F (DecodingTest, SliderBytesAreOffsetBy128LowByteFirst)
    {
        // Slider 0 gets 0x00 and 0x00, hence 0. Slider 1 gets low byte 0x80 and high byte 0xFF,
        // hence 0xFF80, which is 65408.
        EXPECT_THAT (receive (MantaReport().byte (53, 0x80).byte (54, 0x80).byte (55, 0x00).byte (56, 0x7F)),
                     ElementsAre ("Frame", "Slider 0 0", "Slider 1 65408"));
    }
}

} // namespace padloom
