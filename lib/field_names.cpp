// SPDX-License-Identifier: MIT
#include "field_names.h"

#include "ascii_case.h"

namespace norvane::ops {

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

const char* IimName(const FieldRef& field)
{
    return field.text ? field.text->exiftool : field.list ? field.list->exiftool : field.more->exiftool;
}

std::size_t IimMaxLength(const FieldRef& field)
{
    return field.text ? field.text->maxBytes : field.list ? field.list->maxBytes : field.more->maxBytes;
}

std::optional<FieldRef> FindFieldByIimName(std::string_view name)
{
    for (const auto& f : AllFields())
        if (EqualNoCase(name, IimName(f)))
            return f;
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

std::optional<FieldRef> FindMoreFieldByKey(std::string_view key)
{
    for (const auto& f : kMoreFields)
        if (key == f.key) {
            FieldRef ref;
            ref.more = &f;
            return ref;
        }
    return std::nullopt;
}

} // namespace norvane::ops
