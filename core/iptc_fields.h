// SPDX-License-Identifier: MIT
// The record's fields as one table: for each text field and each list, the
// dataset that holds it, the member, and the names by which people, scripts
// and other tools know it. Loading, building, the command line, the window
// and the fuzz targets all take their fields from here, so a new field is a
// new row (and, for the window, a control in res/ and its pair in app/).
#pragma once

#include <array>
#include <cstddef>

#include "iptc_data.h"
#include "xmp_property.h"

// Where a value goes in XMP: the XMP code's own property type.
using meta::XmpForm;
using meta::XmpProperty;

inline constexpr char kXmpDc[] = "http://purl.org/dc/elements/1.1/";
inline constexpr char kXmpPhotoshop[] = "http://ns.adobe.com/photoshop/1.0/";

// One option of `norvane-iptc set`: its name and its line in --help.
struct SetOption {
    const char* name;
    const char* help;
};

// The ways `set` edits a list; a list row has one option for each, in this
// order, which is also their order in --help.
enum class ListEdit { Replace, Add, Remove, Clear };
inline constexpr std::size_t kListEdits = 4;

struct IptcTextField {
    BYTE dataset; // record 2
    CString CIptcData::*member;
    const char* key;   // the name in `show --json`
    const char* label; // the name in `show`'s text output
    SetOption option;
    const char* exiftool; // exiftool's IPTC tag name
    std::size_t maxBytes; // the longest value IIM allows
    XmpProperty xmp;      // where the value goes in XMP
};

struct IptcListField {
    BYTE dataset;
    CStringArray CIptcData::*member;
    const char* key;
    const char* label;
    std::array<SetOption, kListEdits> options; // by ListEdit
    const char* exiftool;
    std::size_t maxBytes; // of each item
    XmpProperty xmp;
};

// In the record's declaration order, which is also the order of `show`'s
// output and of the fuzz targets' input.
inline constexpr std::array<IptcTextField, 16> kTextFields = {{
    {80,
     &CIptcData::m_strByline,
     "byline",
     "Byline",
     {"--byline", "By-line (2:80): who made the picture."},
     "By-line",
     32,
     {kXmpDc, "creator", XmpForm::Seq}},
    {85,
     &CIptcData::m_strBylineTitle,
     "bylineTitle",
     "BylineTitle",
     {"--byline-title", "By-line title (2:85)."},
     "By-lineTitle",
     32,
     {kXmpPhotoshop, "AuthorsPosition", XmpForm::Text}},
    {110,
     &CIptcData::m_strCredits,
     "credits",
     "Credits",
     {"--credits", "Credit (2:110)."},
     "Credit",
     32,
     {kXmpPhotoshop, "Credit", XmpForm::Text}},
    {115,
     &CIptcData::m_strSource,
     "source",
     "Source",
     {"--source", "Source (2:115)."},
     "Source",
     32,
     {kXmpPhotoshop, "Source", XmpForm::Text}},
    {122,
     &CIptcData::m_strCaptionWriter,
     "captionWriter",
     "CaptionWriter",
     {"--caption-writer", "Caption writer (2:122)."},
     "Writer-Editor",
     32,
     {kXmpPhotoshop, "CaptionWriter", XmpForm::Text}},
    {120,
     &CIptcData::m_strCaption,
     "caption",
     "Caption",
     {"--caption", "Caption/abstract (2:120)."},
     "Caption-Abstract",
     2000,
     {kXmpDc, "description", XmpForm::LangAlt}},
    {105,
     &CIptcData::m_strHeadline,
     "headline",
     "Headline",
     {"--headline", "Headline (2:105)."},
     "Headline",
     256,
     {kXmpPhotoshop, "Headline", XmpForm::Text}},
    {40,
     &CIptcData::m_strSpecialInstructions,
     "specialInstructions",
     "Special Instructions",
     {"--special-instructions", "Special instructions (2:40)."},
     "SpecialInstructions",
     256,
     {kXmpPhotoshop, "Instructions", XmpForm::Text}},
    {5,
     &CIptcData::m_strObjectName,
     "objectName",
     "ObjectName",
     {"--object-name", "Object name (2:05)."},
     "ObjectName",
     64,
     {kXmpDc, "title", XmpForm::LangAlt}},
    {55,
     &CIptcData::m_strDateCreated,
     "dateCreated",
     "DateCreated",
     {"--date-created", "Date created (2:55): CCYYMMDD, CCYY-MM-DD or CCYY:MM:DD."},
     "DateCreated",
     8,
     {kXmpPhotoshop, "DateCreated", XmpForm::Date}},
    {90,
     &CIptcData::m_strCity,
     "city",
     "City",
     {"--city", "City (2:90)."},
     "City",
     32,
     {kXmpPhotoshop, "City", XmpForm::Text}},
    {95,
     &CIptcData::m_strState,
     "state",
     "State",
     {"--state", "Province/state (2:95)."},
     "Province-State",
     32,
     {kXmpPhotoshop, "State", XmpForm::Text}},
    {101,
     &CIptcData::m_strCountry,
     "country",
     "Country",
     {"--country", "Country (2:101)."},
     "Country-PrimaryLocationName",
     64,
     {kXmpPhotoshop, "Country", XmpForm::Text}},
    {103,
     &CIptcData::m_strOrigTR,
     "origTR",
     "Orig. TR",
     {"--orig-tr", "Original transmission reference (2:103)."},
     "OriginalTransmissionReference",
     32,
     {kXmpPhotoshop, "TransmissionReference", XmpForm::Text}},
    {15,
     &CIptcData::m_strCategory,
     "category",
     "Category",
     {"--category", "Category (2:15)."},
     "Category",
     3,
     {kXmpPhotoshop, "Category", XmpForm::Text}},
    {116,
     &CIptcData::m_strCopyright,
     "copyright",
     "Copyright",
     {"--copyright", "Copyright notice (2:116)."},
     "CopyrightNotice",
     128,
     {kXmpDc, "rights", XmpForm::LangAlt}},
}};

inline constexpr std::array<IptcListField, 2> kListFields = {{
    {20,
     &CIptcData::m_saSupplementalCategories,
     "supplementalCategories",
     "Supplemental Categories",
     {{{"--supplemental-category",
        "A supplemental category (2:20); the first empties the list, each appends."},
       {"--add-supplemental-category", "Append a supplemental category."},
       {"--remove-supplemental-category", "Remove every supplemental category equal to this."},
       {"--clear-supplemental-categories", "Empty the supplemental category list."}}},
     "SupplementalCategories",
     32,
     {kXmpPhotoshop, "SupplementalCategories", XmpForm::Bag}},
    {25,
     &CIptcData::m_saKeywords,
     "keywords",
     "Keywords",
     {{{"--keyword", "A keyword (2:25); the first --keyword empties the list, each appends."},
       {"--add-keyword", "Append a keyword."},
       {"--remove-keyword", "Remove every keyword equal to this."},
       {"--clear-keywords", "Empty the keyword list."}}},
     "Keywords",
     64,
     {kXmpDc, "subject", XmpForm::Bag}},
}};

// The order of the datasets in a block that BuildBlock makes, as rows of the
// tables: the lists first, each from its last item to its first, then the
// text fields. Fixed, so that a record always gives the same bytes.
inline constexpr std::array<std::size_t, 2> kListWriteOrder = {1, 0};
inline constexpr std::array<std::size_t, 16> kTextWriteOrder = {14, 15, 7, 6, 4, 5, 13, 12,
                                                                11, 10, 9, 8, 3, 2, 1,  0};

// The order in which `set --help` lists the options, as rows of the tables.
inline constexpr std::array<std::size_t, 16> kTextOptionOrder = {0, 1, 2,  3,  5,  4,  6,  7,
                                                                 8, 9, 10, 11, 12, 13, 14, 15};
inline constexpr std::array<std::size_t, 2> kListOptionOrder = {1, 0};

namespace iptc_fields_detail {
// True when the list names every row of a table of n rows exactly once.
template <std::size_t N> constexpr bool IsOrderOf(const std::array<std::size_t, N>& order, std::size_t n)
{
    if (N != n)
        return false;
    std::array<int, N> seen{};
    for (std::size_t i : order) {
        if (i >= n || seen[i]++)
            return false;
    }
    return true;
}

// True when the text names dataset 2:n as "(2:n", n with at least two digits.
constexpr bool NamesDataset(const char* text, unsigned n)
{
    char want[6] = {'(', '2', ':'};
    std::size_t len = 3;
    if (n >= 100)
        want[len++] = static_cast<char>('0' + n / 100);
    want[len++] = static_cast<char>('0' + n / 10 % 10);
    want[len++] = static_cast<char>('0' + n % 10);
    for (const char* p = text; *p; ++p) {
        std::size_t i = 0;
        while (i < len && p[i] == want[i])
            ++i;
        if (i == len && !(p[i] >= '0' && p[i] <= '9'))
            return true;
    }
    return false;
}

// The --help lines that give a dataset number give their own row's.
constexpr bool HelpNamesOwnDataset()
{
    for (const auto& f : kTextFields)
        if (!NamesDataset(f.option.help, f.dataset))
            return false;
    for (const auto& f : kListFields)
        if (!NamesDataset(f.options[static_cast<std::size_t>(ListEdit::Replace)].help, f.dataset))
            return false;
    return true;
}
} // namespace iptc_fields_detail

static_assert(iptc_fields_detail::IsOrderOf(kListWriteOrder, kListFields.size()));
static_assert(iptc_fields_detail::IsOrderOf(kTextWriteOrder, kTextFields.size()));
static_assert(iptc_fields_detail::IsOrderOf(kTextOptionOrder, kTextFields.size()));
static_assert(iptc_fields_detail::IsOrderOf(kListOptionOrder, kListFields.size()));
static_assert(iptc_fields_detail::HelpNamesOwnDataset(), "a --help line names another row's dataset");
