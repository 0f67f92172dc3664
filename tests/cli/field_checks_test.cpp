// SPDX-License-Identifier: MIT
// The date forms a user may type for 2:55, and what is stored.
#include <gtest/gtest.h>

#include "field_checks.h"

namespace {

// Runs NormalizeIimDate over a table whose rows give an input, whether it is accepted and the
// digits then expected. One loop checks them all, so a new date form needs only a row; `stored` is
// compared only when `ok` is true.
struct DateCase {
    const char* input;
    bool ok;
    const char* stored;
};

TEST(NormalizeIimDate, TakesTheThreeFormsOfARealOrPartialDateOnly)
{
    // 2000-02-29 passes and 19000229 fails, since a century year is leap only when divisible by
    // 400. Zeros may end a date, but 20240001 has a day without a month.
    const DateCase cases[] = {
        {"20240501", true, "20240501"},   {"2024-05-01", true, "20240501"},
        {"2024:05:01", true, "20240501"}, {"", true, ""},
        {"20240229", true, "20240229"},   {"2000-02-29", true, "20000229"},
        {"00010101", true, "00010101"},   {"9999:12:31", true, "99991231"},
        {"2024-02-30", false, ""},        {"20230229", false, ""},
        {"19000229", false, ""},          {"20241301", false, ""},
        {"20240001", false, ""},          {"20240100", true, "20240100"},
        {"20040000", true, "20040000"},   {"2004:00:00", true, "20040000"},
        {"2004-05-00", true, "20040500"}, {"20240232", false, ""},
        {"00000101", false, ""},          {"garbage", false, ""},
        {"1 May 2024", false, ""},        {"2024-05:01", false, ""},
        {"2024/05/01", false, ""},        {"2024051", false, ""},
        {"202405011", false, ""},         {"2024-5-1", false, ""},
        {"+2024051", false, ""},          {" 20240501", false, ""},
        {"2024-05-01T10:00", false, ""},  {"２０２４０５０１", false, ""},
    };
    for (const auto& c : cases) {
        // Set anew for each row, so a refusal that wrote to the output would show.
        std::string stored = "untouched";
        EXPECT_EQ(NormalizeIimDate(c.input, stored), c.ok) << c.input;
        EXPECT_EQ(stored, c.ok ? c.stored : "untouched") << c.input;
    }
}

} // namespace
