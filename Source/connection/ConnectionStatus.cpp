/*
 * Words the outcome of a connection attempt for a person: of() picks the line, and report() logs
 * it, with any cause as a separate entry, so the returned line stays short.
 */
#include "connection/ConnectionStatus.h"

#include "base/Log.h"

namespace padloom
{

juce::String ConnectionStatus::of (const ConnectOutcome& outcome)
{
    using Result = ConnectOutcome::Result;

    switch (outcome.result)
    {
        case Result::connected:
        case Result::alreadyConnected: return "Connected successfully to serial " + juce::String (outcome.serial);
        case Result::stillDisconnecting: return "The Manta is still disconnecting; please try again";
        case Result::notFound: break;
    }

    // Only notFound breaks out to here; its cause, if there is one, is added by report().
    return "Could not find an attached Manta.";
}

juce::String ConnectionStatus::report (const ConnectOutcome& outcome)
{
    auto line = of (outcome);
    padloom::log (line);

    if (! outcome.cause.empty())
        padloom::log (outcome.cause);

    return line;
}

} // namespace padloom
