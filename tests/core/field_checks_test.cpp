// SPDX-License-Identifier: MIT
// Date Created as the user types it and as IIM stores it.
#include <gtest/gtest.h>

#include "field_checks.h"

namespace {

struct DateCase {
    const char* typed;
    const char* stored; // null: refused
};

const DateCase kDates[] = {
    {"", ""}, // no date is allowed
    {"20240501", "20240501"},
    {"2024-05-01", "20240501"},
    {"2024:05:01", "20240501"},
    {"2024-02-29", "20240229"}, // leap year
    {"2000:02:29", "20000229"}, // divisible by 400
    {"19001231", "19001231"},
    {"00010101", "00010101"},
    {"99991231", "99991231"},
    {"2023-02-29", nullptr}, // not a leap year
    {"1900-02-29", nullptr}, // divisible by 100 only
    {"2024-02-30", nullptr},
    {"2024-04-31", nullptr},
    {"2024-13-01", nullptr},
    {"2024-00-10", nullptr},
    {"2024-05-00", nullptr},
    {"00000101", nullptr},   // there is no year 0
    {"2024-05:01", nullptr}, // mixed separators
    {"2024/05/01", nullptr},
    {"2024-5-1", nullptr},
    {"240501", nullptr},
    {"202405011", nullptr},
    {" 20240501", nullptr},
    {"2024050a", nullptr},
    {"+2024050", nullptr},
    {"garbage", nullptr},
    {"1 May 2024", nullptr},
    {"2024-05-01T10:00", nullptr},
};

TEST(NormalizeIimDate, AcceptsTheThreeFormsOfARealDate)
{
    for (const DateCase& c : kDates) {
        SCOPED_TRACE(c.typed);
        const auto stored = NormalizeIimDate(c.typed);
        if (c.stored == nullptr) {
            EXPECT_FALSE(stored.has_value()) << *stored;
        } else {
            ASSERT_TRUE(stored.has_value());
            EXPECT_EQ(*stored, c.stored);
        }
    }
}

TEST(NormalizeIimDate, TheMessageShowsFormsItAccepts)
{
    // Each example in the message is itself accepted.
    for (const char* example : {"20240501", "2024-05-01", "2024:05:01"}) {
        EXPECT_NE(std::string(kIimDateForms).find(example), std::string::npos) << example;
        EXPECT_TRUE(NormalizeIimDate(example).has_value()) << example;
    }
}

} // namespace
