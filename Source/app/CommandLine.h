#pragma once

#include <string>

namespace padloom
{

// What Padloom was started to do, read from its arguments before anything else starts.
struct CommandLine
{
    enum class Mode
    {
        window,   // no options: the window on the X display
        headless, // --headless [--preset FILE] [--presets DIR] [--tuning FILE [--keyboard-map FILE]] [--control-channel N] [--monitor]
        help,     // --help
        version,  // --version
        invalid   // anything else; error says what, in one line
    };

    Mode mode = Mode::window;
    std::string presetFile;      // headless only; empty: the built-in settings
    std::string tuningFile;      // headless only: a Scala scale that replaces the preset's tuning
    std::string keyboardMapFile; // with tuningFile: its Scala keyboard mapping
    std::string presetFolder;    // headless only: the presets a program change picks
    int controlChannel = 16;     // headless only: the channel of the MIDI input's program changes and LED notes
    bool monitor = false;        // headless only: print every MIDI message
    bool verbose = false;        // --verbose: every step and setting on standard output
    std::string error;

    static CommandLine parse (int argc, const char* const* argv);
    static const char* usage();
};

} // namespace padloom
