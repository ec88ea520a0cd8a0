#pragma once

#include <string>

namespace padloom
{

// What one attempt to connect the engine to a controller came to, for whoever asked (the panel's
// button, the automatic connection, the headless runner) to show in its own words.
struct ConnectOutcome
{
    enum class Result
    {
        connected,          // the engine thread runs for the controller with this serial
        alreadyConnected,   // nothing was done; serial is the connected controller's
        stillDisconnecting, // the previous engine thread has not ended yet; try again shortly
        notFound            // no controller could be opened; cause says why, in a user's words
    };

    Result result = Result::notFound;
    int serial = 0;
    std::string cause;
};

} // namespace padloom
