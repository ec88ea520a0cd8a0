#pragma once

#include <string>

#include <gtest/gtest.h>

#include "base/Log.h"

namespace padloom
{

// Standard output as the tests capture it: the log writer writes on a thread of its own, so every
// line logged before a capture starts is written out first, and every line logged before it ends
// is waited for.
namespace CapturedStdout
{
    inline void start()
    {
        padloom::flushLog();
        ::testing::internal::CaptureStdout();
    }

    inline std::string take()
    {
        padloom::flushLog();
        return ::testing::internal::GetCapturedStdout();
    }
}

} // namespace padloom
