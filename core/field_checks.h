// SPDX-License-Identifier: MIT
// Checks of a field's value before it is saved, shared by the window and
// the command line so that both accept the same values.
#pragma once

#include <optional>
#include <string>
#include <string_view>

// What an accepted Date Created looks like, for a message to the user.
inline constexpr const char* kIimDateForms = "a date looks like 20240501, 2024-05-01 or 2024:05:01";

// Date Created (2:55) as IIM stores it, CCYYMMDD, from CCYYMMDD, CCYY-MM-DD
// or CCYY:MM:DD of a real calendar date (years 0001 to 9999). An empty
// value stays empty: a photo may have no date. Anything else gives nothing.
std::optional<std::string> NormalizeIimDate(std::string_view text);
