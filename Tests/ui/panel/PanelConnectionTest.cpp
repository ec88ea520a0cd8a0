#include <algorithm>
#include <chrono>
#include <random>
#include <string>
#include <thread>
#include <utility>

#include "PanelTestSupport.h"
#include "support/EngineRuns.h"
#include "support/ListeningSynth.h"
#include "support/StuckEngine.h"

namespace padloom
{

// Connecting, disconnecting and losing the controller, by a click and by itself, and closing the
// panel with the engine thread in each of its states.
namespace
{
    using namespace std::chrono_literals;

    class PanelConnectionTest : public PanelFixture
    {
    protected:
        bool engineRuns() { return engine().isThreadRunning(); }

        bool engineEnds()
        {
            return pumpUntil ([this] { return ! engineRuns(); });
        }

        bool showsConnected (int serialNumber)
        {
            return panel->topBar.connectButton.getToggleState() && panel->topBar.connectButton.getButtonText() == "Connected to " + juce::String (serialNumber);
        }

        bool showsDisconnected() { return ! panel->topBar.connectButton.getToggleState() && panel->topBar.connectButton.getButtonText() == "Connect"; }
    };

    //==============================================================================================
    TEST_F (PanelConnectionTest, StartsDisconnectedWithoutAController)
    {
        build (Bus::empty);

        EXPECT_TRUE (showsDisconnected());
        EXPECT_FALSE (engineRuns());
        EXPECT_EQ (panel->connectedSerial, 0);

        // Where the sequencer is missing the first thing said is why there is no MIDI, and the
        // panel works on.
        EXPECT_EQ (panel->statusLabel.getText(), startStatus());

        click (panel->topBar.connectButton);

        EXPECT_TRUE (showsDisconnected());
        EXPECT_EQ (panel->statusLabel.getText(), "Could not find an attached Manta.");
        EXPECT_FALSE (engineRuns());
    }

    TEST_F (PanelConnectionTest, ConnectsAtStartAndLightsThePads)
    {
        build (Bus::withController);

        EXPECT_TRUE (showsConnected (serial));
        EXPECT_TRUE (engineRuns());
        EXPECT_EQ (panel->connectedSerial, serial);
        EXPECT_EQ (panel->statusLabel.getText(), startStatus());

        // The first pass that finds the refresh request lights the pads of the isomorphic layout.
        ASSERT_TRUE (HidDouble::waitForWrittenReports (controller, 1, 5s));
        EXPECT_FALSE (HidDouble::allLedsDark (HidDouble::writtenReports (controller).front()));
    }

    TEST_F (PanelConnectionTest, ConnectButtonConnectsAndDisconnects)
    {
        build (Bus::empty);
        controller = HidDouble::attach (L"12345");

        click (panel->topBar.connectButton);
        EXPECT_TRUE (showsConnected (serial));
        EXPECT_EQ (panel->statusLabel.getText(), "Connected successfully to serial 12345");
        EXPECT_TRUE (engineRuns());
        EXPECT_TRUE (HidDouble::waitForWrittenReports (controller, 1, 5s));

        click (panel->topBar.connectButton);
        EXPECT_TRUE (showsDisconnected());
        EXPECT_EQ (panel->statusLabel.getText(), "Disconnected");

        // The thread clears the LEDs and closes the device on its way out.
        ASSERT_TRUE (engineEnds());
        EXPECT_EQ (HidDouble::openHandleCount(), 0);
        EXPECT_TRUE (HidDouble::allLedsDark (HidDouble::writtenReports (controller).back()));
        EXPECT_FALSE (engine().isDeviceConnected());
    }

    // While automatic connection works, the loss says that Padloom waits for the controller; when
    // no news of controllers can come, nothing would bring it back but a click.
    TEST_F (PanelConnectionTest, UnpluggingShowsTheLossAndAnotherControllerCanBeConnected)
    {
        const std::pair<bool, juce::String> lossTextWhileWatching[] = {
            { true, "The Manta was unexpectedly disconnected; waiting for it to come back" },
            { false, "The Manta was unexpectedly disconnected" },
        };

        for (const auto& [watching, lossText] : lossTextWhileWatching)
        {
            SCOPED_TRACE (watching ? "watching for controllers" : "not watching");
            build (Bus::withController);
            controllerEvents->watching = watching;

            HidDouble::detach (controller);

            ASSERT_TRUE (pumpUntil ([this, &text = lossText] { return panel->statusLabel.getText() == text; }));
            EXPECT_TRUE (showsDisconnected());
            ASSERT_TRUE (engineEnds());
            EXPECT_EQ (HidDouble::openHandleCount(), 0);

            controller = HidDouble::attach (L"54321");
            click (panel->topBar.connectButton);

            EXPECT_TRUE (showsConnected (54321));
            EXPECT_EQ (panel->connectedSerial, 54321);
            EXPECT_EQ (panel->statusLabel.getText(), "Connected successfully to serial 54321");
            EXPECT_TRUE (engineRuns());
        }
    }

    // A second click right after a disconnect finds the old thread still ending: it waits for it
    // and then connects, with one thread and one open device.
    TEST_F (PanelConnectionTest, ConnectingWhileTheOldThreadEndsWaitsForIt)
    {
        build (Bus::withController);

        panel->topBar.connectButton.triggerClick();
        panel->topBar.connectButton.triggerClick();
        juce::MessageManager::getInstance()->runDispatchLoopUntil (50);

        EXPECT_TRUE (showsConnected (serial));
        EXPECT_EQ (panel->statusLabel.getText(), "Connected successfully to serial 12345");
        EXPECT_TRUE (engineRuns());
        EXPECT_TRUE (engine().isDeviceConnected());
        EXPECT_EQ (HidDouble::openCount(), 2);
        EXPECT_EQ (HidDouble::openHandleCount(), 1);
    }

    TEST_F (PanelConnectionTest, ConnectingIsRefusedWhileTheOldThreadCannotEnd)
    {
        build (Bus::empty);
        StuckEngine stuck (instrument->midiIO);
        controller = HidDouble::attach (L"12345");
        click (panel->topBar.connectButton);
        ASSERT_TRUE (engineRuns());

        HidDouble::queueInput (controller, HidDouble::MantaReport().pad (0, 100));
        ASSERT_TRUE (stuck.waitUntilStuck());

        click (panel->topBar.connectButton);
        ASSERT_EQ (panel->statusLabel.getText(), "Disconnected");
        click (panel->topBar.connectButton);

        EXPECT_TRUE (showsDisconnected());
        EXPECT_EQ (panel->statusLabel.getText(), "The Manta is still disconnecting; please try again");
        EXPECT_EQ (HidDouble::openCount(), 1);

        stuck.release();
        ASSERT_TRUE (engineEnds());
        click (panel->topBar.connectButton);

        EXPECT_TRUE (showsConnected (serial));
        EXPECT_TRUE (engineRuns());
        EXPECT_EQ (HidDouble::openHandleCount(), 1);
    }

    // The loss arrives as a message after the run has ended. A click on Connect that comes first
    // connects again, and the late news of the old run does not undo what the click shows.
    TEST_F (PanelConnectionTest, AConnectClickedBeforeTheLossArrivesIsNotUndone)
    {
        build (Bus::withController);
        HidDouble::detach (controller);
        ASSERT_TRUE (engine().waitForThreadToExit (5000));
        EXPECT_TRUE (showsConnected (serial)); // the news has not been dispatched yet

        controller = HidDouble::attach (L"54321");
        panel->topBar.connectButton.onClick();
        juce::MessageManager::getInstance()->runDispatchLoopUntil (100);

        EXPECT_TRUE (showsConnected (54321));
        EXPECT_EQ (panel->statusLabel.getText(), "Connected successfully to serial 54321");
        EXPECT_TRUE (engineRuns());
    }

    //==============================================================================================
    // A loss whose news is still on its way when the window closes: the message finds no panel
    // and no engine, and is dropped. (Under AddressSanitizer a call into the destroyed panel
    // would be reported here.)
    TEST_F (PanelConnectionTest, ALossRacingWithTheWindowCloseTellsNoDestroyedPanel)
    {
        for (const bool runEndedFirst : { true, false })
        {
            SCOPED_TRACE (runEndedFirst ? "the run had ended" : "the run was ending");
            build (Bus::withController);
            HidDouble::failNextRead (controller);

            if (runEndedFirst)
            {
                EXPECT_TRUE (engine().waitForThreadToExit (5000));
            }

            close();
            juce::MessageManager::getInstance()->runDispatchLoopUntil (100);

            EXPECT_EQ (HidDouble::openHandleCount(), 0);
            EXPECT_EQ (HidDouble::closedHandleUseCount(), 0);
        }
    }

    TEST_F (PanelConnectionTest, ClosingWhileConnectedLeavesEveryLedDarkAndTheDeviceClosed)
    {
        build (Bus::withController);
        ASSERT_TRUE (HidDouble::waitForWrittenReports (controller, 1, 5s));
        ASSERT_FALSE (HidDouble::allLedsDark (HidDouble::writtenReports (controller).back()));

        close();

        EXPECT_TRUE (HidDouble::allLedsDark (HidDouble::writtenReports (controller).back()));
        EXPECT_EQ (HidDouble::openHandleCount(), 0);
        EXPECT_EQ (HidDouble::closedHandleUseCount(), 0);
    }

    // The engine thread may be busy with news for the message thread (a lost controller, or a
    // repaint after a device button transposed) while the message thread closes the window and
    // serves no one. Told to exit, as the panel's destructor tells it, the thread must end by itself through
    // its exit steps rather than wait for the message thread for ever. (The test allows more than
    // the destructor's 200 ms only so that a loaded machine cannot fail it.)
    TEST_F (PanelConnectionTest, AnEngineWaitingForTheMessageThreadStillEndsWhenTheWindowCloses)
    {
        struct Situation
        {
            const char* what;
            void (*cause) (HidDouble::Controller);
            int firstIsoNote;
        };
        const Situation situations[] = {
            { "controller lost", [] (HidDouble::Controller c) { HidDouble::detach (c); }, 30 },
            { "device button transposes",
              [] (HidDouble::Controller c) {
                  HidDouble::queueInput (c, HidDouble::MantaReport().button (0, 100));
                  HidDouble::queueInput (c, HidDouble::MantaReport().button (0, 100));
              },
              18 },
        };

        for (const auto& situation : situations)
        {
            build (Bus::withController);
            ASSERT_TRUE (HidDouble::waitForWrittenReports (controller, 1, 5s));
            SCOPED_TRACE (situation.what);

            // The message loop does not run here: a repaint soon waits for it, and the news of a
            // loss waits in its queue while the thread ends by itself.
            situation.cause (controller);

            for (int tries = 0; tries < 500 && model().isoLayout.isoNote[0] != situation.firstIsoNote; ++tries)
                std::this_thread::sleep_for (10ms);

            ASSERT_EQ (model().isoLayout.isoNote[0], situation.firstIsoNote);
            std::this_thread::sleep_for (50ms);

            engine().shutdown();
            const bool ended = engine().waitForThreadToExit (5000);

            EXPECT_TRUE (ended);

            close();
            EXPECT_EQ (HidDouble::openHandleCount(), 0);
        }
    }

    //==============================================================================================
    // Connecting by itself: a controller that the kernel announces (the stub, with the controller
    // on the virtual bus) is connected without a click while none is, until a Disconnect click.
    class PanelAutoConnectTest : public PanelConnectionTest
    {
    protected:
        // The synthesizer hears the engine to its end.
        ~PanelAutoConnectTest() override { close(); }

        // A controller with the fixture's serial number is plugged in, and the kernel says so.
        void plugIn()
        {
            controller = HidDouble::attach (juce::String (serial).toWideCharPointer());
            controllerEvents->plugIn();
        }

        void unplug()
        {
            HidDouble::detach (controller);
            controllerEvents->unplug();
        }

        // The output report of a full LED refresh of the active layout in its red and yellow mode:
        // bytes 1-6 the yellow rows, 10 the pad LEDs under the host's control, 11-16 the red rows.
        HidDouble::Report layoutFrame()
        {
            HidDouble::Report report (17, 0);
            const auto& leds = model().activeResolvedLeds();

            for (int pad = 0; pad < NoteLayout::numPads; ++pad)
            {
                const auto bit = (unsigned char) (1 << (pad % 8));

                if (leds[pad] == MantaCommands::Yellow)
                    report[(size_t) (1 + pad / 8)] |= bit;
                else if (leds[pad] == MantaCommands::Red)
                    report[(size_t) (11 + pad / 8)] |= bit;
            }

            report[10] = 0x01;
            return report;
        }

        bool showsTheLayoutOnTheController()
        {
            return pumpUntil ([this] {
                const auto written = HidDouble::writtenReports (controller);
                return ! written.empty() && written.back() == layoutFrame();
            });
        }

        // What an automatic connection shows, on the button as after a click.
        bool showsConnectedAutomatically()
        {
            return showsConnected (serial) && panel->connectedSerial == serial && panel->statusLabel.getText() == "Connected automatically to serial 12345";
        }

        // Presses a pad of the controller, once it is connected, until its note sounds.
        bool holdANote (int pad)
        {
            if (! pumpUntil ([this] { return engine().isRunning(); }))
                return false;

            const int noteOnsBefore = synth->noteOnCount();
            HidDouble::queueInput (controller, HidDouble::MantaReport().pad (pad, 90));
            HidDouble::queueInput (controller, HidDouble::MantaReport().pad (pad, 110));
            return pumpUntil ([&] { return synth->noteOnCount() > noteOnsBefore; });
        }

        const juce::String lostAndWaiting = "The Manta was unexpectedly disconnected; waiting for it to come back";
        std::unique_ptr<ListeningSynth> synth;
    };

    TEST_F (PanelAutoConnectTest, AControllerPluggedInAfterStartConnectsWithoutAClick)
    {
        build (Bus::empty);
        ASSERT_TRUE (showsDisconnected());

        plugIn();

        EXPECT_TRUE (showsConnectedAutomatically());
        EXPECT_TRUE (engineRuns());
        EXPECT_TRUE (showsTheLayoutOnTheController());
    }

    // The pads show the layout as it is now, transposed since the start.
    TEST_F (PanelAutoConnectTest, UnplugAndReplugReconnectWithoutAClick)
    {
        build (Bus::withController);
        ASSERT_TRUE (showsTheLayoutOnTheController());
        click (panel->layoutSettings.semitoneUpButton);

        unplug();
        ASSERT_TRUE (pumpUntil ([this] { return panel->statusLabel.getText() == lostAndWaiting; }));
        EXPECT_TRUE (showsDisconnected());
        ASSERT_TRUE (engineEnds());
        EXPECT_EQ (HidDouble::openHandleCount(), 0);

        plugIn();

        EXPECT_TRUE (showsConnectedAutomatically());
        EXPECT_TRUE (engineRuns());
        EXPECT_EQ (HidDouble::openCount(), 2);
        EXPECT_TRUE (showsTheLayoutOnTheController());
    }

    // udev sets a new node's access rights a little after the kernel announced it, and a node that
    // another program holds opens once it lets go.
    TEST_F (PanelAutoConnectTest, AControllerThatCannotBeOpenedYetConnectsOnceItCan)
    {
        build (Bus::empty);
        controller = HidDouble::attach (L"12345");
        HidDouble::refuseOpen (controller);
        controllerEvents->plugIn();
        juce::MessageManager::getInstance()->runDispatchLoopUntil (2 * AutoConnector::retryIntervalMs);
        EXPECT_TRUE (showsDisconnected());

        HidDouble::refuseOpen (controller, false);

        EXPECT_TRUE (pumpUntil ([this] { return showsConnectedAutomatically(); }));
        EXPECT_TRUE (showsTheLayoutOnTheController());
    }

    TEST_F (PanelAutoConnectTest, ADisconnectClickHoldsAcrossReplugsUntilAConnectClick)
    {
        build (Bus::withController);
        click (panel->topBar.connectButton);
        ASSERT_EQ (panel->statusLabel.getText(), "Disconnected");
        ASSERT_TRUE (engineEnds());

        for (int replug = 0; replug < 2; ++replug)
        {
            unplug();
            plugIn();
            juce::MessageManager::getInstance()->runDispatchLoopUntil (2 * AutoConnector::retryIntervalMs);
        }

        EXPECT_TRUE (showsDisconnected());
        EXPECT_EQ (panel->statusLabel.getText(), "Disconnected");
        EXPECT_FALSE (engineRuns());
        EXPECT_EQ (HidDouble::openCount(), 1);

        // The click says what a click says, and turns automatic connection on again.
        click (panel->topBar.connectButton);
        EXPECT_TRUE (showsConnected (serial));
        EXPECT_EQ (panel->statusLabel.getText(), "Connected successfully to serial 12345");

        unplug();
        ASSERT_TRUE (pumpUntil ([this] { return panel->statusLabel.getText() == lostAndWaiting; }));
        plugIn();
        EXPECT_TRUE (pumpUntil ([this] { return showsConnectedAutomatically(); }));
    }

    // A loose cable: the controller goes and comes back faster than the engine notices, while it
    // plays. However the losses and arrivals interleave, no run starts before the last has ended
    // and no second device is open; in the end the controller that stayed is connected, shows the
    // layout, and nothing sounds.
    TEST_F (PanelAutoConnectTest, TwoHundredFastFlapsEndWithOneEngineThreadTheLayoutAndNoNoteSounding)
    {
        constexpr int flaps = 200;
        std::mt19937 random (2424);
        std::uniform_int_distribution<int> pauseMs (0, 3);

        build (Bus::withController);
        synth = std::make_unique<ListeningSynth> (instrument->midiIO);

        for (int flap = 0; flap < flaps; ++flap)
        {
            // Now and then a held note that the unplug must stop.
            if (flap % 20 == 0 && ! holdANote (flap % 48))
            {
                ADD_FAILURE() << "no note played at flap " << flap;
                break;
            }

            unplug();
            plugIn();
            juce::MessageManager::getInstance()->runDispatchLoopUntil (pauseMs (random));
        }

        EXPECT_TRUE (pumpUntil ([this] { return showsConnectedAutomatically(); }));
        juce::MessageManager::getInstance()->runDispatchLoopUntil (2 * AutoConnector::retryIntervalMs);

        EXPECT_TRUE (showsConnectedAutomatically());
        EXPECT_TRUE (engine().isRunning());
        EXPECT_EQ (EngineRuns::threadCount ("PadloomEngine"), 1);
        EXPECT_EQ (HidDouble::openHandleCount(), 1);
        EXPECT_EQ (HidDouble::mostHandlesOpen(), 1) << "a run began before the one before it had closed the device";
        EXPECT_TRUE (showsTheLayoutOnTheController());
        EXPECT_EQ (synth->soundingCount(), 0);
        EXPECT_GE (synth->noteOnCount(), flaps / 20);

        close();
        EXPECT_EQ (HidDouble::closedHandleUseCount(), 0);
    }
}

} // namespace padloom
