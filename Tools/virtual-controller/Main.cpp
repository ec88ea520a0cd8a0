/*
    padloom-virtual-controller: a Manta made by the kernel (uhid), for trying Padloom and for
    testing it without the hardware. It plays a touch script or the keyboard, and prints each
    output report it receives, the LED frames, as one "output:" line of hex bytes.
*/
#include "KeyboardPlayer.h"
#include "TouchScript.h"
#include "UhidController.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <iostream>
#include <optional>
#include <poll.h>
#include <stdexcept>
#include <termios.h>
#include <unistd.h>

using namespace padloom;

namespace
{
using Clock = std::chrono::steady_clock;

const char* const usage = "usage: padloom-virtual-controller [--serial NUMBER] [SCRIPT | - | --keyboard]\n"
                          "  SCRIPT      a touch script file; - reads the script from standard input as it arrives\n"
                          "  --keyboard  play with the keys (the default when standard input is a terminal)\n"
                          "  --serial    the controller's serial number (default 1)\n";

// After parseOptions either keyboard is set or script is not empty, never both.
struct Options
{
    std::string serial = "1";
    std::string script;
    bool keyboard = false;
};

Options parseOptions (int argc, char** argv)
{
    Options options;

    for (int i = 1; i < argc; ++i)
    {
        const std::string argument = argv[i];

        // A --serial without a value fails this test and ends in the usage error, as do an unknown
        // option and a second script.
        if (argument == "--serial" && i + 1 < argc)
            options.serial = argv[++i];
        else if (argument == "--keyboard")
            options.keyboard = true;
        else if (options.script.empty() && (argument == "-" || argument.rfind ("-", 0) != 0))
            options.script = argument;
        else
            throw std::invalid_argument (usage);
    }

    if (options.serial.empty() || options.serial.find_first_not_of ("0123456789") != std::string::npos)
        throw std::invalid_argument ("the serial number must be decimal digits, as on the controller");

    if (options.keyboard && ! options.script.empty())
        throw std::invalid_argument (usage);

    if (options.script.empty() && ! options.keyboard)
    {
        if (! isatty (STDIN_FILENO))
            options.script = "-";
        else
            options.keyboard = true;
    }

    return options;
}

// A signal handler may portably write only such a type; the loop in run reads it.
volatile std::sig_atomic_t stopSignal = 0;

void requestStop (int signal)
{
    stopSignal = signal;
}

// Keys arrive one at a time and unechoed; Ctrl-C still signals. The terminal is restored
// however the program ends.
class RawTerminal
{
public:
    RawTerminal()
    {
        // A throw here leaves the terminal untouched, and the destructor does not run for an
        // object that was never completed.
        if (tcgetattr (STDIN_FILENO, &saved) != 0)
            throw std::runtime_error ("the keyboard mode needs a terminal on standard input");

        termios raw = saved;
        // Without ICANON a key arrives without waiting for Enter, and Ctrl-D comes as the byte 4,
        // which KeyboardPlayer turns into quit. ISIG is left alone, so Ctrl-C still raises SIGINT.
        raw.c_lflag &= (tcflag_t) ~(ICANON | ECHO);
        raw.c_cc[VMIN] = 1;
        raw.c_cc[VTIME] = 0;
        tcsetattr (STDIN_FILENO, TCSANOW, &raw);
    }

    // This runs on a stop signal too, because the handler only sets a flag and run then returns
    // normally. Exceptions are caught in main, so they also unwind through here.
    ~RawTerminal() { tcsetattr (STDIN_FILENO, TCSANOW, &saved); }

private:
    termios saved {};
};

void printOutput (const uint8_t* data, size_t size)
{
    std::string line = "output:";
    // Room for a space, two digits and the terminator.
    char hex[4];

    for (size_t i = 0; i < size; ++i)
    {
        std::snprintf (hex, sizeof (hex), " %02x", data[i]);
        line += hex;
    }

    std::puts (line.c_str());
}

void printStatus (const std::string& line)
{
    std::puts (line.c_str());
}

// Plays the script's steps in time, each report once a program has the device open, since
// hidraw drops what arrives before.
class Player
{
public:
    Player (UhidController& controllerToPlay, TouchScript& scriptToPlay) : controller (controllerToPlay), script (scriptToPlay) {}

    // Plays every step that is due; returns false once the script says quit.
    bool playDueSteps()
    {
        while (! script.isEmpty())
        {
            // The reference points into the queue, so the step is popped only after it has been
            // played.
            const auto& step = script.next();

            if (Clock::now() < dueTime())
                return true;

            // The step stays at the front and holds back those behind it. As lastStep does not
            // move meanwhile, the next step's delay counts from when this one is really played,
            // and the script keeps its rhythm however late the device is opened.
            if (sendsReport (step.action) && ! controller.isOpen())
                return true;

            if (step.action == TouchScript::Action::quit)
                return false;

            play (step);
            lastStep = Clock::now();
            script.popNext();
        }

        return true;
    }

    // How long the next step waits for its time; -1 when it waits for something else.
    int timeoutMs() const
    {
        // With no time to wait for, the loop sleeps until new input or an event from the
        // controller wakes it.
        if (script.isEmpty() || (sendsReport (script.next().action) && ! controller.isOpen()))
            return -1;

        const auto left = std::chrono::duration_cast<std::chrono::milliseconds> (dueTime() - Clock::now());
        // The cast cuts off fractions, so 2.7 ms left becomes 2, and the added 1 makes it 3;
        // otherwise the loop would wake early and spin until the step is due. An overdue step
        // gives 0, never a negative number, which would mean no timeout.
        return (int) std::max<long long> (0, left.count() + 1);
    }

    // A step added to an empty script counts its delay from now, not from the last step.
    void scriptWillGrow()
    {
        // Must be called before the line is added, while the script still shows as empty. After a
        // minute of silence, "wait 500" would otherwise be over at once.
        if (script.isEmpty())
            lastStep = Clock::now();
    }

private:
    UhidController& controller;
    TouchScript& script;
    // Kept from step to step, as each report carries the whole state: a pad that is held stays
    // held when another one changes.
    MantaInputReport state;
    Clock::time_point lastStep = Clock::now();

    static bool sendsReport (TouchScript::Action action)
    {
        return action == TouchScript::Action::pad || action == TouchScript::Action::button || action == TouchScript::Action::slider
               || action == TouchScript::Action::release;
    }

    // The script must not be empty here; both callers check that first.
    Clock::time_point dueTime() const { return lastStep + std::chrono::milliseconds (script.next().delayMs); }

    void play (const TouchScript::Step& step)
    {
        // Script pressures run from 0 to 255 and the report's readings from -128 to 127, so 120
        // becomes -8 and 200 becomes 72.
        constexpr int readingOffset = 128;

        switch (step.action)
        {
            case TouchScript::Action::pad: state.pad (step.id, step.value - readingOffset); break;
            case TouchScript::Action::button: state.button (step.id, step.value - readingOffset); break;
            case TouchScript::Action::release: state = MantaInputReport(); break;
            case TouchScript::Action::slider:
                state.slider (step.id, step.value == TouchScript::sliderOff ? MantaInputReport::noSliderPosition : step.value);
                break;
            // Plugging and unplugging return without sending a report.
            case TouchScript::Action::unplug: controller.unplug(); return;
            case TouchScript::Action::plug: controller.plug(); return;
            // A pause has nothing to do when played, since its delay has already passed by then.
            case TouchScript::Action::pause:
            case TouchScript::Action::quit: return;
        }

        controller.send (state);
    }
};

// A script file is checked whole before the controller appears, so a typo never stops a
// performance halfway.
void loadScriptFile (const std::string& path, TouchScript& script)
{
    std::ifstream file (path);

    if (! file)
        throw std::runtime_error ("cannot read the script " + path + ": " + std::strerror (errno));

    int lineNumber = 0;

    for (std::string line; std::getline (file, line);)
    {
        ++lineNumber;

        try
        {
            script.addLine (line);
        }
        catch (const std::invalid_argument& e)
        {
            // The change of type matters to main: a bad script file ends with exit code 1, not
            // with the 2 of a bad command line.
            throw std::runtime_error (path + ":" + std::to_string (lineNumber) + ": " + e.what());
        }
    }
}

int run (const Options& options)
{
    TouchScript script;
    const bool live = options.keyboard || options.script == "-";

    if (! live)
        loadScriptFile (options.script, script);

    sigset_t stopSignals, unblocked;
    sigemptyset (&stopSignals);
    sigaddset (&stopSignals, SIGINT);
    sigaddset (&stopSignals, SIGTERM);
    // The stop signals stay blocked except inside ppoll, which puts the old mask back while it
    // waits. A signal that came between the check of stopSignal and the wait would otherwise go
    // unnoticed until some other event.
    sigprocmask (SIG_BLOCK, &stopSignals, &unblocked);

    struct sigaction action = {};
    action.sa_handler = requestStop;
    sigaction (SIGINT, &action, nullptr);
    sigaction (SIGTERM, &action, nullptr);

    // Declared before the controller, so the terminal is restored after the controller has gone.
    std::optional<RawTerminal> terminal;
    KeyboardPlayer keyboard;

    if (options.keyboard)
    {
        terminal.emplace();
        // Written to stderr, so that stdout carries only the output and status lines.
        std::fputs (KeyboardPlayer::help, stderr);
    }

    UhidController controller (options.serial, printOutput, printStatus);
    Player player (controller, script);
    bool inputOpen = live;
    std::string pendingInput;

    // An empty script does not end the loop: after the last step the controller stays until a quit
    // step or a stop signal.
    while (stopSignal == 0 && player.playDueSteps())
    {
        // poll skips a negative descriptor, so closed input no longer wakes the loop, while the
        // steps already queued play on.
        pollfd descriptors[2] = { { controller.eventDescriptor(), POLLIN, 0 }, { inputOpen ? STDIN_FILENO : -1, POLLIN, 0 } };

        const int timeoutMs = player.timeoutMs();
        // For example 1500 ms becomes 1 s and 500,000,000 ns. For -1 the value is not used, as
        // ppoll then gets a null pointer.
        timespec timeout { timeoutMs / 1000, (timeoutMs % 1000) * 1'000'000L };

        if (ppoll (descriptors, 2, timeoutMs < 0 ? nullptr : &timeout, &unblocked) < 0)
        {
            // Back to the loop's condition, which sees the stop signal.
            if (errno == EINTR)
                continue;

            throw std::runtime_error (std::string ("waiting for events failed: ") + std::strerror (errno));
        }

        if ((descriptors[0].revents & POLLIN) != 0)
            controller.handleEvent();

        // Tests for any event, not just POLLIN: a hang-up must reach read as well, which then
        // reports the end and closes the input.
        if (descriptors[1].revents == 0)
            continue;

        char buffer[256];
        const ssize_t count = read (STDIN_FILENO, buffer, sizeof (buffer));

        if (count <= 0)
        {
            inputOpen = false;
            continue;
        }

        pendingInput.append (buffer, (size_t) count);

        if (options.keyboard)
        {
            for (const char key : pendingInput)
            {
                player.scriptWillGrow();
                // A key without a role gives an empty line, which addLine ignores.
                script.addLine (keyboard.lineForKey (key));
            }

            pendingInput.clear();
            continue;
        }

        // Only whole lines are taken. If "pad 1 9" and "0" with its newline arrive in two reads,
        // the first part waits and one line "pad 1 90" is played.
        for (size_t end; (end = pendingInput.find ('\n')) != std::string::npos;)
        {
            const std::string line = pendingInput.substr (0, end);
            pendingInput.erase (0, end + 1);

            // A bad line typed live is reported and skipped, and the performance goes on; addLine
            // has queued nothing of it.
            try
            {
                player.scriptWillGrow();
                script.addLine (line);
            }
            catch (const std::invalid_argument& e)
            {
                std::fprintf (stderr, "ignored \"%s\": %s\n", line.c_str(), e.what());
            }
        }
    }

    return 0;
}
}

int main (int argc, char** argv)
{
    // Line buffering lets a program that reads through a pipe see each line as it is printed.
    std::setvbuf (stdout, nullptr, _IOLBF, 0);

    try
    {
        // The handler for invalid_argument must stand first, since std::exception is its base and
        // would catch it too.
        return run (parseOptions (argc, argv));
    }
    catch (const std::invalid_argument& e)
    {
        std::fprintf (stderr, "%s\n", e.what());
        return 2;
    }
    catch (const std::exception& e)
    {
        std::fprintf (stderr, "padloom-virtual-controller: %s\n", e.what());
        return 1;
    }
}
