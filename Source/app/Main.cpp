#include <memory>

#include <juce_gui_basics/juce_gui_basics.h>

#include "app/CommandLine.h"
#include "app/DisplayCheck.h"
#include "app/HeadlessRunner.h"
#include "app/QuitOnSignal.h"
#include "base/Log.h"
#include "ports/AlsaLibMessages.h"
#include "ui/MainPanel.h"
#include "PadloomIcons.h"

namespace padloom
{

class PadloomApplication : public juce::JUCEApplication
{
public:
    PadloomApplication() = default;

    const juce::String getApplicationName() override { return "Padloom"; }
    const juce::String getApplicationVersion() override { return JUCE_APPLICATION_VERSION_STRING; }
    bool moreThanOneInstanceAllowed() override { return true; }

    // The command line was read before JUCE started.
    void initialise (const juce::String&) override
    {
        quitOnSignal = std::make_unique<QuitOnSignal> ([] { juce::JUCEApplication::getInstance()->systemRequestedQuit(); });
        instrument = std::make_unique<Instrument>();
        mainWindow = std::make_unique<MainWindow> (getApplicationName(), *instrument);
    }

    // The window goes first, then the instrument, which shuts the engine down and closes the
    // controller and the MIDI ports.
    void shutdown() override
    {
        mainWindow = nullptr;
        instrument = nullptr;
        quitOnSignal = nullptr;
    }

    void anotherInstanceStarted (const juce::String&) override {}

    void systemRequestedQuit() override { quit(); }

    class MainWindow : public juce::DocumentWindow
    {
    public:
        // The window reaches the desktop only once it is complete: each change of title bar or
        // resizability of a window already there replaces its X window with a new one and shows
        // it, so the desktop would see a short-lived "Padloom" window before the real one. The
        // panel sets its own size, 600 x 600, before the window is centred and shown.
        MainWindow (const juce::String& name, Instrument& instrumentToShow) : DocumentWindow (name, juce::Colours::lightgrey, DocumentWindow::allButtons, false)
        {
            setUsingNativeTitleBar (true);
            setIcon (juce::ImageCache::getFromMemory (BinaryData::padloom256_png, BinaryData::padloom256_pngSize));
            setContentOwned (new MainPanel (instrumentToShow), true);
            setResizable (true, true);
            setResizeLimits (500, 500, 1200, 1200);
            centreWithSize (getWidth(), getHeight());
            addToDesktop();
            setVisible (true);
        }

        void closeButtonPressed() override { juce::JUCEApplication::getInstance()->systemRequestedQuit(); }

    private:
        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MainWindow)
    };

private:
    std::unique_ptr<QuitOnSignal> quitOnSignal;
    std::unique_ptr<Instrument> instrument;
    std::unique_ptr<MainWindow> mainWindow;
};

} // namespace padloom

//==================================================================================================
// Exit status 2 for a command line Padloom does not understand, 1 when it cannot start, as
// command-line tools do.
int main (int argc, char* argv[])
{
    using namespace padloom;

    QuitOnSignal::ignoreBrokenPipes();
    const auto commandLine = CommandLine::parse (argc, argv);
    padloom::setVerbose (commandLine.verbose);
    sendAlsaLibMessagesToTrace();

    switch (commandLine.mode)
    {
        case CommandLine::Mode::help: padloom::log (CommandLine::usage()); return 0;

        case CommandLine::Mode::version: padloom::log ("Padloom ", JUCE_APPLICATION_VERSION_STRING); return 0;

        case CommandLine::Mode::invalid:
            padloom::error ("Padloom: ", commandLine.error);
            padloom::error (CommandLine::usage());
            return 2;

        case CommandLine::Mode::headless: return HeadlessRunner::run (commandLine);

        case CommandLine::Mode::window: break;
    }

    // Without a display JUCE's window system would fail deep inside; a person reads why instead.
    if (const auto why = whyNoDisplay(); ! why.empty())
    {
        padloom::error ("Padloom: no X display (", why, "); start it on a desktop, or use --headless");
        return 1;
    }

    juce::JUCEApplicationBase::createInstance = []() -> juce::JUCEApplicationBase* { return new PadloomApplication(); };
    return juce::JUCEApplicationBase::main (argc, const_cast<const char**> (argv));
}
