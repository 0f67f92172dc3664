// SPDX-License-Identifier: MIT
#include "csv_list.h"

#include <nlohmann/json.hpp>

namespace norvane::cli {

namespace {

// The bracket test comes first so that plain text never reaches the parser; the parse itself runs
// without exceptions, and broken JSON comes back as a discarded value, which is_array() refuses.
bool ArrayOfText(std::string_view cell, std::vector<std::string>& items)
{
    if (cell.size() < 2 || cell.front() != '[' || cell.back() != ']')
        return false;
    const auto j = nlohmann::json::parse(cell, nullptr, false);
    if (!j.is_array())
        return false;
    items.clear();
    for (const auto& item : j) {
        if (!item.is_string())
            return false;
        items.push_back(item.get<std::string>());
    }
    return true;
}

} // namespace

std::vector<std::string> ListOfCell(std::string_view cell)
{
    std::vector<std::string> items;
    if (cell.empty() || ArrayOfText(cell, items))
        return items;
    for (std::size_t start = 0;;) {
        const std::size_t semi = cell.find("; ", start), comma = cell.find(", ", start);
        // npos is the largest size, so the minimum picks whichever separator comes first, or npos
        // when neither is left: "a, b; c" parts into a, b and c.
        const std::size_t at = std::min(semi, comma);
        items.emplace_back(cell.substr(start, at == std::string_view::npos ? at : at - start));
        if (at == std::string_view::npos)
            return items;
        start = at + 2;
    }
}

std::string ListCell(const std::vector<std::string>& items)
{
    std::string joined;
    for (std::size_t i = 0; i < items.size(); ++i)
        joined += (i ? std::string(kCsvListSeparator) : std::string()) + items[i];
    // Reading the joined text back decides the form: {""} joins to an empty cell, which reads as
    // no items, so it is written as [""].
    if (ListOfCell(joined) == items)
        return joined;
    return nlohmann::json(items).dump();
}

} // namespace norvane::cli
