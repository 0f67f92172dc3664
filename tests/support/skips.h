// SPDX-License-Identifier: MIT
// A test that cannot make all its checks here says which tool is missing
// and what it was needed for, in one line. The test goes on with the checks
// it can make and is then reported as skipped; scripts/test.sh names every
// skipped test, and under CI=true fails on any that tests/ci-skips.txt
// does not allow.
#pragma once

#include <gtest/gtest.h>
#include <initializer_list>
#include <source_location>
#include <string>

#include "save_support.h"

namespace fixture {

// True when every program named is on PATH; otherwise records a skip
// ("exiv2, djpeg not installed: WHY") at the caller's line and gives false.
inline bool NeedTools(std::initializer_list<const char*> names, const std::string& why,
                      const std::source_location at = std::source_location::current())
{
    std::string missing;
    for (const char* name : names)
        if (!HaveTool(name))
            missing += (missing.empty() ? "" : ", ") + std::string(name);
    if (missing.empty())
        return true;
    ::testing::internal::AssertHelper(::testing::TestPartResult::kSkip, at.file_name(),
                                      static_cast<int>(at.line()), "") =
        ::testing::Message() << missing << " not installed (see scripts/packages/): " << why;
    return false;
}

inline bool NeedTool(const char* name, const std::string& why,
                     const std::source_location at = std::source_location::current())
{
    return NeedTools({name}, why, at);
}

} // namespace fixture
