// Arbitrary bytes as Padloom's arguments (split at NUL bytes): every command line is either
// understood or refused with a reason, never a crash, and what is understood keeps the rules the
// usage states.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "app/CommandLine.h"

using namespace padloom;

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    using FuzzSupport::require;
    using Mode = CommandLine::Mode;

    std::vector<std::string> arguments { "padloom" };
    std::string current;

    for (size_t i = 0; i < size; ++i)
    {
        if (data[i] == 0)
        {
            arguments.push_back (current);
            current.clear();
        }
        else
        {
            current.push_back ((char) data[i]);
        }
    }

    arguments.push_back (current);
    std::vector<const char*> argv;

    for (const auto& argument : arguments)
        argv.push_back (argument.c_str());

    const auto parsed = CommandLine::parse ((int) argv.size(), argv.data());

    require (parsed.mode != Mode::invalid || ! parsed.error.empty(), "a refusal without a reason");
    require (parsed.controlChannel >= 1 && parsed.controlChannel <= 16, "control channel", parsed.controlChannel);

    if (parsed.mode == Mode::window)
        require (parsed.presetFile.empty() && parsed.tuningFile.empty() && parsed.presetFolder.empty() && ! parsed.monitor, "a headless option in the window");

    if (! parsed.keyboardMapFile.empty() && parsed.mode == Mode::headless)
        require (! parsed.tuningFile.empty(), "a keyboard map without a scale");

    return 0;
}
