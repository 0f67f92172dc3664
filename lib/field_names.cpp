// SPDX-License-Identifier: MIT
#include "field_names.h"

#include "ascii_case.h"
#include "text_codec.h"

namespace norvane::ops {

// Finds rows of the field table by key or by tag, and turns a record's values into text. The
// finders scan kFields in order and return a pointer into it, or null. A dataset of 0 marks a row
// that XMP alone holds, which is what parts the two lookups by tag. TextOf and ItemsOf get from
// the row to the record's value through RowOf.
const IptcField* FindFieldByKey(std::string_view key)
{
    for (const auto& f : kFields)
        if (key == f.key)
            return &f;
    return nullptr;
}

const IptcField* FindFieldByIimName(std::string_view name)
{
    for (const auto& f : kFields)
        if (f.dataset != 0 && EqualNoCase(name, f.ExifToolTag()))
            return &f;
    return nullptr;
}

const IptcField* FindXmpOnlyField(std::string_view tag, std::string_view group)
{
    // Without a group, the first row in table order with the tag wins.
    for (const auto& f : kFields)
        if (f.dataset == 0 && EqualNoCase(tag, f.ExifToolTag()) &&
            (group.empty() || EqualNoCase(group, f.ExifToolGroup())))
            return &f;
    return nullptr;
}

std::string TextOf(const CIptcData& record, const IptcField& field)
{
    const std::size_t row = RowOf(field);
    if (!field.IsList())
        return BytesToText(record.Text(row).View());
    std::string out;
    bool first = true;
    for (const auto& item : record.Items(row)) {
        out += (first ? "" : "; ") + BytesToText(item.View());
        first = false;
    }
    return out;
}

std::vector<std::string> ItemsOf(const CIptcData& record, const IptcField& field)
{
    const std::size_t row = RowOf(field);
    std::vector<std::string> items;
    if (!field.IsList()) {
        if (!record.Text(row).IsEmpty())
            items.push_back(BytesToText(record.Text(row).View()));
        return items;
    }
    for (const auto& item : record.Items(row))
        items.push_back(BytesToText(item.View()));
    return items;
}

} // namespace norvane::ops
