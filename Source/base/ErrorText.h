#pragma once

#include <cstring>
#include <string>

namespace padloom
{

// The system's words for an errno value, as strerror gives them, on any thread: strerror may keep
// its text in one buffer for every thread, strerror_r writes it into the caller's.
inline std::string errorText (int errorNumber)
{
    char text[128];
    return strerror_r (errorNumber, text, sizeof (text)); // the GNU form: the text, wherever it is
}

} // namespace padloom
