// SPDX-License-Identifier: MIT
// A list in one CSV cell, as show --csv writes it and set --csv reads it.
//
// A cell holds the items joined by "; ". On input "; " and ", " both part
// items, since spreadsheet users type either. Items that would not come
// back the same that way (an item holding "; " or ", ", an empty item, a
// cell that would read as the other form) are written as a JSON array of
// strings instead, ["Smith; John", "Bergen"], and a cell that is such an
// array is read as its items.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace norvane::cli {

inline constexpr std::string_view kCsvListSeparator = "; ";

std::string ListCell(const std::vector<std::string>& items);
std::vector<std::string> ListOfCell(std::string_view cell);

} // namespace norvane::cli
