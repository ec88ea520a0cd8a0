/*
 * Checks which device commands a paint request turns into, and in what order. A recording device
 * writes each command down as a line of text; a test sets codes for some pads, calls paint with a
 * request and a display mode, and compares the whole trace with the expected one. Because whole
 * lists are compared, a missing, extra or reordered command fails the test. The last test also
 * captures standard output, where invalid codes are reported.
 */
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/CaseName.h"
#include "support/CapturedStdout.h"
#include "parts/LedPainter.h"
#include "model/Settings.h"

namespace padloom
{

// The commands a refresh request becomes, heard by a device that only writes them down.
namespace
{
    using CaseNames::operator<<;
    using Trace = std::vector<std::string>;

    class RecordingDevice : public MantaCommands
    {
    public:
        void setPadLED (LEDState state, int id) override
        {
            // The state is the index here, so this relies on LEDState running 0, 1, 2 as off,
            // yellow, red; another value would read past the array.
            static const char* const colours[] = { "off", "yellow", "red" };
            trace.push_back ("pad " + std::to_string (id) + " " + colours[state]);
        }

        void setLEDControl (LEDControlType control, bool state) override
        {
            // The control is looked at first: for one other than PadLEDs the state leaves no mark
            // in the trace.
            trace.push_back (control != PadLEDs ? "other LEDs handed over" : state ? "pads to the host" : "pads to the controller");
        }

        void clearPadAndButtonLEDs() override { trace.push_back ("pads and buttons off"); }

        // The painter has no use for these.
        void setPadLEDRow (LEDState, int, uint8_t) override { trace.push_back ("unexpected"); }
        void setPadLEDColumn (LEDState, int, uint8_t) override { trace.push_back ("unexpected"); }
        void setPadLEDFrame (LEDState, uint8_t*) override { trace.push_back ("unexpected"); }
        void setSliderLED (LEDState, int, uint8_t) override { trace.push_back ("unexpected"); }
        void setButtonLED (LEDState, int) override { trace.push_back ("unexpected"); }
        void resendLEDState() override { trace.push_back ("unexpected"); }
        void clearButtonLEDs() override { trace.push_back ("unexpected"); }
        void recalibrate() override { trace.push_back ("unexpected"); }
        void setTurboMode (bool) override { trace.push_back ("unexpected"); }
        void setRawMode (bool) override { trace.push_back ("unexpected"); }
        void setMaxSensorValues (int*) override { trace.push_back ("unexpected"); }

        // Commands in the order they came. No expected trace contains "unexpected", so a single
        // such call fails the comparison.
        Trace trace;
    };

    // Every pad in order, off unless named.
    Trace everyPad (const std::map<int, std::string>& lit)
    {
        Trace pads;

        for (int pad = 0; pad < 48; ++pad)
            pads.push_back ("pad " + std::to_string (pad) + " " + (lit.count (pad) != 0 ? lit.at (pad) : "off"));

        return pads;
    }

    Trace between (const std::string& first, Trace middle, std::initializer_list<std::string> last)
    {
        // Putting the first line in front shifts the rest, so with everyPad as the middle, pad n
        // stands at index n + 1.
        middle.insert (middle.begin(), first);
        middle.insert (middle.end(), last);
        return middle;
    }

    class LedPainterTest : public ::testing::Test
    {
    protected:
        RecordingDevice device;
        // Built from the device, so it has to be declared after it: members are constructed in the
        // order of their declaration.
        LedPainter painter { device };
        NoteLayout::PadTable codes;
    };

    struct PaintCase
    {
        std::string name;
        LedDisplayMode mode;
        // Either a pad number or Settings::refreshAllPads.
        int request;
        Trace expected;
    };

    class LedPainterModeTest : public LedPainterTest, public ::testing::WithParamInterface<PaintCase>
    {
    };

    // Pads 0 and 47 resolve to yellow, pad 9 to red.
    TEST_P (LedPainterModeTest, PaintsTheRequestedPadsAsTheModePresentsThem)
    {
        const auto& c = GetParam();
        codes.set (0, 1);
        codes.set (9, 2);
        codes.set (47, 1);

        painter.paint (c.request, c.mode, codes);

        EXPECT_EQ (device.trace, c.expected);
    }

    const std::string toHost = "pads to the host", toController = "pads to the controller";

    // In redAndYellow the pads stay with the host. The other two modes hand them to the controller
    // after painting and then back to the host, so a full redOnly refresh is 1 + 48 + 2 = 51
    // lines.
    INSTANTIATE_TEST_SUITE_P (
        Table, LedPainterModeTest,
        ::testing::Values (
            PaintCase { "RedAndYellowAllPads", LedDisplayMode::redAndYellow, Settings::refreshAllPads,
                        between (toHost, everyPad ({ { 0, "yellow" }, { 9, "red" }, { 47, "yellow" } }), { toHost }) },
            PaintCase { "RedAndYellowOnePad", LedDisplayMode::redAndYellow, 9, { toHost, "pad 9 red", toHost } },
            PaintCase { "RedOnlyAllPadsSendsYellowAsOff", LedDisplayMode::redOnly, Settings::refreshAllPads,
                        between (toHost, everyPad ({ { 9, "red" } }), { toController, toHost }) },
            PaintCase { "RedOnlyOnePadSendsItsCode", LedDisplayMode::redOnly, 0, { toHost, "pad 0 yellow", toController, toHost } },
            PaintCase { "YellowOnTouchOnlyClearsAllPads",
                        LedDisplayMode::yellowOnTouchOnly,
                        Settings::refreshAllPads,
                        { toHost, "pads and buttons off", toController, toHost } },
            PaintCase { "YellowOnTouchOnlyClearsForOnePadToo", LedDisplayMode::yellowOnTouchOnly, 9, { toHost, "pads and buttons off", toController, toHost } },
            PaintCase { "ASpareEntryPaintsNoPad", LedDisplayMode::redAndYellow, 48, { toHost, toHost } }),
        CaseName());

    TEST_F (LedPainterTest, AnInvalidCodeIsReportedAndItsPadSkipped)
    {
        codes.set (3, 7);
        codes.set (4, 2);
        codes.set (5, -1);

        CapturedStdout::start();
        painter.paint (Settings::refreshAllPads, LedDisplayMode::redAndYellow, codes);
        // The reports come in pad order, and the space before each line break is part of the text
        // compared.
        EXPECT_EQ (CapturedStdout::take(), "invalid led value = 7 pad = 3 \ninvalid led value = -1 pad = 5 \n");

        auto expected = between (toHost, everyPad ({ { 4, "red" } }), { toHost });
        // The later entry goes first. Erasing pad 3 at index 4 before pad 5 at index 6 would move
        // pad 5 down to index 5, and the second erase would hit pad 6.
        expected.erase (expected.begin() + 1 + 5);
        expected.erase (expected.begin() + 1 + 3);
        EXPECT_EQ (device.trace, expected);
    }
}

} // namespace padloom
