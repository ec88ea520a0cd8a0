#pragma once

#include <functional>
#include <memory>
#include <utility>

#include <gtest/gtest.h>

#include "ui/MainPanel.h"
#include "support/HidDouble.h"
#include "support/StubControllerEvents.h"

namespace padloom
{

// The panel's controls and the settings, named in the tables of cases. A control is reached
// through the region that holds it: inRegion<&MainPanel::topBar, &TopBar::channelBox>.
template <typename Member>
using PanelMember = Member& (*) (MainPanel&);
template <typename Member>
using SettingsMember = Member Settings::*;

template <auto region, auto member>
auto& inRegion (MainPanel& panel)
{
    return (panel.*region).*member;
}

// Empty where a window can open, else why not: a window of its own (a dialog, the monitor) needs
// an X server, which the rest of the panel's tests do without. A test that opens one skips with
// this reason instead of ending the whole program where there is no display.
inline juce::String whyNoWindowCanOpen()
{
    if (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() == nullptr)
        return "opens a window, which needs an X display (DISPLAY unset or its server unreachable); "
               "scripts/test.sh starts Xvfb";

    return {};
}

// Runs the message loop until the condition holds or the time is up, and tells whether it holds.
// The engine thread reports a lost controller through the message loop, and a triggered click
// arrives as a posted message.
inline bool pumpUntil (const std::function<bool()>& condition, int timeoutMs = 5000)
{
    const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;

    while (! condition())
    {
        if (juce::Time::getMillisecondCounter() > deadline)
            return false;

        juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
    }

    return true;
}

// Stands in for the file dialog: remembers what it was asked and answers when the test says so.
class FakeFileAsker : public FileAsker
{
public:
    enum class Question
    {
        none,
        save,
        load,
        open,
        folder
    };

    void askForFileToSave (Answer answer) override { ask (Question::save, std::move (answer)); }
    void askForFileToLoad (Answer answer) override { ask (Question::load, std::move (answer)); }

    void askForFileToOpen (const juce::String&, const juce::String& filePatterns, Answer answer) override
    {
        patterns = filePatterns;
        ask (Question::open, std::move (answer));
    }

    void askForFolder (const juce::String&, Answer answer) override { ask (Question::folder, std::move (answer)); }

    void answer (const juce::File& file)
    {
        ASSERT_TRUE (pending != nullptr);
        std::exchange (pending, nullptr) (file);
    }

    Question question = Question::none;
    juce::String patterns; // of the last file to open
    int questionsAsked = 0;
    Answer pending;

private:
    void ask (Question asked, Answer answerWith)
    {
        question = asked;
        ++questionsAsked;
        pending = std::move (answerWith);
    }
};

// The instrument and its main panel built as the application builds them, on a virtual bus that is empty or holds one
// controller with the serial number 12345, so that its constructor finds what the test wants.
// The instrument hears of controllers coming and going from controllerEvents, which tells only
// what the test says, never of a controller on the machine. Ending the instrument is what closing
// the window ends with: close() does both.
class PanelFixture : public ::testing::Test
{
protected:
    enum class Bus
    {
        empty,
        withController
    };

    static constexpr int serial = 12345;

    void build (Bus bus)
    {
        close();
        HidDouble::reset();
        controller = -1;

        auto events = std::make_unique<StubControllerEvents>();
        controllerEvents = events.get();

        if (bus == Bus::withController)
        {
            controller = HidDouble::attach (juce::String (serial).toWideCharPointer());
            events->attached = 1;
        }

        instrument = std::make_unique<Instrument> (std::move (events));
        panel = std::make_unique<MainPanel> (*instrument);
    }

    // As the application ends: the window goes, then the instrument.
    void close()
    {
        panel.reset();
        instrument.reset();
    }

    Settings& model() { return instrument->settings; }

    // The panel's file dialog replaced by a stand-in that the test answers.
    FakeFileAsker* fakeFileAsker()
    {
        auto fake = std::make_unique<FakeFileAsker>();
        auto* asker = fake.get();
        panel->fileAsker = std::move (fake);
        return asker;
    }

    // A folder of the test's own (ctest runs tests in parallel processes), gone with the fixture.
    juce::File scratchFolder (const juce::String& name)
    {
        scratch = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile (name + "-" + juce::Uuid().toString());
        scratch.createDirectory();
        return scratch;
    }

    ~PanelFixture() override
    {
        close();

        if (scratch != juce::File())
            scratch.deleteRecursively();
    }
    Engine& engine() { return instrument->engine; }

    // What the status line of a panel that has just started says: the shown editor's help or,
    // where the MIDI ports could not be made (a machine without a sequencer, as a build machine),
    // why not.
    juce::String startStatus (const juce::String& help = "double click to add or remove points") const
    {
        const auto noMidi = instrument->midiIO.unavailableReason();
        return noMidi.isEmpty() ? help : "No MIDI ports: " + noMidi;
    }

    // As the user clicks: the click arrives as a message.
    void click (juce::Button& button)
    {
        button.triggerClick();
        juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    }

    // As the user picks an item: the listener runs at once.
    void choose (juce::ComboBox& box, int itemId) { box.setSelectedId (itemId, juce::sendNotificationSync); }

    bool isShown (juce::Component& editor) const { return editor.getParentComponent() == &panel->editorArea && editor.isVisible(); }

    juce::ScopedJuceInitialiser_GUI gui;
    HidDouble::Controller controller = -1;
    std::unique_ptr<Instrument> instrument;
    std::unique_ptr<MainPanel> panel;
    StubControllerEvents* controllerEvents = nullptr; // the instrument's
    juce::File scratch;
};

} // namespace padloom
