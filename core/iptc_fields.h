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

// The fields of IPTC Core and Extension beyond the window's sixteen and two.
// Some have an IIM dataset too; most live in XMP alone, several as a member
// of a structure rather than a property of their own.
inline constexpr char kXmpIptcCore[] = "http://iptc.org/std/Iptc4xmpCore/1.0/xmlns/";
inline constexpr char kXmpIptcExt[] = "http://iptc.org/std/Iptc4xmpExt/2008-02-29/";
inline constexpr char kXmpRights[] = "http://ns.adobe.com/xap/1.0/rights/";
inline constexpr char kXmpPlus[] = "http://ns.useplus.org/ldf/xmp/1.0/";

// Where the value stands inside its property.
enum class XmpPlace {
    Property,         // the property itself holds it, in its form
    Member,           // a member of the structure the property holds
    MemberOfFirstItem // a member of the first structure of the array the property holds
};

// The values a field takes, where they come from a vocabulary.
enum class FieldValues { Any, DigitalSourceType };

struct IptcMoreField {
    BYTE dataset; // record 2; 0 where XMP alone holds the field
    const char* key;
    const char* label;
    std::array<SetOption, kListEdits> options; // by ListEdit; a text field has the first only
    const char* exiftool;                      // exiftool's tag, with its group
    std::size_t maxBytes;                      // the longest value (item) IIM allows; 0: no IIM limit
    XmpProperty xmp;                           // the property; for a member, the form is the member's
    XmpPlace place;
    const char* member; // the member's name, in the property's namespace
    FieldValues values;

    constexpr bool IsList() const { return xmp.form == XmpForm::Bag || xmp.form == XmpForm::Seq; }
    // Whether a save writes it: every row now, its XMP property or member
    // and its IIM dataset where it has one. Kept for the callers that ask,
    // should a row be added that is only read.
    constexpr bool IsWritten() const { return true; }
};

// In the order of `show`'s output and of the window's page of more fields.
inline constexpr std::array<IptcMoreField, 20> kMoreFields = {{
    {92,
     "subLocation",
     "Sub-location",
     {{{"--sub-location", "Sub-location (2:92): the place within the city."}}},
     "IPTC:Sub-location",
     32,
     {kXmpIptcCore, "Location", XmpForm::Text},
     XmpPlace::Property,
     nullptr,
     FieldValues::Any},
    {100,
     "countryCode",
     "Country Code",
     {{{"--country-code", "Country code (2:100): ISO 3166 code of the country shown."}}},
     "IPTC:Country-PrimaryLocationCode",
     3,
     {kXmpIptcCore, "CountryCode", XmpForm::Text},
     XmpPlace::Property,
     nullptr,
     FieldValues::Any},
    {4,
     "intellectualGenre",
     "Intellectual Genre",
     {{{"--intellectual-genre", "Intellectual genre (2:04): the nature of the content."}}},
     "IPTC:ObjectAttributeReference",
     68,
     {kXmpIptcCore, "IntellectualGenre", XmpForm::Text},
     XmpPlace::Property,
     nullptr,
     FieldValues::Any},
    {12,
     "subjectCodes",
     "Subject Codes",
     {{{"--subject-code", "A subject code (2:12); the first empties the list, each appends."},
       {"--add-subject-code", "Append a subject code."},
       {"--remove-subject-code", "Remove every subject code equal to this."},
       {"--clear-subject-codes", "Empty the subject code list."}}},
     "IPTC:SubjectReference",
     236,
     {kXmpIptcCore, "SubjectCode", XmpForm::Bag},
     XmpPlace::Property,
     nullptr,
     FieldValues::Any},
    {0,
     "sceneCodes",
     "Scene Codes",
     {{{"--scene-code", "A scene code (XMP); the first empties the list, each appends."},
       {"--add-scene-code", "Append a scene code."},
       {"--remove-scene-code", "Remove every scene code equal to this."},
       {"--clear-scene-codes", "Empty the scene code list."}}},
     "XMP-iptcCore:Scene",
     0,
     {kXmpIptcCore, "Scene", XmpForm::Bag},
     XmpPlace::Property,
     nullptr,
     FieldValues::Any},
    {0,
     "altText",
     "Alt Text",
     {{{"--alt-text", "Alt text (XMP): a short text for those who cannot see the image."}}},
     "XMP-iptcCore:AltTextAccessibility",
     0,
     {kXmpIptcCore, "AltTextAccessibility", XmpForm::LangAlt},
     XmpPlace::Property,
     nullptr,
     FieldValues::Any},
    {0,
     "extendedDescription",
     "Extended Description",
     {{{"--extended-description", "Extended description (XMP): what the alt text leaves out."}}},
     "XMP-iptcCore:ExtDescrAccessibility",
     0,
     {kXmpIptcCore, "ExtDescrAccessibility", XmpForm::LangAlt},
     XmpPlace::Property,
     nullptr,
     FieldValues::Any},
    {0,
     "creatorEmail",
     "Creator Email",
     {{{"--creator-email", "Creator's work e-mail address (XMP)."}}},
     "XMP-iptcCore:CreatorWorkEmail",
     0,
     {kXmpIptcCore, "CreatorContactInfo", XmpForm::Text},
     XmpPlace::Member,
     "CiEmailWork",
     FieldValues::Any},
    {0,
     "creatorUrl",
     "Creator URL",
     {{{"--creator-url", "Creator's work web address (XMP)."}}},
     "XMP-iptcCore:CreatorWorkURL",
     0,
     {kXmpIptcCore, "CreatorContactInfo", XmpForm::Text},
     XmpPlace::Member,
     "CiUrlWork",
     FieldValues::Any},
    {0,
     "creatorPhone",
     "Creator Phone",
     {{{"--creator-phone", "Creator's work telephone number (XMP)."}}},
     "XMP-iptcCore:CreatorWorkTelephone",
     0,
     {kXmpIptcCore, "CreatorContactInfo", XmpForm::Text},
     XmpPlace::Member,
     "CiTelWork",
     FieldValues::Any},
    {0,
     "usageTerms",
     "Usage Terms",
     {{{"--usage-terms", "Rights usage terms (XMP): how the image may be used."}}},
     "XMP-xmpRights:UsageTerms",
     0,
     {kXmpRights, "UsageTerms", XmpForm::LangAlt},
     XmpPlace::Property,
     nullptr,
     FieldValues::Any},
    {0,
     "webStatement",
     "Web Statement",
     {{{"--web-statement", "Web statement of rights (XMP): the URL of the licence terms."}}},
     "XMP-xmpRights:WebStatement",
     0,
     {kXmpRights, "WebStatement", XmpForm::Text},
     XmpPlace::Property,
     nullptr,
     FieldValues::Any},
    {0,
     "licensorUrl",
     "Licensor URL",
     {{{"--licensor-url", "Licensor URL (XMP): where the image can be licensed."}}},
     "XMP-plus:LicensorURL",
     0,
     {kXmpPlus, "Licensor", XmpForm::Text},
     XmpPlace::MemberOfFirstItem,
     "LicensorURL",
     FieldValues::Any},
    {0,
     "event",
     "Event",
     {{{"--event", "Event (XMP): the event the image shows."}}},
     "XMP-iptcExt:Event",
     0,
     {kXmpIptcExt, "Event", XmpForm::LangAlt},
     XmpPlace::Property,
     nullptr,
     FieldValues::Any},
    {0,
     "personsShown",
     "Persons Shown",
     {{{"--person-shown", "A person shown (XMP); the first empties the list, each appends."},
       {"--add-person-shown", "Append a person shown."},
       {"--remove-person-shown", "Remove every person shown equal to this."},
       {"--clear-persons-shown", "Empty the list of persons shown."}}},
     "XMP-iptcExt:PersonInImage",
     0,
     {kXmpIptcExt, "PersonInImage", XmpForm::Bag},
     XmpPlace::Property,
     nullptr,
     FieldValues::Any},
    {0,
     "digitalSourceType",
     "Digital Source Type",
     {{{"--digital-source-type",
        "Digital source type (XMP): how the image was made, a code of IPTC's list or its URI."}}},
     "XMP-iptcExt:DigitalSourceType",
     0,
     {kXmpIptcExt, "DigitalSourceType", XmpForm::Text},
     XmpPlace::Property,
     nullptr,
     FieldValues::DigitalSourceType},
    {0,
     "aiSystemUsed",
     "AI System Used",
     {{{"--ai-system-used", "AI system used (XMP): the system that made the image."}}},
     "XMP-iptcExt:AISystemUsed",
     0,
     {kXmpIptcExt, "AISystemUsed", XmpForm::Text},
     XmpPlace::Property,
     nullptr,
     FieldValues::Any},
    {0,
     "aiSystemVersionUsed",
     "AI System Version Used",
     {{{"--ai-system-version-used", "Version of the AI system used (XMP)."}}},
     "XMP-iptcExt:AISystemVersionUsed",
     0,
     {kXmpIptcExt, "AISystemVersionUsed", XmpForm::Text},
     XmpPlace::Property,
     nullptr,
     FieldValues::Any},
    {0,
     "aiPromptInformation",
     "AI Prompt Information",
     {{{"--ai-prompt-information", "AI prompt information (XMP): the prompt the system was given."}}},
     "XMP-iptcExt:AIPromptInformation",
     0,
     {kXmpIptcExt, "AIPromptInformation", XmpForm::Text},
     XmpPlace::Property,
     nullptr,
     FieldValues::Any},
    {0,
     "aiPromptWriterName",
     "AI Prompt Writer Name",
     {{{"--ai-prompt-writer-name", "AI prompt writer name (XMP): who wrote the prompt."}}},
     "XMP-iptcExt:AIPromptWriterName",
     0,
     {kXmpIptcExt, "AIPromptWriterName", XmpForm::Text},
     XmpPlace::Property,
     nullptr,
     FieldValues::Any},
}};

// The order of the record's datasets in a block a save writes, as rows of
// the tables: the lists first, each in the record's order, then the text
// fields. Fixed, so that a record always gives the same bytes.
inline constexpr std::array<std::size_t, 2> kListWriteOrder = {1, 0};
inline constexpr std::array<std::size_t, 16> kTextWriteOrder = {14, 15, 7, 6, 4, 5, 13, 12,
                                                                11, 10, 9, 8, 3, 2, 1,  0};
// Behind them the more fields IIM holds, by dataset number (2:04, 2:12,
// 2:92, 2:100, as exiftool writes them): each text field's value, when it
// has one, and each list item in the record's order.
inline constexpr std::array<std::size_t, 4> kMoreWriteOrder = {2, 3, 0, 1};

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

constexpr bool SameText(const char* a, const char* b)
{
    while (*a && *a == *b)
        ++a, ++b;
    return *a == *b;
}

// A row of more fields: a list has an option for each edit, a text field one;
// a row with a dataset names it in --help and has IIM's limit, one without has
// none; no key is another row's or a key of the sixteen and two.
constexpr bool MoreFieldsAreWellFormed()
{
    for (std::size_t i = 0; i < kMoreFields.size(); ++i) {
        const auto& f = kMoreFields[i];
        for (std::size_t e = 1; e < kListEdits; ++e)
            if ((f.options[e].name != nullptr) != f.IsList())
                return false;
        if ((f.dataset != 0) != (f.maxBytes != 0))
            return false;
        if (f.dataset != 0 && !NamesDataset(f.options[0].help, f.dataset))
            return false;
        if ((f.place == XmpPlace::Property) != (f.member == nullptr))
            return false;
        for (std::size_t j = 0; j < i; ++j)
            if (SameText(kMoreFields[j].key, f.key))
                return false;
        for (const auto& t : kTextFields)
            if (SameText(t.key, f.key))
                return false;
        for (const auto& l : kListFields)
            if (SameText(l.key, f.key))
                return false;
    }
    return true;
}

// kMoreWriteOrder names every row of kMoreFields that has a dataset, once,
// by rising dataset number.
constexpr bool IsMoreWriteOrder()
{
    std::size_t withDataset = 0;
    for (const auto& f : kMoreFields)
        withDataset += f.dataset != 0;
    if (withDataset != kMoreWriteOrder.size())
        return false;
    for (std::size_t i = 0; i < kMoreWriteOrder.size(); ++i) {
        const std::size_t row = kMoreWriteOrder[i];
        if (row >= kMoreFields.size() || kMoreFields[row].dataset == 0)
            return false;
        if (i > 0 && kMoreFields[kMoreWriteOrder[i - 1]].dataset >= kMoreFields[row].dataset)
            return false;
    }
    return true;
}
} // namespace iptc_fields_detail

static_assert(iptc_fields_detail::IsOrderOf(kListWriteOrder, kListFields.size()));
static_assert(iptc_fields_detail::IsMoreWriteOrder(),
              "kMoreWriteOrder is not the rows with a dataset, by number");
static_assert(iptc_fields_detail::IsOrderOf(kTextWriteOrder, kTextFields.size()));
static_assert(iptc_fields_detail::IsOrderOf(kTextOptionOrder, kTextFields.size()));
static_assert(iptc_fields_detail::IsOrderOf(kListOptionOrder, kListFields.size()));
static_assert(iptc_fields_detail::HelpNamesOwnDataset(), "a --help line names another row's dataset");
static_assert(kMoreFields.size() == kMoreFieldCount);
static_assert(iptc_fields_detail::MoreFieldsAreWellFormed(), "a row of kMoreFields is malformed");
