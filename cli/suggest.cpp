// SPDX-License-Identifier: MIT
#include "suggest.h"

#include <algorithm>
#include <cctype>

#include "ascii_case.h"

namespace norvane::cli {

namespace {

// Finds the known names a person may have meant by an unknown one. DidYouMean turns the list from
// CloseNames into the end of a message, and CloseNames ranks the candidates by EditDistance.
// Leading dashes are taken off both sides first, so they do not count as edits, but names are
// returned spelled as the candidates are.
std::string_view WithoutDashes(std::string_view s)
{
    while (!s.empty() && s.front() == '-')
        s.remove_prefix(1);
    return s;
}

bool StartsWithNoCase(std::string_view s, std::string_view prefix)
{
    return s.size() >= prefix.size() && EqualNoCase(s.substr(0, prefix.size()), prefix);
}

} // namespace

std::size_t EditDistance(std::string_view a, std::string_view b)
{
    // Optimal string alignment: three rows of the Damerau-Levenshtein table.
    std::vector<std::size_t> before(b.size() + 1), prev(b.size() + 1), cur(b.size() + 1);
    // The row for an empty a: reaching j characters takes j inserts.
    for (std::size_t j = 0; j <= b.size(); ++j)
        prev[j] = j;
    for (std::size_t i = 1; i <= a.size(); ++i) {
        cur[0] = i;
        for (std::size_t j = 1; j <= b.size(); ++j) {
            const std::size_t cost = LowerChar(a[i - 1]) == LowerChar(b[j - 1]) ? 0 : 1;
            cur[j] = std::min({prev[j] + 1, cur[j - 1] + 1, prev[j - 1] + cost});
            // Swapped neighbours cost one edit: ab against ba takes before[0] + 1 = 1, where two
            // changes would cost 2.
            if (i > 1 && j > 1 && LowerChar(a[i - 1]) == LowerChar(b[j - 2]) &&
                LowerChar(a[i - 2]) == LowerChar(b[j - 1]))
                cur[j] = std::min(cur[j], before[j - 2] + 1);
        }
        // Moves the rows on by one, so the finished row is in prev, which also holds the answer
        // when a is empty.
        before.swap(prev);
        prev.swap(cur);
    }
    return prev[b.size()];
}

std::vector<std::string> CloseNames(std::string_view name, const std::vector<std::string>& candidates)
{
    const std::string_view bare = WithoutDashes(name);
    const std::size_t limit = bare.size() <= 3 ? 1 : bare.size() <= 8 ? 2 : 3;
    std::vector<std::pair<std::size_t, std::string>> close;
    for (const auto& c : candidates) {
        const std::string_view cbare = WithoutDashes(c);
        std::size_t d = EditDistance(bare, cbare);
        // For cap the limit is 1 and caption is 4 edits away, so only this rule lets it in,
        // counted as 1.
        if (d > limit && bare.size() >= 3 && StartsWithNoCase(cbare, bare))
            d = limit; // a name cut short is as close as the farthest typo
        if (d <= limit && d > 0)
            close.emplace_back(d, c);
    }
    // Stable, so equally close names keep the order of the candidates.
    std::stable_sort(close.begin(), close.end(), [](auto& x, auto& y) { return x.first < y.first; });
    std::vector<std::string> names;
    for (auto& [d, c] : close) {
        // A repeated candidate must not use up one of the three places.
        if (std::find(names.begin(), names.end(), c) == names.end())
            names.push_back(c);
        if (names.size() == 3)
            break;
    }
    return names;
}

std::string DidYouMean(std::string_view name, const std::vector<std::string>& candidates)
{
    const auto names = CloseNames(name, candidates);
    if (names.empty())
        return {};
    std::string s = "; did you mean ";
    for (std::size_t i = 0; i < names.size(); ++i) {
        // Three names read "a, b or c".
        if (i > 0)
            s += i + 1 == names.size() ? " or " : ", ";
        s += names[i];
    }
    return s + "?";
}

} // namespace norvane::cli
