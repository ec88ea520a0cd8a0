#pragma once

#include <juce_core/juce_core.h>

#include "run/ConnectOutcome.h"

namespace padloom
{

// What a person is told about the connection to the controller, in the panel's status line or on
// standard output, whoever made or lost it.
namespace ConnectionStatus
{
    inline constexpr const char* disconnected = "Disconnected";
    inline constexpr const char* lost = "The Manta was unexpectedly disconnected";

    // The line for an attempt to connect.
    juce::String of (const ConnectOutcome& outcome);

    // Prints that line on standard output, then the cause of a failure, and returns the line.
    juce::String report (const ConnectOutcome& outcome);
}

} // namespace padloom
