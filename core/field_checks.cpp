// SPDX-License-Identifier: MIT
#include "field_checks.h"

namespace {

bool Digits(std::string_view s)
{
    for (const char c : s)
        if (c < '0' || c > '9')
            return false;
    return true;
}

int Number(std::string_view s)
{
    int n = 0;
    for (const char c : s)
        n = n * 10 + (c - '0');
    return n;
}

int DaysInMonth(int year, int month)
{
    static constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month == 2 && leap ? 29 : kDays[month - 1];
}

} // namespace

std::optional<std::string> NormalizeIimDate(std::string_view text)
{
    if (text.empty())
        return std::string();
    std::string digits;
    if (text.size() == 8) {
        digits = text;
    } else if (text.size() == 10 && text[4] == text[7] && (text[4] == '-' || text[4] == ':')) {
        digits =
            std::string(text.substr(0, 4)) + std::string(text.substr(5, 2)) + std::string(text.substr(8, 2));
    } else {
        return std::nullopt;
    }
    if (!Digits(digits))
        return std::nullopt;
    const int year = Number(std::string_view(digits).substr(0, 4));
    const int month = Number(std::string_view(digits).substr(4, 2));
    const int day = Number(std::string_view(digits).substr(6, 2));
    if (year < 1 || month < 1 || month > 12 || day < 1 || day > DaysInMonth(year, month))
        return std::nullopt;
    return digits;
}
