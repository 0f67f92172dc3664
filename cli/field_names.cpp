// SPDX-License-Identifier: MIT
#include "field_names.h"

#include <algorithm>
#include <cctype>

namespace norvane::cli {

// Looks fields up by show's key or by IIM name, and gives a field's IIM name and length limit.
// Keys must match exactly and are sought among the text fields first, then the list fields; IIM
// names match in any case, over the list AllFields builds. The FieldRefs made here have one of
// their two pointers set, text or list, and the other null.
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

namespace {

// Until the field table carries them.
struct IimColumns {
    int dataset;
    const char* name;
    std::size_t maxLength;
};
constexpr IimColumns kIim[] = {
    {80, "By-line", 32},
    {85, "By-lineTitle", 32},
    {110, "Credit", 32},
    {115, "Source", 32},
    {122, "Writer-Editor", 32},
    {120, "Caption-Abstract", 2000},
    {105, "Headline", 256},
    {40, "SpecialInstructions", 256},
    {5, "ObjectName", 64},
    {55, "DateCreated", 8},
    {90, "City", 32},
    {95, "Province-State", 32},
    {101, "Country-PrimaryLocationName", 64},
    {103, "OriginalTransmissionReference", 32},
    {15, "Category", 3},
    {116, "CopyrightNotice", 128},
    {20, "SupplementalCategories", 32},
    {25, "Keywords", 64},
};

const IimColumns& Iim(const FieldRef& field)
{
    for (const auto& c : kIim)
        if (c.dataset == field.Dataset())
            return c;
    return kIim[0];
}

bool EqualNoCase(std::string_view a, std::string_view b)
{
    // The sizes are compared first because std::equal reads as many characters of b as a has, and
    // would run past a shorter b.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               // tolower is undefined for negative values, which a plain char holding a UTF-8 byte
               // may have; hence the casts.
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

} // namespace

const char* IimName(const FieldRef& field)
{
    return Iim(field).name;
}

std::size_t IimMaxLength(const FieldRef& field)
{
    return Iim(field).maxLength;
}

std::optional<FieldRef> FindFieldByIimName(std::string_view name)
{
    // The vector lives until the loop ends; the FieldRef returned is a copy that points into the
    // field tables, not into the vector.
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

} // namespace norvane::cli
