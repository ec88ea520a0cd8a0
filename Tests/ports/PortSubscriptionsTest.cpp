#include <gtest/gtest.h>

#include <juce_events/juce_events.h>

#include "ports/PortSubscriptions.h"

namespace padloom
{

// A subscription to a real port needs the ALSA sequencer, which the kernel end-to-end test has;
// here, what must hold on any machine.
namespace
{
    TEST (PortSubscriptions, APortThatDoesNotExistIsNotWatched)
    {
        juce::ScopedJuceInitialiser_GUI messageLoop;
        int heard = 0;

        for (const char* identifier : { "", "no port" })
        {
            PortSubscriptions subscriptions (identifier, [&heard] { ++heard; });
            EXPECT_FALSE (subscriptions.isListening()) << identifier;
        }

        EXPECT_EQ (heard, 0);
    }
}

} // namespace padloom
