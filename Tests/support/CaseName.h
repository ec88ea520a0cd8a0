#pragma once

#include <string>

#include <gtest/gtest.h>

namespace padloom
{

// Names each case of a parameterised test after its case's name member, so that a failing case is
// named in the output.
struct CaseName
{
    template <typename Case>
    std::string operator() (const ::testing::TestParamInfo<Case>& info) const
    {
        return info.param.name;
    }
};

} // namespace padloom
