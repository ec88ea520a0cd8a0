#include "base/Log.h"

// The tests read the chatter that a run prints (which runs started and ended, which setting was
// chosen), so every test program prints it, as Padloom does with --verbose.
namespace
{
[[maybe_unused]] const bool verbose = [] {
    padloom::setVerbose (true);
    return true;
}();
}
