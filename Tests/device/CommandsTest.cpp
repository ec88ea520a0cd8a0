/*
 * Checks how the LED and mode commands change the device's 16-byte output frame, which reports
 * they cause, and what bad arguments or a missing connection do. A test runs its commands first
 * and drains the device afterwards, so changes that can share a report have already merged by
 * then. The tables pair commands with the expected outcome, and reportOf expands their short byte
 * lists into whole reports for comparison. The row masks for whole-frame commands live in one
 * shared buffer, which has to be filled before such a command runs.
 */
#include "CoreTestSupport.h"
#include "support/CaseName.h"

#include "device/MantaExceptions.h"

#include <functional>
#include <stdexcept>
#include <utility>

namespace padloom
{

using HidDouble::Report;

namespace
{
    using CaseNames::operator<<;

    using Command = std::function<void (Manta&)>;
    // The non-zero bytes of an output frame as (frame byte, value); every other byte is 0.
    using FrameBytes = std::vector<std::pair<int, uint8_t>>;

    // Frame byte n lands at report[n + 1], so { 9, 0x05 } sets report[10]. Indexes must lie in 0
    // to 15. A repeated index overwrites the earlier value instead of combining with it, so one
    // pair has to carry all the bits of its byte.
    Report reportOf (const FrameBytes& bytes)
    {
        // One leading byte that stays 0, then the 16 frame bytes.
        Report report (17, 0);
        for (const auto& [index, value] : bytes)
            report[(size_t) index + 1] = value;
        return report;
    }

    // A connected device that starts from the all-zero output frame.
    class CommandsTest : public ConnectedTest
    {
    protected:
        MantaUSB& device() override { return manta; }

        // Drains only after the whole command has run, so a command made of several calls shows
        // which of them were merged into one report and which got their own.
        std::vector<Report> reportsAfter (const Command& command)
        {
            command (manta);
            return drain (manta, 0);
        }

        Manta manta;
    };

    // Pad 0 is bit 0 of yellow row 0, at report[1]. Pad 9 is row 1, bit 1 (9 = 8 + 1), and red
    // rows start at frame byte 10, so it is 0x02 at report[12].
    TEST_F (CommandsTest, PadLEDsOfBothColoursGoOutInOneReport)
    {
        manta.setPadLED (Manta::Yellow, 0);
        manta.setPadLED (Manta::Red, 9);

        EXPECT_EQ (drain (manta, 0),
                   std::vector<Report> ({ { 0x00, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x00 } }));
    }

    //==============================================================================================
    struct FrameCase
    {
        // Becomes part of the test's name, so it must be unique within its table and use only
        // letters, digits and underscores.
        const char* name;
        Command commands;
        // An empty inner list is still a report, with every byte 0: { {} } expects one such report
        // and { {}, {} } two.
        std::vector<FrameBytes> reports; // every report written, in order
    };

    // Shared by the tables' lambdas and the tests, and it keeps whatever was written last. Code
    // that passes it to setPadLEDFrame relies on an earlier fill.
    uint8_t rowMasks[6];

    // Only builds the command; the masks change when the result is called, hence the second pair
    // of parentheses in setMasks (0x80, 0x01) (m). Rows 1 to 4 are zeroed, so nothing is left from
    // an earlier case.
    const Command setMasks (uint8_t row0, uint8_t row5)
    {
        return [row0, row5] (Manta&) {
            std::fill (std::begin (rowMasks), std::end (rowMasks), 0);
            rowMasks[0] = row0;
            rowMasks[5] = row5;
        };
    }

    // The expected values follow this frame layout: bytes 0 to 5 hold the yellow pad rows, 6 the
    // buttons, 7 and 8 the sliders, 9 the configuration bits and 10 to 15 the red pad rows. Pad p
    // is bit p % 8 of row p / 8, so pad 47 in red is 0x80 in byte 15. A pad is lit in one colour
    // at a time, so setting one colour clears its bit in the other.
    const FrameCase frameCases[] = {
        { "RedReplacesYellowOfPad",
          [] (Manta& m) {
              m.setPadLED (Manta::Yellow, 9);
              m.setPadLED (Manta::Red, 9);
          },
          { { { 11, 0x02 } } } },
        { "YellowReplacesRedOfPad",
          [] (Manta& m) {
              m.setPadLED (Manta::Red, 9);
              m.setPadLED (Manta::Yellow, 9);
          },
          { { { 1, 0x02 } } } },
        { "OffClearsPad",
          [] (Manta& m) {
              m.setPadLED (Manta::Yellow, 9);
              m.setPadLED (Manta::Red, 10);
              m.setPadLED (Manta::Off, 9);
          },
          { { { 11, 0x04 } } } },
        { "LastPadIsTopBitOfRow5", [] (Manta& m) { m.setPadLED (Manta::Red, 47); }, { { { 15, 0x80 } } } },
        { "RowMaskReadsFromItsTopBit", [] (Manta& m) { m.setPadLEDRow (Manta::Yellow, 2, 0x80); }, { { { 2, 0x01 } } } },
        { "RowRedOverYellow",
          [] (Manta& m) {
              m.setPadLEDRow (Manta::Yellow, 0, 0xFF);
              // Row masks are mirrored: the top bit is the row's first pad. 0xF0 therefore picks
              // pads 0 to 3, which become 0x0F in the red byte and leave 0xF0 in the yellow one.
              m.setPadLEDRow (Manta::Red, 0, 0xF0);
          },
          { { { 0, 0xF0 }, { 10, 0x0F } } } },
        { "RowOffClearsMaskedPads",
          [] (Manta& m) {
              m.setPadLEDRow (Manta::Red, 5, 0xFF);
              m.setPadLEDRow (Manta::Off, 5, 0x81);
          },
          { { { 15, 0x7E } } } },
        { "ColumnMaskBitIsRow",
          [] (Manta& m) {
              m.setPadLED (Manta::Yellow, 3);
              m.setPadLED (Manta::Yellow, 19);
              // Column masks are not mirrored: bit n is row n. 0x05 means rows 0 and 2, so pads 3
              // and 19 turn from yellow to red.
              m.setPadLEDColumn (Manta::Red, 3, 0x05);
          },
          { { { 10, 0x08 }, { 12, 0x08 } } } },
        { "ColumnIgnoresMaskBits6And7", [] (Manta& m) { m.setPadLEDColumn (Manta::Yellow, 0, 0xC0); }, { {} } },
        { "ColumnOffClearsMaskedRows",
          [] (Manta& m) {
              m.setPadLEDColumn (Manta::Yellow, 7, 0x3F);
              m.setPadLEDColumn (Manta::Off, 7, 0x01);
          },
          { { { 1, 0x80 }, { 2, 0x80 }, { 3, 0x80 }, { 4, 0x80 }, { 5, 0x80 } } } },
        { "FrameYellowReplacesYellowRowsAndKeepsRed",
          [] (Manta& m) {
              m.setPadLED (Manta::Yellow, 1);
              m.setPadLED (Manta::Red, 2);
              // Selects pad 0 and pad 47. Yellow pad 1 is not in the masks and goes out, because a
              // frame replaces all rows of its colour; red pad 2 stays, because the masks do not
              // claim it.
              setMasks (0x80, 0x01) (m);
              m.setPadLEDFrame (Manta::Yellow, rowMasks);
          },
          { { { 0, 0x01 }, { 5, 0x80 }, { 10, 0x04 } } } },
        { "FrameYellowTakesPadsFromRed",
          [] (Manta& m) {
              m.setPadLED (Manta::Red, 0);
              setMasks (0x80, 0x00) (m);
              m.setPadLEDFrame (Manta::Yellow, rowMasks);
          },
          { { { 0, 0x01 } } } },
        { "FrameRedReplacesRedRowsAndKeepsYellow",
          [] (Manta& m) {
              m.setPadLED (Manta::Red, 1);
              m.setPadLED (Manta::Yellow, 2);
              setMasks (0x80, 0x00) (m);
              m.setPadLEDFrame (Manta::Red, rowMasks);
          },
          { { { 0, 0x04 }, { 10, 0x01 } } } },
        { "FrameOffClearsMaskedPadsOnly",
          [] (Manta& m) {
              m.setPadLED (Manta::Yellow, 0);
              m.setPadLED (Manta::Red, 1);
              m.setPadLED (Manta::Red, 2);
              // Selects pads 0 and 1. With Off, a zero bit leaves its pad alone, so red pad 2
              // survives as 0x04.
              setMasks (0xC0, 0x00) (m);
              m.setPadLEDFrame (Manta::Off, rowMasks);
          },
          { { { 10, 0x04 } } } },
        { "SliderMaskIsReversed",
          [] (Manta& m) {
              m.setSliderLED (Manta::Yellow, 0, 0x01);
              m.setSliderLED (Manta::Yellow, 1, 0x06);
          },
          { { { 7, 0x80 }, { 8, 0x60 } } } },
        { "SliderRedChangesNothingAndStillSends", [] (Manta& m) { m.setSliderLED (Manta::Red, 0, 0xFF); }, { {} } },
        { "SliderOffClearsMaskedSegments",
          [] (Manta& m) {
              m.setSliderLED (Manta::Yellow, 0, 0xFF);
              // Mirrored, 0x0F clears 0xF0 of the slider byte and leaves 0x0F lit.
              m.setSliderLED (Manta::Off, 0, 0x0F);
          },
          { { { 7, 0x0F } } } },
        { "ButtonRedReplacesYellow",
          [] (Manta& m) {
              m.setButtonLED (Manta::Yellow, 2);
              m.setButtonLED (Manta::Yellow, 3);
              // Both colours share byte 6: yellow button 3 is 0x08 and red button 2 is 0x40,
              // together 0x48. The yellow bit of button 2 is gone.
              m.setButtonLED (Manta::Red, 2);
          },
          { { { 6, 0x48 } } } },
        { "ButtonOff",
          [] (Manta& m) {
              m.setButtonLED (Manta::Red, 0);
              m.setButtonLED (Manta::Off, 0);
          },
          { {} } },
        { "ClearPadAndButtonLEDsKeepsSlidersAndConfiguration",
          [] (Manta& m) {
              m.setPadLED (Manta::Yellow, 0);
              m.setPadLED (Manta::Red, 47);
              m.setButtonLED (Manta::Red, 1);
              m.setSliderLED (Manta::Yellow, 0, 0xFF);
              m.setSliderLED (Manta::Yellow, 1, 0x01);
              m.setLEDControl (Manta::PadLEDs, true);
              m.setTurboMode (true);
              // Byte 9 keeps 0x05, which is pad LED control (0x01) plus turbo mode (0x04).
              m.clearPadAndButtonLEDs();
          },
          { { { 7, 0xFF }, { 8, 0x80 }, { 9, 0x05 } } } },
        { "ClearButtonLEDsKeepsPads",
          [] (Manta& m) {
              m.setButtonLED (Manta::Yellow, 0);
              m.setPadLED (Manta::Yellow, 0);
              m.clearButtonLEDs();
          },
          { { { 0, 0x01 } } } },
        { "TurboAndRawModeBits",
          [] (Manta& m) {
              m.setRawMode (true);
              m.setTurboMode (true);
              m.setTurboMode (false);
          },
          { { { 9, 0x08 } } } },
        { "ResendSendsTheUnchangedFrame", [] (Manta& m) { m.resendLEDState(); }, { {} } },
        { "TakingControlIsUnforced",
          [] (Manta& m) {
              m.setLEDControl (Manta::PadLEDs, true);
              m.setLEDControl (Manta::SliderLEDs, true);
              // Unforced frames replace the one still queued, so three calls give one report with
              // all three control bits, 0x23.
              m.setLEDControl (Manta::ButtonLEDs, true);
          },
          { { { 9, 0x23 } } } },
        { "GivingControlBackIsForced",
          [] (Manta& m) {
              m.setLEDControl (Manta::PadLEDs, false);
              // The frame is the same as before, yet a second report is expected: a forced frame
              // gets a place of its own in the queue and is not merged.
              m.setLEDControl (Manta::PadLEDs, false);
          },
          { {}, {} } },
        // The engine's refresh: the frame that gives control back must reach the device last.
        { "RetakenControlOverwritesTheFirstFrame",
          [] (Manta& m) {
              m.setLEDControl (Manta::PadLEDs, true);
              m.setPadLED (Manta::Red, 0);
              m.setLEDControl (Manta::PadLEDs, false);
              // The queue holds the frame with control and red pad 0, then the forced one without
              // control. This call must rewrite the first of them; had it replaced the second, the
              // last report would carry 0x01 in byte 9.
              m.setLEDControl (Manta::PadLEDs, true);
          },
          { { { 9, 0x01 }, { 10, 0x01 } }, { { 10, 0x01 } } } },
        { "RecalibrateSetsThenClearsItsBitInTransfersOfTheirOwn",
          [] (Manta& m) {
              m.setPadLED (Manta::Yellow, 0);
              m.recalibrate();
              // Merges into the first queued report, which becomes 0x03. The two recalibration
              // reports keep the frame as it was when they were queued, so they still show 0x01
              // although they go out later.
              m.setPadLED (Manta::Yellow, 1);
          },
          { { { 0, 0x03 } }, { { 0, 0x01 }, { 9, 0x40 } }, { { 0, 0x01 } } } },
    };

    class FrameTest : public CommandsTest, public ::testing::WithParamInterface<FrameCase>
    {
    };

    TEST_P (FrameTest, WritesTheExpectedReports)
    {
        std::vector<Report> expected;
        for (const FrameBytes& bytes : GetParam().reports)
            expected.push_back (reportOf (bytes));

        // Comparing whole vectors also checks the number of reports and their order, so an extra
        // or missing transfer fails the case.
        EXPECT_EQ (reportsAfter (GetParam().commands), expected);
    }

    INSTANTIATE_TEST_SUITE_P (Commands, FrameTest, ::testing::ValuesIn (frameCases), CaseName());

    //==============================================================================================
    struct ArgumentCase
    {
        const char* name;
        Command command;
        // The exact exception text. Where index and state are both wrong, it shows that the index
        // is checked first.
        const char* message;
    };

    const auto invalidState = (Manta::LEDState) 3;

    // Indexes are tried just past the end, such as pad 48, row 6 or column 8, and several also at
    // -1.
    const ArgumentCase argumentCases[] = {
        { "PadIndexTooLarge", [] (Manta& m) { m.setPadLED (Manta::Yellow, 48); }, "Invalid Pad Index" },
        { "PadIndexNegative", [] (Manta& m) { m.setPadLED (Manta::Yellow, -1); }, "Invalid Pad Index" },
        { "PadIndexBeforeState", [] (Manta& m) { m.setPadLED (invalidState, 48); }, "Invalid Pad Index" },
        { "PadState", [] (Manta& m) { m.setPadLED (invalidState, 0); }, "Invalid state" },
        { "PadNegativeState", [] (Manta& m) { m.setPadLED ((Manta::LEDState) -1, 0); }, "Invalid state" },
        { "RowIndex", [] (Manta& m) { m.setPadLEDRow (Manta::Red, 6, 0xFF); }, "Invalid Row Index" },
        { "RowIndexNegative", [] (Manta& m) { m.setPadLEDRow (Manta::Red, -1, 0xFF); }, "Invalid Row Index" },
        { "RowState", [] (Manta& m) { m.setPadLEDRow (invalidState, 0, 0xFF); }, "Invalid state" },
        { "ColumnIndex", [] (Manta& m) { m.setPadLEDColumn (Manta::Red, 8, 0x01); }, "Invalid Column Index" },
        { "ColumnIndexBeforeState", [] (Manta& m) { m.setPadLEDColumn (invalidState, -1, 0x01); }, "Invalid Column Index" },
        { "FrameState", [] (Manta& m) { m.setPadLEDFrame (invalidState, rowMasks); }, "Invalid state" },
        { "SliderIndex", [] (Manta& m) { m.setSliderLED (Manta::Yellow, 2, 0xFF); }, "Invalid Slider Index" },
        { "SliderState", [] (Manta& m) { m.setSliderLED (invalidState, 0, 0xFF); }, "Invalid state" },
        { "ButtonIndex", [] (Manta& m) { m.setButtonLED (Manta::Yellow, 4); }, "Invalid Button Index" },
        { "ButtonIndexNegative", [] (Manta& m) { m.setButtonLED (Manta::Yellow, -1); }, "Invalid Button Index" },
        { "ButtonState", [] (Manta& m) { m.setButtonLED (invalidState, 0); }, "Invalid state" },
        { "ControlType", [] (Manta& m) { m.setLEDControl ((Manta::LEDControlType) 3, true); }, "Invalid Control Type" },
        { "ControlTypeNegative", [] (Manta& m) { m.setLEDControl ((Manta::LEDControlType) -1, false); }, "Invalid Control Type" },
    };

    class ArgumentTest : public CommandsTest, public ::testing::WithParamInterface<ArgumentCase>
    {
    };

    TEST_P (ArgumentTest, RejectsWithoutChangingOrSending)
    {
        // Every pad is selected, so a frame command that got past its state check would visibly
        // change the frame.
        std::fill (std::begin (rowMasks), std::end (rowMasks), 0xFF);
        // Gives the frame some content and empties the queue, so that a later change or a queued
        // message can only come from the rejected command.
        const std::vector<Report> before = reportsAfter ([] (Manta& m) {
            m.setPadLED (Manta::Red, 5);
            m.setSliderLED (Manta::Yellow, 1, 0x0F);
        });

        const auto caught = thrownBy<std::invalid_argument> ([this] { GetParam().command (manta); });

        // Has to stop the test on failure, since the next line dereferences the result.
        ASSERT_TRUE (caught);
        EXPECT_STREQ (caught->what(), GetParam().message);
        EXPECT_FALSE (manta.messageQueued());
        // Resending exposes the stored frame: it must equal the report from before, so the
        // argument was rejected ahead of any change.
        EXPECT_EQ (reportsAfter ([] (Manta& m) { m.resendLEDState(); }), before);
    }

    INSTANTIATE_TEST_SUITE_P (Commands, ArgumentTest, ::testing::ValuesIn (argumentCases), CaseName());

    //==============================================================================================
    TEST_F (CommandsTest, CommandsWhileNotConnectedOnlyChangeTheFrame)
    {
        manta.disconnect();
        std::fill (std::begin (rowMasks), std::end (rowMasks), 0);
        rowMasks[1] = 0x01;

        manta.setPadLED (Manta::Red, 0);
        manta.setPadLEDColumn (Manta::Red, 7, 0x20);
        // Comes before the row command because a yellow frame replaces all yellow rows; afterwards
        // it would put out pad 16. Its mask 0x01 in row 1 is pad 15, seen as 0x80 in byte 1.
        manta.setPadLEDFrame (Manta::Yellow, rowMasks);
        manta.setPadLEDRow (Manta::Yellow, 2, 0x80);
        manta.setSliderLED (Manta::Yellow, 1, 0x80);
        manta.setButtonLED (Manta::Yellow, 3);
        manta.resendLEDState();
        manta.setLEDControl (Manta::PadLEDs, true);
        manta.setLEDControl (Manta::SliderLEDs, false);
        manta.setTurboMode (true);
        manta.setRawMode (false);
        // Removes button 3 again, which is why byte 6 is absent from the expected report.
        manta.clearButtonLEDs();

        manta.connect (0);
        // Connecting keeps the frame built up so far but queues nothing by itself; the resend
        // below makes it visible.
        EXPECT_FALSE (manta.messageQueued());
        EXPECT_EQ (reportsAfter ([] (Manta& m) { m.resendLEDState(); }),
                   std::vector<Report> { reportOf ({ { 1, 0x80 }, { 2, 0x01 }, { 8, 0x01 }, { 9, 0x05 }, { 10, 0x01 }, { 15, 0x80 } }) });
    }

    TEST_F (CommandsTest, RecalibrateWithoutConnectionThrowsAndChangesNothing)
    {
        manta.disconnect();
        const auto caught = thrownBy<MantaNotConnectedException> ([this] { manta.recalibrate(); });

        ASSERT_TRUE (caught);
        EXPECT_STREQ (caught->what(), "Attempted to access the Manta without connecting");
        EXPECT_EQ (caught->device, &manta);

        manta.connect (0);
        // An all-zero frame shows that the recalibrate bit, 0x40 in byte 9, was not left set by
        // the failed call.
        EXPECT_EQ (reportsAfter ([] (Manta& m) { m.resendLEDState(); }), std::vector<Report> { reportOf ({}) });
    }

    TEST (ByteReverse, MirrorsTheBitOrder)
    {
        // 0x12 (00010010) becomes 0x48 (01001000). Swapping the two halves alone would give 0x21,
        // an error that 0x06 and 0xF0 would not reveal.
        const std::pair<uint8_t, uint8_t> cases[] = {
            { 0x01, 0x80 }, { 0x06, 0x60 }, { 0xF0, 0x0F }, { 0x12, 0x48 }, { 0x00, 0x00 }, { 0xFF, 0xFF },
        };

        for (const auto& [value, reversed] : cases)
            EXPECT_EQ (Manta::byteReverse (value), reversed) << (int) value;
    }
}

} // namespace padloom
