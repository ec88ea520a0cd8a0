#include <cerrno>

#include <alsa/asoundlib.h>
#include <gtest/gtest.h>

#include "ports/AlsaLibMessages.h"
#include "support/CapturedStdout.h"

namespace padloom
{

namespace
{
    // What Debian 13's alsa-lib says when there is no sequencer: on standard error it would come
    // before Padloom's own line for the same fault, which is meant to be the only one there.
    TEST (AlsaLibMessagesTest, GoToTheVerboseTraceAndNeverToStandardError)
    {
        const bool wasVerbose = isVerbose();
        sendAlsaLibMessagesToTrace();

        for (const bool verbose : { false, true })
        {
            setVerbose (verbose);
            CapturedStdout::start();
            ::testing::internal::CaptureStderr();
            snd_lib_error ("seq_hw.c", 540, "snd_seq_hw_open", ENOENT, "open %s failed", "/dev/snd/seq");
            const auto errors = ::testing::internal::GetCapturedStderr();
            const auto traced = CapturedStdout::take();

            EXPECT_EQ (errors, "");
            EXPECT_EQ (traced, verbose ? "ALSA lib seq_hw.c:540:(snd_seq_hw_open) open /dev/snd/seq failed: No such file or directory\n" : "");
        }

        setVerbose (wasVerbose);
        snd_lib_error_set_handler (nullptr); // alsa-lib's own again, for the tests after this one
    }
}

} // namespace padloom
