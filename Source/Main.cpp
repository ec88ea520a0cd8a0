/*
 * Starts the JUCE application and ties its life to one window. Initialising builds the window,
 * which builds and owns the main panel. The close button goes through systemRequestedQuit to quit,
 * after which JUCE calls shutdown.
 */
#include "MainComponent.h"

#include <juce_gui_basics/juce_gui_basics.h>

class PadloomApplication : public juce::JUCEApplication
{
public:
    PadloomApplication() = default;

    const juce::String getApplicationName() override       { return "Padloom"; }
    const juce::String getApplicationVersion() override    { return "0.62"; }
    bool moreThanOneInstanceAllowed() override             { return true; }

    void initialise (const juce::String&) override
    {
        mainWindow.reset (new MainWindow (getApplicationName()));
    }

    void shutdown() override
    {
        // The window has to go here, while JUCE is still running; the panel it owns goes with it.
        mainWindow = nullptr;
    }

    void anotherInstanceStarted (const juce::String&) override {}

    void systemRequestedQuit() override
    {
        quit();
    }

    class MainWindow : public juce::DocumentWindow
    {
    public:
        explicit MainWindow (const juce::String& name)
            : DocumentWindow (name, juce::Colours::lightgrey, DocumentWindow::allButtons)
        {
            setUsingNativeTitleBar (true);
            // The window deletes the panel. Passing true makes the window fit the panel's own 600
            // x 600, which the next line reads back to centre it.
            setContentOwned (new MainContentComponent(), true);
            centreWithSize (getWidth(), getHeight());
            setResizable (true, true);
            setResizeLimits (500, 500, 1200, 1200);
            setVisible (true);
        }

        void closeButtonPressed() override
        {
            juce::JUCEApplication::getInstance()->systemRequestedQuit();
        }

    private:
        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MainWindow)
    };

private:
    std::unique_ptr<MainWindow> mainWindow;
};

START_JUCE_APPLICATION (PadloomApplication)
