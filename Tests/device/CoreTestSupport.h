#pragma once

#include "device/Manta.h"
#include "support/CaseName.h"
#include "support/HidDouble.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace padloom
{

using EventLog = std::vector<std::string>;

/*
    A client (or device) that writes each event it receives into a shared log as one line, such
    as "Pad 1 2 10 210", prefixed with its name when it has one, so that tests can compare the
    order of events across sensors and clients.
*/
template <typename Base>
class Recording : public Base
{
public:
    explicit Recording (EventLog& eventLog, std::string clientName = {}) : log (eventLog), name (std::move (clientName)) {}

    void padEvent (int row, int column, int id, int value) override { record ("Pad " + join ({ row, column, id, value })); }

    void sliderEvent (int id, int value) override { record ("Slider " + join ({ id, value })); }

    void buttonEvent (int id, int value) override { record ("Button " + join ({ id, value })); }

    void padVelocityEvent (int row, int column, int id, int velocity) override { record ("PadVelocity " + join ({ row, column, id, velocity })); }

    void buttonVelocityEvent (int id, int velocity) override { record ("ButtonVelocity " + join ({ id, velocity })); }

    void frameEvent (uint8_t* frame) override
    {
        lastFrame.assign (frame, frame + HidDouble::MantaReport::size);
        record ("Frame");
    }

    // The decoded frame of the last frameEvent.
    std::vector<uint8_t> lastFrame;

private:
    static std::string join (std::initializer_list<int> values)
    {
        std::string text;
        for (int value : values)
            text += (text.empty() ? "" : " ") + std::to_string (value);
        return text;
    }

    void record (const std::string& event) { log.push_back (name.empty() ? event : name + " " + event); }

    EventLog& log;
    std::string name;
};

using RecordingManta = Recording<Manta>;
using RecordingClient = Recording<MantaListener>;

// The exception of type Exception that action throws, or nothing (a failure) when it throws none.
template <typename Exception, typename Action>
std::optional<Exception> thrownBy (Action&& action)
{
    try
    {
        action();
    }
    catch (const Exception& caught)
    {
        return caught;
    }

    ADD_FAILURE() << "no exception thrown";
    return std::nullopt;
}

// Every test starts from an empty virtual bus, and no test may hand a closed handle to hidapi.
class CoreTest : public ::testing::Test
{
protected:
    void SetUp() override { HidDouble::reset(); }

    void TearDown() override { EXPECT_EQ (HidDouble::closedHandleUseCount(), 0); }

    // Service passes until the device has nothing left to send; the reports its controller got.
    static std::vector<HidDouble::Report> drain (MantaUSB& device, HidDouble::Controller controller)
    {
        for (int pass = 0; pass < 100 && device.messageQueued(); ++pass)
            MantaUSB::handleEvents();

        return HidDouble::takeWrittenReports (controller);
    }
};

// A device connected to controller 0, fed one input report at a time. The fixture that derives
// from it owns the device and names it in device().
class ConnectedTest : public CoreTest
{
protected:
    void SetUp() override
    {
        CoreTest::SetUp();
        HidDouble::attach (L"1");
        device().connect (0);
    }

    virtual MantaUSB& device() = 0;

    // The events that one report raises in a pass.
    EventLog receive (const HidDouble::MantaReport& report)
    {
        log.clear();
        HidDouble::queueInput (0, report);
        MantaUSB::handleEvents();
        return log;
    }

    EventLog log;
};

} // namespace padloom
