#include <cstdio>
#include <cstdlib>

#include <juce_core/juce_core.h>

// JUCE reports a failed assertion (a broken thread contract among them) through the current
// logger. A test program stops at the first, naming where it failed, so that no test passes over
// one: a test only fails on what it checks itself, and an assertion is checked on every thread.
namespace
{
class FailOnAssertion final : public juce::Logger
{
public:
    FailOnAssertion() { juce::Logger::setCurrentLogger (this); }
    ~FailOnAssertion() override { juce::Logger::setCurrentLogger (nullptr); }

private:
    void logMessage (const juce::String& message) override
    {
        std::fprintf (stderr, "%s\n", message.toRawUTF8());

        if (message.startsWith ("JUCE Assertion failure"))
        {
            std::fflush (stderr);
            std::abort();
        }
    }
};

FailOnAssertion failOnAssertion;
}
