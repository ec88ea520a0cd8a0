/*
 * Passes alsa-lib's error messages to the verbose trace through a variadic handler that formats
 * each one first, and drops them when verbose is off.
 */
#include "ports/AlsaLibMessages.h"

#include <alsa/asoundlib.h>

#include <cstdarg>
#include <cstdio>

#include "base/Log.h"

namespace padloom
{

namespace
{
    // alsa-lib's own format: "ALSA lib FILE:LINE:(FUNCTION) MESSAGE[: ERRNO'S TEXT]".
    void traceAlsaLibMessage (const char* file, int line, const char* function, int err, const char* format, ...)
    {
        if (! isVerbose())
            return;

        char message[512];
        va_list arguments;
        va_start (arguments, format);
        // Bounded by the buffer: a message longer than 511 characters is cut and still ends in a
        // null.
        std::vsnprintf (message, sizeof message, format, arguments);
        va_end (arguments);

        trace ("ALSA lib ", file, ":", line, ":(", function, ") ", message, err != 0 ? ": " : "", err != 0 ? snd_strerror (err) : "");
    }
}

void sendAlsaLibMessagesToTrace()
{
    snd_lib_error_set_handler (traceAlsaLibMessage);
}

} // namespace padloom
