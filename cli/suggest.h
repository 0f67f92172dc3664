// SPDX-License-Identifier: MIT
// "Did you mean": the known names closest to a name that is not known.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace norvane::cli {

// Edits (insert, delete, change, swap of two neighbours) between two names,
// ignoring case.
std::size_t EditDistance(std::string_view a, std::string_view b);

// The candidates close to the name, best first, at most three: those within
// a distance that grows with the name's length, and those it is the start
// of (an option cut short).
std::vector<std::string> CloseNames(std::string_view name, const std::vector<std::string>& candidates);

// "; did you mean --credit?" / "; did you mean --credit or --credits?", or
// nothing when no candidate is close.
std::string DidYouMean(std::string_view name, const std::vector<std::string>& candidates);

} // namespace norvane::cli
