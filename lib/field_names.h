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
    const IptcMoreField* more = nullptr; // a row of kMoreFields, set by its options alone so far

    const char* Key() const { return text ? text->key : list ? list->key : more->key; }
    int Dataset() const { return text ? text->dataset : list ? list->dataset : more->dataset; }
    // The row of kMoreFields, for the record's m_saMore.
    std::size_t MoreRow() const { return static_cast<std::size_t>(more - kMoreFields.data()); }
    bool operator==(const FieldRef&) const = default;
};

// The field whose JSON key this is, exactly.
std::optional<FieldRef> FindFieldByKey(std::string_view key);

// The field's name in IIM as exiftool spells it ("By-line",
// "Caption-Abstract"), and the longest value IIM allows it, in bytes.
const char* IimName(const FieldRef& field);
std::size_t IimMaxLength(const FieldRef& field);

// The row of kMoreFields whose JSON key this is, exactly. Apart from
// FindFieldByKey: the inputs of set do not take these rows yet.
std::optional<FieldRef> FindMoreFieldByKey(std::string_view key);

// The field whose IIM name this is, in any case.
std::optional<FieldRef> FindFieldByIimName(std::string_view name);

// Every field, in the order show prints them.
std::vector<FieldRef> AllFields();

} // namespace norvane::ops
