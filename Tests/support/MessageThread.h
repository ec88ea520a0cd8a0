#pragma once

#include <functional>
#include <utility>

#include <juce_events/juce_events.h>

namespace padloom
{

// The message thread's work, made to run on another thread that takes the message thread's place
// while it runs (JUCE_ASSERT_MESSAGE_THREAD holds there), so that a test can watch it from its own
// thread, which dispatches nothing meanwhile, as a busy message thread would not. The test's thread
// takes the place back with takeBackTheMessageThread once the work has returned or been given up.
inline std::function<void()> asTheMessageThread (std::function<void()> work)
{
    return [work = std::move (work)] {
        juce::MessageManager::getInstance()->setCurrentThreadAsMessageThread();
        work();
    };
}

inline void takeBackTheMessageThread()
{
    juce::MessageManager::getInstance()->setCurrentThreadAsMessageThread();
}

} // namespace padloom
