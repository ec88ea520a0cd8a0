#include <cerrno>
#include <csignal>
#include <memory>

#include <fcntl.h>
#include <unistd.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include "ui/MainComponent.h"
#include "PadloomIcons.h"

/*
    SIGINT (Ctrl+C in the terminal that started Padloom) and SIGTERM end it the way its close
    button does, so the LEDs go dark and the engine thread stops before the process ends. A signal
    may land on any thread, and a handler may do next to nothing, so the handler only writes a
    byte to a pipe that the message loop watches; the quit itself runs on the message thread.
    Without this, JUCE's own SIGINT flag is only seen when some other event wakes the message loop.
*/
class QuitOnSignal
{
public:
    QuitOnSignal()
    {
        int ends[2];

        if (::pipe2 (ends, O_CLOEXEC | O_NONBLOCK) != 0)
            return;

        readEnd = ends[0];
        writeEnd = ends[1];
        juce::LinuxEventLoop::registerFdCallback (readEnd, [] (int fd) { quitFromMessageThread (fd); });

        struct sigaction action {};
        action.sa_handler = &QuitOnSignal::signalled;
        sigemptyset (&action.sa_mask);
        action.sa_flags = SA_RESTART;

        for (int signalNumber : handledSignals)
            sigaction (signalNumber, &action, nullptr);
    }

    // A signal that comes later finds the pipe gone and ends the process at once, as it would
    // without Padloom's handling.
    ~QuitOnSignal()
    {
        if (readEnd < 0)
            return;

        for (int signalNumber : handledSignals)
            std::signal (signalNumber, SIG_DFL);

        juce::LinuxEventLoop::unregisterFdCallback (readEnd);
        ::close (readEnd);
        ::close (writeEnd);
        writeEnd = -1;
    }

private:
    static constexpr int handledSignals[] = { SIGINT, SIGTERM };

    static void signalled (int)
    {
        const int savedErrno = errno;
        const char byte = 0;
        [[maybe_unused]] const auto written = ::write (writeEnd, &byte, 1);
        errno = savedErrno;
    }

    static void quitFromMessageThread (int fd)
    {
        char bytes[16];

        while (::read (fd, bytes, sizeof (bytes)) > 0)
        {
        }

        juce::JUCEApplication::getInstance()->systemRequestedQuit();
    }

    static inline volatile std::sig_atomic_t writeEnd = -1;
    int readEnd = -1;

    JUCE_DECLARE_NON_COPYABLE (QuitOnSignal)
};

//==================================================================================================
class PadloomApplication : public juce::JUCEApplication
{
public:
    PadloomApplication() = default;

    const juce::String getApplicationName() override       { return "Padloom"; }
    const juce::String getApplicationVersion() override    { return JUCE_APPLICATION_VERSION_STRING; }
    bool moreThanOneInstanceAllowed() override             { return true; }

    // The command line is ignored.
    void initialise (const juce::String&) override
    {
        quitOnSignal = std::make_unique<QuitOnSignal>();
        mainWindow = std::make_unique<MainWindow> (getApplicationName());
    }

    // Deleting the window deletes the main panel, which stops the engine thread and closes the
    // controller and the MIDI ports.
    void shutdown() override
    {
        mainWindow = nullptr;
        quitOnSignal = nullptr;
    }

    void anotherInstanceStarted (const juce::String&) override {}

    void systemRequestedQuit() override
    {
        quit();
    }

    class MainWindow : public juce::DocumentWindow
    {
    public:
        // The window reaches the desktop only once it is complete: each change of title bar or
        // resizability of a window already there replaces its X window with a new one and shows
        // it, so the desktop would see a short-lived "Padloom" window before the real one. The
        // panel sets its own size, 600 x 600, before the window is centred and shown.
        explicit MainWindow (const juce::String& name)
            : DocumentWindow (name, juce::Colours::lightgrey, DocumentWindow::allButtons, false)
        {
            setUsingNativeTitleBar (true);
            setIcon (juce::ImageCache::getFromMemory (BinaryData::padloom256_png, BinaryData::padloom256_pngSize));
            setContentOwned (new MainContentComponent(), true);
            setResizable (true, true);
            setResizeLimits (500, 500, 1200, 1200);
            centreWithSize (getWidth(), getHeight());
            addToDesktop();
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
    std::unique_ptr<QuitOnSignal> quitOnSignal;
    std::unique_ptr<MainWindow> mainWindow;
};

START_JUCE_APPLICATION (PadloomApplication)
