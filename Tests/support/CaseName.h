#pragma once

#include <ostream>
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

// Shows a case of a parameterised test by its name rather than by its bytes. A test file brings
// it into the namespace of its case types with "using CaseNames::operator<<;".
namespace CaseNames
{
    template <typename Case>
    auto operator<< (std::ostream& os, const Case& c) -> decltype (c.name, os)
    {
        return os << c.name;
    }
}

} // namespace padloom
