// SPDX-License-Identifier: MIT
// A field of the record as scripts name it: by its JSON key.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "iptc_fields.h"

namespace norvane::ops {

struct FieldRef {
    const IptcTextField* text = nullptr;
    const IptcListField* list = nullptr;

    const char* Key() const { return text ? text->key : list->key; }
    int Dataset() const { return text ? text->dataset : list->dataset; }
    bool operator==(const FieldRef&) const = default;
};

// The field whose JSON key this is, exactly.
std::optional<FieldRef> FindFieldByKey(std::string_view key);

// The field's name in IIM as exiftool spells it ("By-line",
// "Caption-Abstract"), and the longest value IIM allows it, in bytes.
const char* IimName(const FieldRef& field);
std::size_t IimMaxLength(const FieldRef& field);

// The field whose IIM name this is, in any case.
std::optional<FieldRef> FindFieldByIimName(std::string_view name);

// Every field, in the order show prints them.
std::vector<FieldRef> AllFields();

} // namespace norvane::ops
