#include <gtest/gtest.h>

#include "base/Log.h"
#include "support/CapturedStdout.h"

namespace padloom
{

namespace
{
    // Chatter shows only when asked for; what a player should see always does, in order.
    TEST (LogTest, TraceLinesShowOnlyWhenVerbose)
    {
        const bool wasVerbose = padloom::isVerbose();

        for (const bool verbose : { false, true })
        {
            padloom::setVerbose (verbose);
            CapturedStdout::start();
            padloom::trace ("step ", 1);
            padloom::log ("connected");
            padloom::trace ("step ", 2);

            EXPECT_EQ (CapturedStdout::take(), verbose ? "step 1\nconnected\nstep 2\n" : "connected\n");
        }

        padloom::setVerbose (wasVerbose);
    }
}

} // namespace padloom
