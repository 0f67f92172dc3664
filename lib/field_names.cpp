// SPDX-License-Identifier: MIT
#include "field_names.h"

#include "ascii_case.h"
#include "text_codec.h"

namespace norvane::ops {

namespace {

FieldRef MoreRef(const IptcMoreField& f)
{
    FieldRef ref;
    ref.more = &f;
    return ref;
}

// A row of more fields' exiftool column is "GROUP:TAG".
std::string_view MoreGroup(const IptcMoreField& f)
{
    const std::string_view s = f.exiftool;
    return s.substr(0, s.find(':'));
}

std::string_view MoreTag(const IptcMoreField& f)
{
    const std::string_view s = f.exiftool;
    return s.substr(s.find(':') + 1);
}

std::string Text(const CString& value)
{
    return BytesToText(value.View());
}

} // namespace

std::optional<FieldRef> FindFieldByKey(std::string_view key)
{
    for (const auto& f : AllFields())
        if (key == f.Key())
            return f;
    return std::nullopt;
}

std::string_view ExifToolTag(const FieldRef& field)
{
    return field.text ? field.text->exiftool : field.list ? field.list->exiftool : MoreTag(*field.more);
}

std::size_t IimMaxLength(const FieldRef& field)
{
    return field.text ? field.text->maxBytes : field.list ? field.list->maxBytes : field.more->maxBytes;
}

std::optional<FieldRef> FindFieldByIimName(std::string_view name)
{
    for (const auto& f : AllFields())
        if (f.Dataset() != 0 && EqualNoCase(name, ExifToolTag(f)))
            return f;
    return std::nullopt;
}

std::optional<FieldRef> FindXmpOnlyField(std::string_view tag, std::string_view group)
{
    for (const auto& f : kMoreFields)
        if (f.dataset == 0 && EqualNoCase(tag, MoreTag(f)) &&
            (group.empty() || EqualNoCase(group, MoreGroup(f))))
            return MoreRef(f);
    return std::nullopt;
}

std::vector<FieldRef> AllFields()
{
    std::vector<FieldRef> all;
    all.reserve(kTextFields.size() + kListFields.size() + kMoreFields.size());
    for (const auto& f : kTextFields)
        all.push_back({&f, nullptr});
    for (const auto& f : kListFields)
        all.push_back({nullptr, &f});
    for (const auto& f : kMoreFields)
        all.push_back(MoreRef(f));
    return all;
}

std::string TextOf(const CIptcData& record, const FieldRef& field)
{
    if (field.text)
        return Text(record.*field.text->member);
    const std::vector<std::string> items = ItemsOf(record, field);
    std::string out;
    for (std::size_t i = 0; i < items.size(); ++i)
        out += (i ? "; " : "") + items[i];
    return out;
}

std::vector<std::string> ItemsOf(const CIptcData& record, const FieldRef& field)
{
    std::vector<std::string> items;
    if (field.text) {
        if (!(record.*field.text->member).IsEmpty())
            items.push_back(Text(record.*field.text->member));
        return items;
    }
    const CStringArray& list = field.list ? record.*field.list->member : record.m_saMore[field.MoreRow()];
    for (const auto& item : list)
        items.push_back(Text(item));
    return items;
}

} // namespace norvane::ops
