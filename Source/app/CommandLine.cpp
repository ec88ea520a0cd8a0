/*
 * Turns the argument list into one CommandLine value in two stages. A loop first records each
 * option and takes the value that follows those needing one; a chain of tests then checks which
 * options may go together and picks the mode. A refusal in either stage returns at once with a
 * one-line reason in error. Nothing is printed here and no named file is opened, so acting on the
 * mode and reporting the error are left to the caller.
 */
#include "app/CommandLine.h"

#include <map>
#include <string_view>

namespace padloom
{

const char* CommandLine::usage()
{
    // The adjacent literals join into one constant string, which the caller must not free. It ends
    // without a newline.
    return "Usage: padloom [--verbose] [--headless [--preset FILE] [--presets DIR] [--tuning FILE.scl [--keyboard-map FILE.kbm]]\n"
           "               [--control-channel N] [--monitor]]\n"
           "       padloom --help | --version\n"
           "\n"
           "Plays a Manta pad controller as a MIDI instrument through the virtual MIDI ports\n"
           "MantaMainOut and MantaExpOut. Without options Padloom opens its window on the X display.\n"
           "\n"
           "  --headless       run without a window or a display: load the preset, connect to the\n"
           "                   controller and play until SIGINT, SIGTERM or SIGHUP\n"
           "  --preset FILE    with --headless: the preset (.manta) to play with\n"
           "  --tuning FILE    with --headless: a Scala scale (.scl) to play in, instead of the preset's tuning\n"
           "  --keyboard-map FILE\n"
           "                   with --tuning: the Scala keyboard mapping (.kbm) that places the scale on the notes\n"
           "  --presets DIR    with --headless: the presets (.manta) that a program change on MantaIn picks;\n"
           "                   starts on the first unless --preset names another\n"
           "  --control-channel N\n"
           "                   with --headless: the MIDI channel (1-16, default 16) of MantaIn's program changes and LED notes\n"
           "  --monitor        with --headless: print every MIDI message that goes out or comes in\n"
           "  --verbose        also print each step and each setting chosen, for chasing a problem\n"
           "  --help           print this help and exit\n"
           "  --version        print the version and exit";
}

namespace
{
    // The options that name a file, and where each goes.
    const std::map<std::string_view, std::string CommandLine::*> fileOptions {
        { "--preset", &CommandLine::presetFile },
        { "--tuning", &CommandLine::tuningFile },
        { "--keyboard-map", &CommandLine::keyboardMapFile },
        { "--presets", &CommandLine::presetFolder },
    };
}

// --help and --version win over whatever else is given, as a user who asks for them expects.
CommandLine CommandLine::parse (int argc, const char* const* argv)
{
    // Mode starts as window and is settled only after the loop, so the flags below let options
    // come in any order.
    CommandLine parsed;
    bool headless = false, help = false, version = false, controlChannelGiven = false;

    // Builds a fresh object, so a refused command line carries none of the options already read,
    // only defaults, the mode and the reason.
    const auto invalid = [] (std::string why) {
        CommandLine refused;
        refused.mode = Mode::invalid;
        refused.error = std::move (why);
        return refused;
    };

    for (int i = 1; i < argc; ++i)
    {
        const std::string_view argument = argv[i];

        if (argument == "--help" || argument == "-h")
            help = true;
        else if (argument == "--version")
            version = true;
        else if (argument == "--headless")
            headless = true;
        else if (argument == "--verbose")
            parsed.verbose = true;
        else if (argument == "--monitor")
            parsed.monitor = true;
        else if (argument == "--control-channel")
        {
            // A missing value becomes an empty string and is refused by the same test as an empty
            // argument.
            const std::string value = i + 1 < argc ? argv[i + 1] : "";
            // At most two characters, all digits, means std::stoi below can neither throw nor
            // overflow: "-1", "+5" and "100" stop here, "05" passes as 5, and "0" or "17" fall to
            // the range test.
            const bool number = ! value.empty() && value.size() <= 2 && value.find_first_not_of ("0123456789") == std::string::npos;

            if (! number || std::stoi (value) < 1 || std::stoi (value) > 16)
                return invalid ("--control-channel needs a channel from 1 to 16");

            parsed.controlChannel = std::stoi (value);
            // The default is also 16, so the number alone could not show that the option was
            // given.
            controlChannelGiven = true;
            ++i;
        }
        else if (const auto file = fileOptions.find (argument); file != fileOptions.end())
        {
            // The bound is tested first, so the null pointer that ends argv is never dereferenced.
            if (i + 1 == argc || *argv[i + 1] == '\0')
                return invalid (std::string (argument) + " needs a file");

            // The map yields a pointer to member, so one branch fills all four strings. Advancing
            // i keeps the value from being read as an option; a repeated option overwrites the
            // earlier value.
            parsed.*(file->second) = argv[++i];
        }
        else if (argument.substr (0, 1) == "-")
            return invalid ("unknown option '" + std::string (argument) + "'");
        else
            return invalid ("unexpected argument '" + std::string (argument) + "'");
    }

    // The first match decides, so "--preset a.manta --help" gives help although --headless is
    // absent. The headless test comes last because "--headless --keyboard-map m.kbm" must still be
    // refused for lacking --tuning.
    if (help)
        parsed.mode = Mode::help;
    else if (version)
        parsed.mode = Mode::version;
    else if (! parsed.presetFile.empty() && ! headless)
        return invalid ("--preset is for --headless; the window loads presets from its file box");
    else if (! parsed.tuningFile.empty() && ! headless)
        return invalid ("--tuning is for --headless; the window loads tunings with its Tuning button");
    else if ((! parsed.presetFolder.empty() || parsed.monitor || controlChannelGiven) && ! headless)
        return invalid (std::string (parsed.monitor        ? "--monitor"
                                     : controlChannelGiven ? "--control-channel"
                                                           : "--presets")
                        + " is for --headless; the window has its own");
    else if (! parsed.keyboardMapFile.empty() && parsed.tuningFile.empty())
        return invalid ("--keyboard-map places a scale: give the scale with --tuning");
    else if (headless)
        parsed.mode = Mode::headless;

    // When no branch matched, as with no arguments or --verbose alone, the mode is still window.
    return parsed;
}

} // namespace padloom
