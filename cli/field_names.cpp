// SPDX-License-Identifier: MIT
#include "field_names.h"

namespace norvane::cli {

std::optional<FieldRef> FindFieldByKey(std::string_view key)
{
    for (const auto& f : kTextFields)
        if (key == f.key)
            return FieldRef{&f, nullptr};
    for (const auto& f : kListFields)
        if (key == f.key)
            return FieldRef{nullptr, &f};
    return std::nullopt;
}

std::vector<FieldRef> AllFields()
{
    std::vector<FieldRef> all;
    for (const auto& f : kTextFields)
        all.push_back({&f, nullptr});
    for (const auto& f : kListFields)
        all.push_back({nullptr, &f});
    return all;
}

} // namespace norvane::cli
