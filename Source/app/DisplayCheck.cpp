#include "app/DisplayCheck.h"

#include <cstdlib>

#include <dlfcn.h>

namespace padloom
{

// libX11 is loaded the way JUCE loads it, at run time, so the check needs no X headers and no
// link of its own: the display is opened once and closed again. The library stays loaded, as
// JUCE loads it next.
std::string whyNoDisplay()
{
    // Nothing in Padloom changes its environment, so no thread can write it while this reads.
    const char* const name = std::getenv ("DISPLAY"); // NOLINT(concurrency-mt-unsafe)

    if (name == nullptr || *name == '\0')
        return "DISPLAY is not set";

    void* const x11 = ::dlopen ("libX11.so.6", RTLD_LAZY | RTLD_LOCAL);

    if (x11 == nullptr)
        return "libX11.so.6 cannot be loaded";

    using OpenDisplay = void* (*) (const char*);
    using CloseDisplay = int (*) (void*);
    const auto open = reinterpret_cast<OpenDisplay> (::dlsym (x11, "XOpenDisplay"));
    const auto close = reinterpret_cast<CloseDisplay> (::dlsym (x11, "XCloseDisplay"));
    std::string why;

    if (open == nullptr || close == nullptr)
        why = "libX11.so.6 lacks XOpenDisplay";
    else if (void* const display = open (name))
        close (display);
    else
        why = std::string ("cannot open DISPLAY ") + name;

    return why;
}

} // namespace padloom
