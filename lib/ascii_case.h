// SPDX-License-Identifier: MIT
// Names compared and folded in any case: option names, IIM names and file
// name endings are ASCII, so the C locale's rule is the one wanted.
#pragma once

#include <algorithm>
#include <cctype>
#include <string>
#include <string_view>

namespace norvane {

inline char LowerChar(char c)
{
    return static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
}

inline std::string Lower(std::string s)
{
    for (char& c : s)
        c = LowerChar(c);
    return s;
}

inline bool EqualNoCase(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                              [](char x, char y) { return LowerChar(x) == LowerChar(y); });
}

inline bool EndsWithNoCase(std::string_view s, std::string_view suffix)
{
    return s.size() >= suffix.size() && EqualNoCase(s.substr(s.size() - suffix.size()), suffix);
}

} // namespace norvane
