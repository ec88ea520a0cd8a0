#include <chrono>
#include <string>
#include <thread>

#include "PanelTestSupport.h"
#include "support/StuckEngine.h"

// Connecting, disconnecting and losing the controller, and closing the panel with the engine
// thread in each of its states.
namespace
{
    using namespace std::chrono_literals;

    class PanelConnectionTest : public PanelFixture
    {
    protected:
        bool engineRuns() const     { return panel->manta.isThreadRunning(); }

        bool engineEnds()
        {
            return pumpUntil ([this] { return ! engineRuns(); });
        }

        bool showsConnected (int serialNumber)
        {
            return panel->connectButton.getToggleState()
                && panel->connectButton.getButtonText() == "Connected to " + juce::String (serialNumber);
        }

        bool showsDisconnected()
        {
            return ! panel->connectButton.getToggleState() && panel->connectButton.getButtonText() == "Connect";
        }
    };

    //==============================================================================================
    TEST_F (PanelConnectionTest, StartsDisconnectedWithoutAController)
    {
        build (Bus::empty);

        EXPECT_TRUE (showsDisconnected());
        EXPECT_FALSE (engineRuns());
        EXPECT_EQ (panel->connectedSerial, 0);
        EXPECT_EQ (panel->statusLabel.getText(), "double click to add or remove points");

        click (panel->connectButton);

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
        EXPECT_EQ (panel->statusLabel.getText(), "double click to add or remove points");

        // The first pass that finds the refresh request lights the pads of the isomorphic layout.
        ASSERT_TRUE (HidDouble::waitForWrittenReports (controller, 1, 5s));
        EXPECT_FALSE (HidDouble::allLedsDark (HidDouble::writtenReports (controller).front()));
    }

    TEST_F (PanelConnectionTest, ConnectButtonConnectsAndDisconnects)
    {
        build (Bus::empty);
        controller = HidDouble::attach (L"12345");

        click (panel->connectButton);
        EXPECT_TRUE (showsConnected (serial));
        EXPECT_EQ (panel->statusLabel.getText(), "Connected successfully to serial 12345");
        EXPECT_TRUE (engineRuns());
        EXPECT_TRUE (HidDouble::waitForWrittenReports (controller, 1, 5s));

        click (panel->connectButton);
        EXPECT_TRUE (showsDisconnected());
        EXPECT_EQ (panel->statusLabel.getText(), "Disconnected");

        // The thread clears the LEDs and closes the device on its way out.
        ASSERT_TRUE (engineEnds());
        EXPECT_EQ (HidDouble::openHandleCount(), 0);
        EXPECT_TRUE (HidDouble::allLedsDark (HidDouble::writtenReports (controller).back()));
        EXPECT_FALSE (panel->manta.isDeviceConnected());
    }

    TEST_F (PanelConnectionTest, UnpluggingShowsTheLossAndAnotherControllerCanBeConnected)
    {
        build (Bus::withController);

        HidDouble::detach (controller);

        ASSERT_TRUE (pumpUntil ([this] { return panel->statusLabel.getText() == "The Manta was unexpectedly disconnected"; }));
        EXPECT_TRUE (showsDisconnected());
        ASSERT_TRUE (engineEnds());
        EXPECT_EQ (HidDouble::openHandleCount(), 0);

        controller = HidDouble::attach (L"54321");
        click (panel->connectButton);

        EXPECT_TRUE (showsConnected (54321));
        EXPECT_EQ (panel->connectedSerial, 54321);
        EXPECT_TRUE (engineRuns());
    }

    // A second click right after a disconnect finds the old thread still ending: it waits for it
    // and then connects, with one thread and one open device.
    TEST_F (PanelConnectionTest, ConnectingWhileTheOldThreadEndsWaitsForIt)
    {
        build (Bus::withController);

        panel->connectButton.triggerClick();
        panel->connectButton.triggerClick();
        juce::MessageManager::getInstance()->runDispatchLoopUntil (50);

        EXPECT_TRUE (showsConnected (serial));
        EXPECT_EQ (panel->statusLabel.getText(), "Connected successfully to serial 12345");
        EXPECT_TRUE (engineRuns());
        EXPECT_TRUE (panel->manta.isDeviceConnected());
        EXPECT_EQ (HidDouble::openCount(), 2);
        EXPECT_EQ (HidDouble::openHandleCount(), 1);
    }

    TEST_F (PanelConnectionTest, ConnectingIsRefusedWhileTheOldThreadCannotEnd)
    {
        build (Bus::empty);
        StuckEngine stuck (panel->manta.midiIO);
        controller = HidDouble::attach (L"12345");
        click (panel->connectButton);
        ASSERT_TRUE (engineRuns());

        HidDouble::queueInput (controller, HidDouble::MantaReport().pad (0, 100));
        ASSERT_TRUE (stuck.waitUntilStuck());

        click (panel->connectButton);
        ASSERT_EQ (panel->statusLabel.getText(), "Disconnected");
        click (panel->connectButton);

        EXPECT_TRUE (showsDisconnected());
        EXPECT_EQ (panel->statusLabel.getText(), "The Manta is still disconnecting; please try again");
        EXPECT_EQ (HidDouble::openCount(), 1);

        stuck.release();
        ASSERT_TRUE (engineEnds());
        click (panel->connectButton);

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
        ASSERT_TRUE (panel->manta.waitForThreadToExit (5000));
        EXPECT_TRUE (showsConnected (serial));   // the news has not been dispatched yet

        controller = HidDouble::attach (L"54321");
        panel->buttonClicked (&panel->connectButton);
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
            testing::internal::CaptureStdout();
            HidDouble::failNextRead (controller);

            if (runEndedFirst)
            {
                EXPECT_TRUE (panel->manta.waitForThreadToExit (5000));
            }

            panel.reset();
            juce::MessageManager::getInstance()->runDispatchLoopUntil (100);
            const auto printed = testing::internal::GetCapturedStdout();

            EXPECT_EQ (HidDouble::openHandleCount(), 0);
            EXPECT_EQ (HidDouble::closedHandleUseCount(), 0);
            EXPECT_NE (printed.find ("exiting thread"), std::string::npos) << printed;
        }
    }

    TEST_F (PanelConnectionTest, ClosingWhileConnectedLeavesEveryLedDarkAndTheDeviceClosed)
    {
        build (Bus::withController);
        ASSERT_TRUE (HidDouble::waitForWrittenReports (controller, 1, 5s));
        ASSERT_FALSE (HidDouble::allLedsDark (HidDouble::writtenReports (controller).back()));

        testing::internal::CaptureStdout();
        panel.reset();
        const auto printed = testing::internal::GetCapturedStdout();

        EXPECT_TRUE (HidDouble::allLedsDark (HidDouble::writtenReports (controller).back()));
        EXPECT_EQ (HidDouble::openHandleCount(), 0);
        EXPECT_EQ (HidDouble::closedHandleUseCount(), 0);
        EXPECT_NE (printed.find ("should have cleared leds"), std::string::npos) << printed;
    }

    // The engine thread may be busy with news for the message thread (a lost controller, or a
    // repaint after a device button transposed) while the message thread closes the window and
    // serves no one. Told to exit, as the panel's destructor tells it, the thread must end by itself through
    // its exit steps rather than wait for the message thread for ever. (The test allows more than
    // the destructor's 200 ms only so that a loaded machine cannot fail it.)
    TEST_F (PanelConnectionTest, AnEngineWaitingForTheMessageThreadStillEndsWhenTheWindowCloses)
    {
        struct Situation { const char* what; void (*cause) (HidDouble::Controller); int firstIsoNote; };
        const Situation situations[] = {
            { "controller lost", [] (HidDouble::Controller c) { HidDouble::detach (c); }, 30 },
            { "device button transposes", [] (HidDouble::Controller c)
                                          {
                                              HidDouble::queueInput (c, HidDouble::MantaReport().button (0, 100));
                                              HidDouble::queueInput (c, HidDouble::MantaReport().button (0, 100));
                                          }, 18 },
        };

        for (const auto& situation : situations)
        {
            build (Bus::withController);
            ASSERT_TRUE (HidDouble::waitForWrittenReports (controller, 1, 5s));
            SCOPED_TRACE (situation.what);

            // The message loop does not run here: a repaint soon waits for it, and the news of a
            // loss waits in its queue while the thread ends by itself.
            testing::internal::CaptureStdout();
            situation.cause (controller);

            for (int tries = 0; tries < 500 && model().isoLayout.isoNote[0] != situation.firstIsoNote; ++tries)
                std::this_thread::sleep_for (10ms);

            ASSERT_EQ (model().isoLayout.isoNote[0], situation.firstIsoNote);
            std::this_thread::sleep_for (50ms);

            panel->manta.shutdown();
            const bool ended = panel->manta.waitForThreadToExit (5000);
            const auto printed = testing::internal::GetCapturedStdout();

            EXPECT_TRUE (ended);
            EXPECT_NE (printed.find ("exiting thread"), std::string::npos) << printed;

            panel.reset();
            EXPECT_EQ (HidDouble::openHandleCount(), 0);
        }
    }
}
