#include "CoreTestSupport.h"

#include "device/MantaExceptions.h"

#include <functional>
#include <stdexcept>
#include <utility>

using HidDouble::Report;

namespace
{
    using CaseNames::operator<<;

    using Command = std::function<void (Manta&)>;
    // The non-zero bytes of an output frame as (frame byte, value); every other byte is 0.
    using FrameBytes = std::vector<std::pair<int, uint8_t>>;

    Report reportOf (const FrameBytes& bytes)
    {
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

        std::vector<Report> reportsAfter (const Command& command)
        {
            command (manta);
            return drain (manta, 0);
        }

        Manta manta;
    };

    TEST_F (CommandsTest, PadLEDsOfBothColoursGoOutInOneReport)
    {
        manta.SetPadLED (Manta::Yellow, 0);
        manta.SetPadLED (Manta::Red, 9);

        EXPECT_EQ (drain (manta, 0), std::vector<Report> ({
            { 0x00, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x00 } }));
    }

    //==============================================================================================
    struct FrameCase
    {
        const char* name;
        Command commands;
        std::vector<FrameBytes> reports;    // every report written, in order
    };

    uint8_t rowMasks[6];

    const Command setMasks (uint8_t row0, uint8_t row5)
    {
        return [row0, row5] (Manta&)
        {
            std::fill (std::begin (rowMasks), std::end (rowMasks), 0);
            rowMasks[0] = row0;
            rowMasks[5] = row5;
        };
    }

    const FrameCase frameCases[] =
    {
        { "RedReplacesYellowOfPad",
          [] (Manta& m) { m.SetPadLED (Manta::Yellow, 9); m.SetPadLED (Manta::Red, 9); },
          { { { 11, 0x02 } } } },
        { "YellowReplacesRedOfPad",
          [] (Manta& m) { m.SetPadLED (Manta::Red, 9); m.SetPadLED (Manta::Yellow, 9); },
          { { { 1, 0x02 } } } },
        { "OffClearsPad",
          [] (Manta& m) { m.SetPadLED (Manta::Yellow, 9); m.SetPadLED (Manta::Red, 10); m.SetPadLED (Manta::Off, 9); },
          { { { 11, 0x04 } } } },
        { "LastPadIsTopBitOfRow5",
          [] (Manta& m) { m.SetPadLED (Manta::Red, 47); },
          { { { 15, 0x80 } } } },
        { "RowMaskReadsFromItsTopBit",
          [] (Manta& m) { m.SetPadLEDRow (Manta::Yellow, 2, 0x80); },
          { { { 2, 0x01 } } } },
        { "RowRedOverYellow",
          [] (Manta& m) { m.SetPadLEDRow (Manta::Yellow, 0, 0xFF); m.SetPadLEDRow (Manta::Red, 0, 0xF0); },
          { { { 0, 0xF0 }, { 10, 0x0F } } } },
        { "RowOffClearsMaskedPads",
          [] (Manta& m) { m.SetPadLEDRow (Manta::Red, 5, 0xFF); m.SetPadLEDRow (Manta::Off, 5, 0x81); },
          { { { 15, 0x7E } } } },
        { "ColumnMaskBitIsRow",
          [] (Manta& m) { m.SetPadLED (Manta::Yellow, 3); m.SetPadLED (Manta::Yellow, 19); m.SetPadLEDColumn (Manta::Red, 3, 0x05); },
          { { { 10, 0x08 }, { 12, 0x08 } } } },
        { "ColumnIgnoresMaskBits6And7",
          [] (Manta& m) { m.SetPadLEDColumn (Manta::Yellow, 0, 0xC0); },
          { {} } },
        { "ColumnOffClearsMaskedRows",
          [] (Manta& m) { m.SetPadLEDColumn (Manta::Yellow, 7, 0x3F); m.SetPadLEDColumn (Manta::Off, 7, 0x01); },
          { { { 1, 0x80 }, { 2, 0x80 }, { 3, 0x80 }, { 4, 0x80 }, { 5, 0x80 } } } },
        { "FrameYellowReplacesYellowRowsAndKeepsRed",
          [] (Manta& m) { m.SetPadLED (Manta::Yellow, 1); m.SetPadLED (Manta::Red, 2); setMasks (0x80, 0x01) (m); m.SetPadLEDFrame (Manta::Yellow, rowMasks); },
          { { { 0, 0x01 }, { 5, 0x80 }, { 10, 0x04 } } } },
        { "FrameYellowTakesPadsFromRed",
          [] (Manta& m) { m.SetPadLED (Manta::Red, 0); setMasks (0x80, 0x00) (m); m.SetPadLEDFrame (Manta::Yellow, rowMasks); },
          { { { 0, 0x01 } } } },
        { "FrameRedReplacesRedRowsAndKeepsYellow",
          [] (Manta& m) { m.SetPadLED (Manta::Red, 1); m.SetPadLED (Manta::Yellow, 2); setMasks (0x80, 0x00) (m); m.SetPadLEDFrame (Manta::Red, rowMasks); },
          { { { 0, 0x04 }, { 10, 0x01 } } } },
        { "FrameOffClearsMaskedPadsOnly",
          [] (Manta& m) { m.SetPadLED (Manta::Yellow, 0); m.SetPadLED (Manta::Red, 1); m.SetPadLED (Manta::Red, 2); setMasks (0xC0, 0x00) (m); m.SetPadLEDFrame (Manta::Off, rowMasks); },
          { { { 10, 0x04 } } } },
        { "SliderMaskIsReversed",
          [] (Manta& m) { m.SetSliderLED (Manta::Yellow, 0, 0x01); m.SetSliderLED (Manta::Yellow, 1, 0x06); },
          { { { 7, 0x80 }, { 8, 0x60 } } } },
        { "SliderRedChangesNothingAndStillSends",
          [] (Manta& m) { m.SetSliderLED (Manta::Red, 0, 0xFF); },
          { {} } },
        { "SliderOffClearsMaskedSegments",
          [] (Manta& m) { m.SetSliderLED (Manta::Yellow, 0, 0xFF); m.SetSliderLED (Manta::Off, 0, 0x0F); },
          { { { 7, 0x0F } } } },
        { "ButtonRedReplacesYellow",
          [] (Manta& m) { m.SetButtonLED (Manta::Yellow, 2); m.SetButtonLED (Manta::Yellow, 3); m.SetButtonLED (Manta::Red, 2); },
          { { { 6, 0x48 } } } },
        { "ButtonOff",
          [] (Manta& m) { m.SetButtonLED (Manta::Red, 0); m.SetButtonLED (Manta::Off, 0); },
          { {} } },
        { "ClearPadAndButtonLEDsKeepsSlidersAndConfiguration",
          [] (Manta& m)
          {
              m.SetPadLED (Manta::Yellow, 0);
              m.SetPadLED (Manta::Red, 47);
              m.SetButtonLED (Manta::Red, 1);
              m.SetSliderLED (Manta::Yellow, 0, 0xFF);
              m.SetSliderLED (Manta::Yellow, 1, 0x01);
              m.SetLEDControl (Manta::PadLEDs, true);
              m.SetTurboMode (true);
              m.ClearPadAndButtonLEDs();
          },
          { { { 7, 0xFF }, { 8, 0x80 }, { 9, 0x05 } } } },
        { "ClearButtonLEDsKeepsPads",
          [] (Manta& m) { m.SetButtonLED (Manta::Yellow, 0); m.SetPadLED (Manta::Yellow, 0); m.ClearButtonLEDs(); },
          { { { 0, 0x01 } } } },
        { "TurboAndRawModeBits",
          [] (Manta& m) { m.SetRawMode (true); m.SetTurboMode (true); m.SetTurboMode (false); },
          { { { 9, 0x08 } } } },
        { "ResendSendsTheUnchangedFrame",
          [] (Manta& m) { m.ResendLEDState(); },
          { {} } },
        { "TakingControlIsUnforced",
          [] (Manta& m) { m.SetLEDControl (Manta::PadLEDs, true); m.SetLEDControl (Manta::SliderLEDs, true); m.SetLEDControl (Manta::ButtonLEDs, true); },
          { { { 9, 0x23 } } } },
        { "GivingControlBackIsForced",
          [] (Manta& m) { m.SetLEDControl (Manta::PadLEDs, false); m.SetLEDControl (Manta::PadLEDs, false); },
          { {}, {} } },
        // The engine's refresh: the frame that gives control back must reach the device last.
        { "RetakenControlOverwritesTheFirstFrame",
          [] (Manta& m) { m.SetLEDControl (Manta::PadLEDs, true); m.SetPadLED (Manta::Red, 0); m.SetLEDControl (Manta::PadLEDs, false); m.SetLEDControl (Manta::PadLEDs, true); },
          { { { 9, 0x01 }, { 10, 0x01 } }, { { 10, 0x01 } } } },
        { "RecalibrateSetsThenClearsItsBitInTransfersOfTheirOwn",
          [] (Manta& m) { m.SetPadLED (Manta::Yellow, 0); m.Recalibrate(); m.SetPadLED (Manta::Yellow, 1); },
          { { { 0, 0x03 } }, { { 0, 0x01 }, { 9, 0x40 } }, { { 0, 0x01 } } } },
    };

    class FrameTest : public CommandsTest,
                      public ::testing::WithParamInterface<FrameCase> {};

    TEST_P (FrameTest, WritesTheExpectedReports)
    {
        std::vector<Report> expected;
        for (const FrameBytes& bytes : GetParam().reports)
            expected.push_back (reportOf (bytes));

        EXPECT_EQ (reportsAfter (GetParam().commands), expected);
    }

    INSTANTIATE_TEST_SUITE_P (Commands, FrameTest, ::testing::ValuesIn (frameCases),
                              [] (const auto& info) { return std::string (info.param.name); });

    //==============================================================================================
    struct ArgumentCase
    {
        const char* name;
        Command command;
        const char* message;
    };

    const auto invalidState = (Manta::LEDState) 3;

    const ArgumentCase argumentCases[] =
    {
        { "PadIndexTooLarge",          [] (Manta& m) { m.SetPadLED (Manta::Yellow, 48); },                  "Invalid Pad Index" },
        { "PadIndexNegative",          [] (Manta& m) { m.SetPadLED (Manta::Yellow, -1); },                  "Invalid Pad Index" },
        { "PadIndexBeforeState",       [] (Manta& m) { m.SetPadLED (invalidState, 48); },                   "Invalid Pad Index" },
        { "PadState",                  [] (Manta& m) { m.SetPadLED (invalidState, 0); },                    "Invalid state" },
        { "PadNegativeState",          [] (Manta& m) { m.SetPadLED ((Manta::LEDState) -1, 0); },            "Invalid state" },
        { "RowIndex",                  [] (Manta& m) { m.SetPadLEDRow (Manta::Red, 6, 0xFF); },             "Invalid Row Index" },
        { "RowIndexNegative",          [] (Manta& m) { m.SetPadLEDRow (Manta::Red, -1, 0xFF); },            "Invalid Row Index" },
        { "RowState",                  [] (Manta& m) { m.SetPadLEDRow (invalidState, 0, 0xFF); },           "Invalid state" },
        { "ColumnIndex",               [] (Manta& m) { m.SetPadLEDColumn (Manta::Red, 8, 0x01); },          "Invalid Column Index" },
        { "ColumnIndexBeforeState",    [] (Manta& m) { m.SetPadLEDColumn (invalidState, -1, 0x01); },       "Invalid Column Index" },
        { "FrameState",                [] (Manta& m) { m.SetPadLEDFrame (invalidState, rowMasks); },        "Invalid state" },
        { "SliderIndex",               [] (Manta& m) { m.SetSliderLED (Manta::Yellow, 2, 0xFF); },          "Invalid Slider Index" },
        { "SliderState",               [] (Manta& m) { m.SetSliderLED (invalidState, 0, 0xFF); },           "Invalid state" },
        { "ButtonIndex",               [] (Manta& m) { m.SetButtonLED (Manta::Yellow, 4); },                "Invalid Button Index" },
        { "ButtonIndexNegative",       [] (Manta& m) { m.SetButtonLED (Manta::Yellow, -1); },               "Invalid Button Index" },
        { "ButtonState",               [] (Manta& m) { m.SetButtonLED (invalidState, 0); },                 "Invalid state" },
        { "ControlType",               [] (Manta& m) { m.SetLEDControl ((Manta::LEDControlType) 3, true); }, "Invalid Control Type" },
        { "ControlTypeNegative",       [] (Manta& m) { m.SetLEDControl ((Manta::LEDControlType) -1, false); }, "Invalid Control Type" },
    };

    class ArgumentTest : public CommandsTest,
                         public ::testing::WithParamInterface<ArgumentCase> {};

    TEST_P (ArgumentTest, RejectsWithoutChangingOrSending)
    {
        std::fill (std::begin (rowMasks), std::end (rowMasks), 0xFF);
        const std::vector<Report> before = reportsAfter ([] (Manta& m) { m.SetPadLED (Manta::Red, 5); m.SetSliderLED (Manta::Yellow, 1, 0x0F); });

        const auto caught = thrownBy<std::invalid_argument> ([this] { GetParam().command (manta); });

        ASSERT_TRUE (caught);
        EXPECT_STREQ (caught->what(), GetParam().message);
        EXPECT_FALSE (manta.MessageQueued());
        EXPECT_EQ (reportsAfter ([] (Manta& m) { m.ResendLEDState(); }), before);
    }

    INSTANTIATE_TEST_SUITE_P (Commands, ArgumentTest, ::testing::ValuesIn (argumentCases),
                              [] (const auto& info) { return std::string (info.param.name); });

    //==============================================================================================
    TEST_F (CommandsTest, CommandsWhileNotConnectedOnlyChangeTheFrame)
    {
        manta.Disconnect();
        std::fill (std::begin (rowMasks), std::end (rowMasks), 0);
        rowMasks[1] = 0x01;

        manta.SetPadLED (Manta::Red, 0);
        manta.SetPadLEDColumn (Manta::Red, 7, 0x20);
        manta.SetPadLEDFrame (Manta::Yellow, rowMasks);
        manta.SetPadLEDRow (Manta::Yellow, 2, 0x80);
        manta.SetSliderLED (Manta::Yellow, 1, 0x80);
        manta.SetButtonLED (Manta::Yellow, 3);
        manta.ResendLEDState();
        manta.SetLEDControl (Manta::PadLEDs, true);
        manta.SetLEDControl (Manta::SliderLEDs, false);
        manta.SetTurboMode (true);
        manta.SetRawMode (false);
        manta.ClearButtonLEDs();

        manta.Connect (0);
        EXPECT_FALSE (manta.MessageQueued());
        EXPECT_EQ (reportsAfter ([] (Manta& m) { m.ResendLEDState(); }),
                   std::vector<Report> { reportOf ({ { 1, 0x80 }, { 2, 0x01 }, { 8, 0x01 }, { 9, 0x05 }, { 10, 0x01 }, { 15, 0x80 } }) });
    }

    TEST_F (CommandsTest, RecalibrateWithoutConnectionThrowsAndChangesNothing)
    {
        manta.Disconnect();
        const auto caught = thrownBy<MantaNotConnectedException> ([this] { manta.Recalibrate(); });

        ASSERT_TRUE (caught);
        EXPECT_STREQ (caught->what(), "Attempted to access the Manta without connecting");
        EXPECT_EQ (caught->device, &manta);

        manta.Connect (0);
        EXPECT_EQ (reportsAfter ([] (Manta& m) { m.ResendLEDState(); }), std::vector<Report> { reportOf ({}) });
    }

    TEST (ByteReverse, MirrorsTheBitOrder)
    {
        const std::pair<uint8_t, uint8_t> cases[] =
        {
            { 0x01, 0x80 }, { 0x06, 0x60 }, { 0xF0, 0x0F }, { 0x12, 0x48 }, { 0x00, 0x00 }, { 0xFF, 0xFF },
        };

        for (const auto& [value, reversed] : cases)
            EXPECT_EQ (Manta::byteReverse (value), reversed) << (int) value;
    }
}
