#include <atomic>
#include <chrono>
#include <memory>
#include <string>

#include "ui/panel/PanelTestSupport.h"
#include "reliability/ReliabilitySupport.h"

namespace padloom
{

// A thousand times over: play, lose the controller (a failed read or a failed write), let the
// engine thread end by itself, and reconnect as the connect button does. Whatever goes wrong
// once in a thousand unplugs shows here: a second engine thread, a handle left open or used
// after its close, LEDs left lit, a note left sounding.
namespace
{
    using namespace std::chrono_literals;
    using namespace Reliability;

    constexpr int cycles = 1000;
    // Automatic connection stays on through a loss; no controller comes back here but by a click.
    const juce::String lostAndWaiting = "The Manta was unexpectedly disconnected; waiting for it to come back";

    // Hears the losses the engine reports, beside the panel.
    class LossCounter : public Engine::LossListener
    {
    public:
        void controllerLost() override { ++losses; }

        std::atomic<int> losses { 0 };
    };

    class SoakUnplugTest : public PanelFixture
    {
    };

    TEST_F (SoakUnplugTest, AThousandUnplugsAndReconnectsLeaveOneThreadNoHandleDarkLedsAndNoNoteOn)
    {
        build (Bus::withController);
        ASSERT_TRUE (engine().isThreadRunning());

        LossCounter lossCounter;
        engine().addLossListener (&lossCounter);
        model().pollInterval = 1;
        auto midi = std::make_unique<MidiCapture> (instrument->midiIO);

        int failures = 0;

        for (int cycle = 0; cycle < cycles && failures < 5; ++cycle)
        {
            SCOPED_TRACE ("cycle " + std::to_string (cycle));
            const bool byWrite = cycle % 2 == 1;
            const int padA = cycle % 48, padB = (cycle * 7 + 3) % 48;

            // Touch two pads (the second harder), lift the first, then the second: every mode
            // of note handing-over gets its turn.
            HidDouble::queueInput (controller, HidDouble::MantaReport().pad (padA, 40 + cycle % 60));
            HidDouble::queueInput (controller, HidDouble::MantaReport().pad (padA, 60).pad (padB, 90));
            HidDouble::queueInput (controller, HidDouble::MantaReport().pad (padB, 100));
            HidDouble::queueInput (controller, HidDouble::MantaReport());
            const bool consumed = HidDouble::waitForInputConsumed (controller, 5s);

            // A failed write needs a write: a full LED refresh makes one.
            if (byWrite)
            {
                HidDouble::failNextWrite (controller);
                model().postLedRefresh (Settings::refreshAllPads);
            }
            else
            {
                HidDouble::failNextRead (controller);
            }

            const int lossesBefore = lossCounter.losses;
            const bool ended = pumpUntil ([&] { return ! engine().isThreadRunning() && lossCounter.losses > lossesBefore; });
            const auto written = HidDouble::writtenReports (controller);

            const bool cycleOk = consumed && ended && lossCounter.losses == lossesBefore + 1 && panel->statusLabel.getText() == lostAndWaiting
                                 && HidDouble::openHandleCount() == 0 && ! written.empty() && HidDouble::allLedsDark (written.back())
                                 && notesLeftOn (midi->bytes()).empty();

            EXPECT_TRUE (consumed);
            EXPECT_TRUE (ended);
            EXPECT_EQ (lossCounter.losses, lossesBefore + 1);
            EXPECT_EQ (panel->statusLabel.getText(), lostAndWaiting);
            EXPECT_EQ (HidDouble::openHandleCount(), 0);
            EXPECT_TRUE (! written.empty() && HidDouble::allLedsDark (written.back()));
            EXPECT_TRUE (notesLeftOn (midi->bytes()).empty());
            failures += cycleOk ? 0 : 1;

            // The next mono or poly mode for the next cycle, set while no thread runs.
            model().polyMono = Settings::polyMonoModes[(size_t) cycle % Settings::polyMonoModes.size()];
            engine().clearHeldPads();

            panel->topBar.connectButton.onClick();
            EXPECT_TRUE (panel->topBar.connectButton.getToggleState());
            EXPECT_TRUE (engine().isThreadRunning());
            EXPECT_EQ (HidDouble::openHandleCount(), 1);
        }

        EXPECT_TRUE (notesLeftOn (midi->bytes()).empty());

        // The cycles did play: at least one note began in each.
        int noteOns = 0;
        for (const auto& m : midi->bytes())
            noteOns += m.size() == 3 && (m[0] & 0xF0) == 0x90 && m[2] > 0 ? 1 : 0;
        EXPECT_GE (noteOns, cycles);
        midi.reset();
        engine().removeLossListener (&lossCounter);
        close();

        EXPECT_EQ (HidDouble::mostHandlesOpen(), 1) << "a run began before the one before it had closed the device";
        EXPECT_EQ (HidDouble::openHandleCount(), 0);
        EXPECT_EQ (HidDouble::closedHandleUseCount(), 0);
        EXPECT_EQ (HidDouble::openCount(), cycles + 1);
        EXPECT_TRUE (HidDouble::allLedsDark (HidDouble::writtenReports (controller).back()));
    }
}

} // namespace padloom
