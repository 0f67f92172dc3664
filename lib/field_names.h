// SPDX-License-Identifier: MIT
// A field of the record as scripts name it: by its JSON key, or by its tag
// as exiftool names it.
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
    const IptcMoreField* more = nullptr; // a row of kMoreFields

    const char* Key() const { return text ? text->key : list ? list->key : more->key; }
    int Dataset() const { return text ? text->dataset : list ? list->dataset : more->dataset; }
    // A list's value is items; a text field's is one text.
    bool IsList() const { return list || (more && more->IsList()); }
    // The property XMP keeps the field in (for a member of a structure,
    // the structure's).
    const XmpProperty& Xmp() const { return text ? text->xmp : list ? list->xmp : more->xmp; }
    // The row of kMoreFields, for the record's m_saMore.
    std::size_t MoreRow() const { return static_cast<std::size_t>(more - kMoreFields.data()); }
    // Whether a save writes the field.
    bool IsWritten() const { return !more || more->IsWritten(); }
    bool operator==(const FieldRef&) const = default;
};

// The field whose JSON key this is, exactly.
std::optional<FieldRef> FindFieldByKey(std::string_view key);

// The field's tag as exiftool spells it, without its group: the IIM name
// for a field IIM holds ("By-line", "Sub-location"), the XMP tag for one
// XMP alone holds ("AltTextAccessibility", "CreatorWorkEmail").
std::string_view ExifToolTag(const FieldRef& field);
// The longest value IIM allows the field, in bytes; 0 where XMP alone
// holds it.
std::size_t IimMaxLength(const FieldRef& field);

// The field IIM holds whose IIM name this is, in any case.
std::optional<FieldRef> FindFieldByIimName(std::string_view name);

// The field XMP alone holds whose exiftool tag this is, in any case; with a
// group, only in that group.
std::optional<FieldRef> FindXmpOnlyField(std::string_view tag, std::string_view group = {});

// Every field, in the order show prints them: the sixteen, the two lists,
// then the rows of kMoreFields.
std::vector<FieldRef> AllFields();

// The field's value in a record as show prints it: a text field's text, a
// list's items.
std::string TextOf(const CIptcData& record, const FieldRef& field);
std::vector<std::string> ItemsOf(const CIptcData& record, const FieldRef& field);

} // namespace norvane::ops
