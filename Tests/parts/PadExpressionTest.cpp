/*
 * Checks which MIDI messages a pad's changing pressure produces, and when a controller goes back
 * to 0, with a PadExpression and a NoteAllocator working over one settings object and one
 * recording sink. A reading goes through moveOf(), then the allocator, then padMoved(), and the
 * sink keeps what comes out, in order and with its route. The tables pair a function that alters
 * the settings with the touches to play and the messages wanted. Both objects are built before a
 * test alters the settings, so the cases also rely on such changes being seen afterwards.
 */
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "parts/MpeChannels.h"
#include "parts/NoteAllocator.h"
#include "parts/PadExpression.h"
#include "parts/RotatingChannels.h"
#include "support/CaseName.h"
#include "support/FixedSettings.h"
#include "support/MidiBytes.h"
#include "support/RecordingSink.h"

namespace padloom
{

// Pad pressure to expression, beside the note allocator whose notes it goes to, both fed as the
// engine feeds them in the fast velocity mode.
namespace
{
    using namespace MidiBytes;
    using CaseNames::operator<<;
    using Route = MidiSink::Route;

    // GoogleTest builds a new fixture for each test and each table row, so no held pad, last sent
    // value or channel in use carries over from one to the next.
    class PadExpressionTest : public ::testing::Test
    {
    protected:
        // Pins pad 4 to a known note, so that expected bytes can name it: touch (4, 105) gives
        // polyAftertouch (1, 50, 63).
        PadExpressionTest() { settings.notes[4] = 50; }

        // Takes one reading through both objects, innermost call first: the allocator deals with
        // the note before padMoved() deals with the pressure. The order shows in the output: a
        // first touch records its note on ahead of its controller, and a lift its note off ahead
        // of the controller's 0.
        void touch (int pad, int value) { expression.padMoved (notes.reading (expression.moveOf (pad, value))); }

        // Leaves the note messages out, so a table lists only what pressure caused. The route
        // stays beside the bytes because the port is part of the result: poly aftertouch is
        // expected on main, controllers and channel pressure on expression.
        std::vector<std::pair<Route, Bytes>> sentExpression() const
        {
            std::vector<std::pair<Route, Bytes>> sent;

            for (const auto& s : midi.sent)
                if (! isNote (s.bytes))
                    sent.emplace_back (s.route, s.bytes);

            return sent;
        }

        // For tests where the port does not matter. Note messages are missing here too, so a test
        // of the order between notes and controllers has to read midi.bytes() instead.
        std::vector<Bytes> sentBytes() const
        {
            std::vector<Bytes> bytes;

            for (const auto& [port, message] : sentExpression())
                bytes.push_back (message);

            return bytes;
        }

        // Members are built in the order they are declared, and the last two are handed the ones
        // above them. So settings and midi must stay ahead of expression, and channels,
        // mpeChannels and expression ahead of notes.
        FixedSettings settings;
        RecordingSink midi;
        RotatingChannels channels;
        MpeChannels mpeChannels;
        PadExpression expression { settings, midi };
        NoteAllocator notes { settings, midi, channels, mpeChannels, expression };
    };

    // TEST_P needs a fixture that also carries a parameter. This adds one of any case type to the
    // common fixture, so each table below needs only its own struct and an alias.
    template <typename Case>
    class PadExpressionCaseTest : public PadExpressionTest, public ::testing::WithParamInterface<Case>
    {
    };

    using SetUp = std::function<void (FixedSettings&)>;

    void nothingMore (FixedSettings&) {}

    // The returned function copies cc, thin and more, since it runs long after the table that made
    // it was built. A thin of 0 holds nothing back, not even a value equal to the last one sent,
    // so such rows expect one message for each touch. more runs last and can therefore override
    // what is set here.
    SetUp oneController (int cc, float thin, SetUp more = nothingMore)
    {
        return [=] (FixedSettings& s) {
            s.mode = ExpressionMode::oneController;
            s.controller = cc;
            s.thin = thin;
            more (s);
        };
    }

    // Thinning is off here, so every change on a sounding pad shows up in the expected list. As
    // above, more runs last: one row uses it to cut the channels to a single one.
    SetUp perNote (int cc, SetUp more = nothingMore)
    {
        return [=] (FixedSettings& s) {
            s.mode = ExpressionMode::controllerPerNote;
            s.controller = cc;
            s.thin = 0.0f;
            more (s);
        };
    }

    //==============================================================================================
    TEST_F (PadExpressionTest, ThinningDropsLevelsCloserThanTheThresholdToTheLastSent)
    {
        for (int value : { 105, 106, 107 })
            touch (4, value);

        // Three readings give two messages: 105 goes out as 63, and of the next two just one gets
        // through, as 64. The default settings are used, so this also covers their threshold.
        EXPECT_EQ (sentBytes(), std::vector<Bytes> ({ polyAftertouch (1, 50, 63), polyAftertouch (1, 50, 64) }));
    }

    struct ExpressionCase
    {
        std::string name;
        // Run on the fixture's settings before the first touch; a row that wants the defaults
        // passes nothingMore.
        SetUp setUp;
        std::vector<std::pair<int, int>> touches; // pad, value
        // In sending order, without the note messages. An empty list means that pressure must send
        // nothing at all, as in the row with expression off.
        std::vector<std::pair<Route, Bytes>> expected;
    };

    using PadExpressionModeTest = PadExpressionCaseTest<ExpressionCase>;

    TEST_P (PadExpressionModeTest, PressureGoesOutAsTheSettingsSay)
    {
        const auto& c = GetParam();
        c.setUp (settings);

        for (const auto& [pad, value] : c.touches)
            touch (pad, value);

        EXPECT_EQ (sentExpression(), c.expected);
    }

    // In the first row pad 1 at 100 gives 60. Pad 2 at 50 leaves the maximum at 100, so 60 goes
    // out again; pad 1 falling to 40 leaves pad 2's 50 the largest, which gives 30. In the tied
    // row, pad 1 dropping to 50 still gives 60, because pad 2 holds 100. The mono row differs: pad
    // 5 at 50 gives 30 although pad 4 is still down at 105, and pad 4 rising to 150 only repeats
    // 30.
    INSTANTIATE_TEST_SUITE_P (
        Table, PadExpressionModeTest,
        ::testing::Values (ExpressionCase { "OneControllerFollowsTheLargestCurrentReading",
                                            oneController (7, 0.0f),
                                            { { 1, 100 }, { 2, 50 }, { 1, 40 }, { 2, 51 } },
                                            { { Route::expression, controller (1, 7, 60) },
                                              { Route::expression, controller (1, 7, 60) },
                                              { Route::expression, controller (1, 7, 30) },
                                              { Route::expression, controller (1, 7, 30) } } },
                           ExpressionCase { "OneControllerKeepsTheMaximumWhileATiedPadHoldsIt",
                                            oneController (7, 0.0f),
                                            { { 1, 100 }, { 2, 100 }, { 1, 50 }, { 2, 30 }, { 1, 0 } },
                                            { { Route::expression, controller (1, 7, 60) },
                                              { Route::expression, controller (1, 7, 60) },
                                              { Route::expression, controller (1, 7, 60) },
                                              { Route::expression, controller (1, 7, 30) },
                                              { Route::expression, controller (1, 7, 18) } } },
                           // The value sent is kept in pad 0's slot whichever pad moved: pad 0 thins against it,
                           // every other pad against a slot that stays 0.
                           ExpressionCase { "OneControllerThinsPad0AgainstTheSharedSlot",
                                            oneController (7, 1.0f),
                                            { { 0, 100 }, { 0, 101 }, { 0, 100 } },
                                            { { Route::expression, controller (1, 7, 60) }, { Route::expression, controller (1, 7, 61) } } },
                           ExpressionCase { "OneControllerNeverThinsOtherPads",
                                            oneController (7, 1.0f),
                                            { { 5, 100 }, { 5, 101 }, { 5, 100 } },
                                            { { Route::expression, controller (1, 7, 60) },
                                              { Route::expression, controller (1, 7, 61) },
                                              { Route::expression, controller (1, 7, 60) } } },
                           // The lift of pad 5 is thinned against its own slot, still 0; with no pad touched the
                           // controller goes back to rest all the same, and pad 0 is thinned against rest next.
                           ExpressionCase { "ALiftThatThinningHeldBackStillReturnsTheControllerToRest",
                                            oneController (7, 1.0f),
                                            { { 5, 100 }, { 5, 0 }, { 0, 100 } },
                                            { { Route::expression, controller (1, 7, 60) },
                                              { Route::expression, controller (1, 7, 0) },
                                              { Route::expression, controller (1, 7, 60) } } },
                           // Pad value 120 is given level 64.5 of 127 here.
                           ExpressionCase { "FourteenBitPairCoarseFirst",
                                            oneController (1, 1.0f,
                                                           [] (FixedSettings& s) {
                                                               // Static because the settings keep only its address,
                                                               // which is used by the touches after this function
                                                               // has returned. Level 64.5 is sent as 64 on
                                                               // controller 1, and its remaining half as 63 on
                                                               // controller 33, which is 1 + 32.
                                                               static const StraightLine curve { { 120, 64.5f / 127.0f } };
                                                               s.hiRes = true;
                                                               s.curve = &curve;
                                                           }),
                                            { { 4, 120 } },
                                            { { Route::expression, controller (1, 1, 64) }, { Route::expression, controller (1, 33, 63) } } },
                           ExpressionCase { "ChannelPressureOnTheBaseChannel",
                                            oneController (-1, 1.0f, [] (FixedSettings& s) { s.channel = 3; }),
                                            { { 4, 105 } },
                                            { { Route::expression, channelPressure (3, 63) } } },
                           ExpressionCase { "ChannelPressureTakesTheExpressionRoute",
                                            oneController (-1, 1.0f),
                                            { { 4, 105 } },
                                            { { Route::expression, channelPressure (1, 63) } } },
                           ExpressionCase { "PolyAftertouchStaysOnTheMainPort", nothingMore, { { 4, 105 } }, { { Route::main, polyAftertouch (1, 50, 63) } } },
                           // Pad 5 (note 52) takes the note over from pad 4, which stays down.
                           ExpressionCase { "PolyAftertouchOfAPadWithoutANoteSendsNothing",
                                            [] (FixedSettings& s) {
                                                // The third touch raises pad 4 to 150, but the
                                                // sounding note is now pad 5's, so the list ends
                                                // after two messages.
                                                s.polyMonoMode = PolyMono::monoLegato;
                                                s.notes[5] = 52;
                                            },
                                            { { 4, 105 }, { 5, 105 }, { 4, 150 } },
                                            { { Route::main, polyAftertouch (1, 50, 63) }, { Route::main, polyAftertouch (1, 52, 63) } } },
                           ExpressionCase { "MonoOneControllerFollowsTheSoundingPad",
                                            oneController (7, 0.0f, [] (FixedSettings& s) { s.polyMonoMode = PolyMono::monoLegato; }),
                                            { { 4, 105 }, { 5, 50 }, { 4, 150 } },
                                            { { Route::expression, controller (1, 7, 63) },
                                              { Route::expression, controller (1, 7, 30) },
                                              { Route::expression, controller (1, 7, 30) } } },
                           ExpressionCase { "PerNoteControllerOnTheNotesChannel",
                                            perNote (7),
                                            { { 4, 105 }, { 4, 150 } },
                                            { { Route::expression, controller (2, 7, 63) }, { Route::expression, controller (2, 7, 90) } } },
                           // Pad 4's channel goes to pad 5, and back to rest on the way.
                           ExpressionCase { "PerNoteControllerOfAPadThatLostItsChannelSendsNothing",
                                            perNote (7, [] (FixedSettings& s) { s.multiChannels = 1; }),
                                            { { 4, 105 }, { 5, 105 }, { 4, 150 } },
                                            { { Route::expression, controller (1, 7, 63) },
                                              { Route::expression, controller (1, 7, 0) },
                                              { Route::expression, controller (1, 7, 63) } } },
                           ExpressionCase { "Off", [] (FixedSettings& s) { s.mode = ExpressionMode::expressionOff; }, { { 4, 105 }, { 4, 150 } }, {} }),
        CaseName());

    // Pressure goes to the note the pad sounds, where it went out, whatever a transposition or a
    // change of channel did to the table since.
    TEST_F (PadExpressionTest, PolyAftertouchGoesToTheNoteAsItWentOut)
    {
        touch (4, 105);
        // The pad is still down on note 50, channel 1. Looking the note up afresh at the next
        // touch would give note 51 on channel 3; the expected bytes keep the old pair, which is
        // also what the receiver is sounding.
        settings.notes[4] += 1;
        settings.channel = 3;
        touch (4, 150);

        EXPECT_EQ (sentBytes(), std::vector<Bytes> ({ polyAftertouch (1, 50, 63), polyAftertouch (1, 50, 90) }));
    }

    // The next note on the channel does not begin from this one's pressure.
    TEST_F (PadExpressionTest, AnOwnedChannelsControllerGoesBackToRestAsItsNoteStops)
    {
        perNote (7) (settings);
        touch (4, 150);
        touch (4, 0);

        // Reads every message, since the order is the point: the controller returns to 0 after the
        // note off. Reading 150 gives velocity 91 but controller value 90, so the two are not
        // worked out alike.
        EXPECT_EQ (midi.bytes(), std::vector<Bytes> ({ noteOn (2, 50, 91), controller (2, 7, 90), noteOff (2, 50), controller (2, 7, 0) }));
    }

    struct RestCase
    {
        std::string name;
        SetUp setUp;
        // Order counts: the high-resolution pair goes back coarse first, 1 and then 33. The poly
        // aftertouch row is empty because no controller was moved.
        std::vector<Bytes> toRest; // for the pad held at 150
    };

    using PadExpressionRestTest = PadExpressionCaseTest<RestCase>;

    // As each controller went out, so a change of output made after it leaves none behind; once
    // back, none goes out again.
    TEST_P (PadExpressionRestTest, ReturnsEachControllerAwayFromRestToRest)
    {
        GetParam().setUp (settings);
        touch (4, 150);
        // Drops the note on and the pressure of the touch, so that only what the return sends is
        // compared.
        midi.clear();

        expression.returnControllersToRest();
        EXPECT_EQ (sentBytes(), GetParam().toRest);

        midi.clear();
        // The pad is still held at 150 in this second call. Nothing may go out, which shows that
        // the first call recorded the controllers as being at rest.
        expression.returnControllersToRest();
        EXPECT_TRUE (midi.bytes().empty());
    }

    INSTANTIATE_TEST_SUITE_P (Table, PadExpressionRestTest,
                              ::testing::Values (RestCase { "AController", oneController (1, 0.0f), { controller (1, 1, 0) } },
                                                 RestCase { "ChannelPressure", oneController (channelPressureController, 0.0f), { channelPressure (1, 0) } },
                                                 RestCase { "AHiResPair",
                                                            oneController (1, 0.0f, [] (FixedSettings& s) { s.hiRes = true; }),
                                                            { controller (1, 1, 0), controller (1, 33, 0) } },
                                                 RestCase { "APerNoteController", perNote (7), { controller (2, 7, 0) } },
                                                 RestCase { "PolyAftertouchHasNone", [] (FixedSettings&) {}, {} }),
                              CaseName());

    //==============================================================================================
    struct MaximumCase
    {
        std::string name;
        std::vector<std::pair<int, int>> readings; // pad, value
        // One entry for each reading, so both lists must have the same length.
        std::vector<int> maximumAfterEach;
    };

    using PadExpressionMaximumTest = PadExpressionCaseTest<MaximumCase>;

    TEST_P (PadExpressionMaximumTest, KeepsTheLargestReading)
    {
        std::vector<int> maximum;

        for (const auto& [pad, value] : GetParam().readings)
        {
            // Only the tracked maximum is looked at here, so the move goes through sounding()
            // rather than the reading() that touch() uses, and no messages are checked.
            expression.padMoved (notes.sounding (expression.moveOf (pad, value)));
            maximum.push_back (expression.maximum());
        }

        EXPECT_EQ (maximum, GetParam().maximumAfterEach);
    }

    // In the second row pad 2 falls from 80 to 10 and the answer must come from the pads still
    // down: 60 from pad 3, then 50 from pad 1 once pad 3 lifts. In the row with the repeated
    // reading, pad 1 reports 80 twice and then 10. Counting it twice would leave one holder too
    // many and keep the maximum at 80 instead of 40.
    INSTANTIATE_TEST_SUITE_P (
        Table, PadExpressionMaximumTest,
        ::testing::Values (
            MaximumCase { "ALargerReadingTakesOver", { { 1, 50 }, { 2, 80 }, { 3, 60 } }, { 50, 80, 80 } },
            MaximumCase { "TheLastPadAtTheMaximumFallingRescans", { { 1, 50 }, { 2, 80 }, { 3, 60 }, { 2, 10 }, { 3, 0 } }, { 50, 80, 80, 60, 50 } },
            MaximumCase { "ATiedPadHoldsTheMaximum", { { 1, 80 }, { 2, 80 }, { 1, 20 }, { 2, 30 } }, { 80, 80, 80, 30 } },
            MaximumCase { "APadStayingAtTheMaximumIsCountedOnce", { { 1, 80 }, { 1, 80 }, { 2, 40 }, { 1, 10 } }, { 80, 80, 80, 40 } },
            MaximumCase { "EveryPadUpIsZero", { { 1, 50 }, { 2, 50 }, { 1, 0 }, { 2, 0 } }, { 50, 50, 50, 0 } }),
        CaseName());

    TEST_F (PadExpressionTest, SilenceReturnsTheControllersToRestAndForgetsTheReadings)
    {
        oneController (7, 0.0f) (settings);
        touch (4, 150);
        midi.clear();

        // Notes are stopped first and the controllers reset second; the expected bytes have the
        // note off ahead of the controller's 0 accordingly.
        notes.stopAll();
        expression.silence();

        EXPECT_EQ (midi.bytes(), std::vector<Bytes> ({ noteOff (1, 50), controller (1, 7, 0) }));
        // With no reading left behind, a pad that was down before the silence cannot hold the
        // maximum up afterwards.
        EXPECT_EQ (expression.reading (4), 0);
        EXPECT_EQ (expression.maximum(), 0);
    }
}

} // namespace padloom
