// SPDX-License-Identifier: MIT
// The record's fields as one table: for each field, the names by which
// people, scripts and other tools know it, whether it is a text or a list,
// the IIM dataset that holds it and IIM's limit, and where XMP keeps it.
// Loading, building, the command line, the window and the fuzz targets all
// take their fields from here, so a new field is a new row (and, for the
// window's first page, a control in res/ and its pair in app/).
#pragma once

#include <array>
#include <cstddef>
#include <span>
#include <string_view>

#include "types.h"
#include "xmp_property.h"

// Where a value goes in XMP: the XMP code's own property type.
using meta::XmpForm;
using meta::XmpProperty;

inline constexpr char kXmpDc[] = "http://purl.org/dc/elements/1.1/";
inline constexpr char kXmpPhotoshop[] = "http://ns.adobe.com/photoshop/1.0/";
inline constexpr char kXmpIptcCore[] = "http://iptc.org/std/Iptc4xmpCore/1.0/xmlns/";
inline constexpr char kXmpIptcExt[] = "http://iptc.org/std/Iptc4xmpExt/2008-02-29/";
inline constexpr char kXmpRights[] = "http://ns.adobe.com/xap/1.0/rights/";
inline constexpr char kXmpPlus[] = "http://ns.useplus.org/ldf/xmp/1.0/";
inline constexpr char kXmpBasic[] = "http://ns.adobe.com/xap/1.0/";

// A field's value is one text or a list of items.
enum class FieldKind { Text, List };

// Where the value stands inside its property.
enum class XmpPlace {
    Property,         // the property itself holds it, in its form
    Member,           // a member of the structure the property holds
    MemberOfFirstItem // a member of the first structure of the array the property holds
};

// The values a field takes: any text, a term of a vocabulary
// (vocabularies.h), or a number.
enum class FieldValues {
    Any,
    DigitalSourceType,
    DataMining,
    ModelRelease,
    PropertyRelease,
    MinorModelAge,
    WholeNumber, // 0, 1, 2, ...
    Rating,      // 0 to 5
};

struct IptcField {
    const char* key;      // the name in `show --json`
    const char* label;    // the name in `show`'s text output and the window
    FieldKind kind;       // one text, or a list of items
    BYTE dataset;         // record 2; 0 where XMP alone holds the field
    std::size_t maxBytes; // the longest value (item) IIM allows; 0: no IIM limit
    XmpProperty xmp;      // the property; for a member, the form is the member's
    XmpPlace place;
    const char* member;   // the member's name, in the property's namespace
    const char* exiftool; // exiftool's tag, with its group ("IPTC:By-line")
    FieldValues values;

    constexpr bool IsList() const { return kind == FieldKind::List; }
    // exiftool's group and tag name, each without the other.
    constexpr std::string_view ExifToolGroup() const
    {
        const std::string_view s = exiftool;
        return s.substr(0, s.find(':'));
    }
    constexpr std::string_view ExifToolTag() const
    {
        const std::string_view s = exiftool;
        return s.substr(s.find(':') + 1);
    }
};

// In the order of `show`'s output and of the fuzz targets' input: the
// sixteen text fields and the two lists of the window's first page, then
// the fields of IPTC Core and Extension beyond them (the window's page of
// more fields), most of which XMP alone holds, several as a member of a
// structure rather than a property of their own.
inline constexpr std::array<IptcField, 51> kFields = {{
    {"byline",
     "Byline",
     FieldKind::Text,
     80,
     32,
     {kXmpDc, "creator", XmpForm::Seq},
     XmpPlace::Property,
     nullptr,
     "IPTC:By-line",
     FieldValues::Any},
    {"bylineTitle",
     "BylineTitle",
     FieldKind::Text,
     85,
     32,
     {kXmpPhotoshop, "AuthorsPosition", XmpForm::Text},
     XmpPlace::Property,
     nullptr,
     "IPTC:By-lineTitle",
     FieldValues::Any},
    {"credits",
     "Credits",
     FieldKind::Text,
     110,
     32,
     {kXmpPhotoshop, "Credit", XmpForm::Text},
     XmpPlace::Property,
     nullptr,
     "IPTC:Credit",
     FieldValues::Any},
    {"source",
     "Source",
     FieldKind::Text,
     115,
     32,
     {kXmpPhotoshop, "Source", XmpForm::Text},
     XmpPlace::Property,
     nullptr,
     "IPTC:Source",
     FieldValues::Any},
    {"captionWriter",
     "CaptionWriter",
     FieldKind::Text,
     122,
     32,
     {kXmpPhotoshop, "CaptionWriter", XmpForm::Text},
     XmpPlace::Property,
     nullptr,
     "IPTC:Writer-Editor",
     FieldValues::Any},
    {"caption",
     "Caption",
     FieldKind::Text,
     120,
     2000,
     {kXmpDc, "description", XmpForm::LangAlt},
     XmpPlace::Property,
     nullptr,
     "IPTC:Caption-Abstract",
     FieldValues::Any},
    {"headline",
     "Headline",
     FieldKind::Text,
     105,
     256,
     {kXmpPhotoshop, "Headline", XmpForm::Text},
     XmpPlace::Property,
     nullptr,
     "IPTC:Headline",
     FieldValues::Any},
    {"specialInstructions",
     "Special Instructions",
     FieldKind::Text,
     40,
     256,
     {kXmpPhotoshop, "Instructions", XmpForm::Text},
     XmpPlace::Property,
     nullptr,
     "IPTC:SpecialInstructions",
     FieldValues::Any},
    {"objectName",
     "ObjectName",
     FieldKind::Text,
     5,
     64,
     {kXmpDc, "title", XmpForm::LangAlt},
     XmpPlace::Property,
     nullptr,
     "IPTC:ObjectName",
     FieldValues::Any},
    {"dateCreated",
     "DateCreated",
     FieldKind::Text,
     55,
     8,
     {kXmpPhotoshop, "DateCreated", XmpForm::Date},
     XmpPlace::Property,
     nullptr,
     "IPTC:DateCreated",
     FieldValues::Any},
    {"city",
     "City",
     FieldKind::Text,
     90,
     32,
     {kXmpPhotoshop, "City", XmpForm::Text},
     XmpPlace::Property,
     nullptr,
     "IPTC:City",
     FieldValues::Any},
    {"state",
     "State",
     FieldKind::Text,
     95,
     32,
     {kXmpPhotoshop, "State", XmpForm::Text},
     XmpPlace::Property,
     nullptr,
     "IPTC:Province-State",
     FieldValues::Any},
    {"country",
     "Country",
     FieldKind::Text,
     101,
     64,
     {kXmpPhotoshop, "Country", XmpForm::Text},
     XmpPlace::Property,
     nullptr,
     "IPTC:Country-PrimaryLocationName",
     FieldValues::Any},
    {"origTR",
     "Orig. TR",
     FieldKind::Text,
     103,
     32,
     {kXmpPhotoshop, "TransmissionReference", XmpForm::Text},
     XmpPlace::Property,
     nullptr,
     "IPTC:OriginalTransmissionReference",
     FieldValues::Any},
    {"category",
     "Category",
     FieldKind::Text,
     15,
     3,
     {kXmpPhotoshop, "Category", XmpForm::Text},
     XmpPlace::Property,
     nullptr,
     "IPTC:Category",
     FieldValues::Any},
    {"copyright",
     "Copyright",
     FieldKind::Text,
     116,
     128,
     {kXmpDc, "rights", XmpForm::LangAlt},
     XmpPlace::Property,
     nullptr,
     "IPTC:CopyrightNotice",
     FieldValues::Any},
    {"supplementalCategories",
     "Supplemental Categories",
     FieldKind::List,
     20,
     32,
     {kXmpPhotoshop, "SupplementalCategories", XmpForm::Bag},
     XmpPlace::Property,
     nullptr,
     "IPTC:SupplementalCategories",
     FieldValues::Any},
    {"keywords",
     "Keywords",
     FieldKind::List,
     25,
     64,
     {kXmpDc, "subject", XmpForm::Bag},
     XmpPlace::Property,
     nullptr,
     "IPTC:Keywords",
     FieldValues::Any},
    {"subLocation",
     "Sub-location",
     FieldKind::Text,
     92,
     32,
     {kXmpIptcCore, "Location", XmpForm::Text},
     XmpPlace::Property,
     nullptr,
     "IPTC:Sub-location",
     FieldValues::Any},
    {"countryCode",
     "Country Code",
     FieldKind::Text,
     100,
     3,
     {kXmpIptcCore, "CountryCode", XmpForm::Text},
     XmpPlace::Property,
     nullptr,
     "IPTC:Country-PrimaryLocationCode",
     FieldValues::Any},
    {"intellectualGenre",
     "Intellectual Genre",
     FieldKind::Text,
     4,
     68,
     {kXmpIptcCore, "IntellectualGenre", XmpForm::Text},
     XmpPlace::Property,
     nullptr,
     "IPTC:ObjectAttributeReference",
     FieldValues::Any},
    {"subjectCodes",
     "Subject Codes",
     FieldKind::List,
     12,
     236,
     {kXmpIptcCore, "SubjectCode", XmpForm::Bag},
     XmpPlace::Property,
     nullptr,
     "IPTC:SubjectReference",
     FieldValues::Any},
    {"sceneCodes",
     "Scene Codes",
     FieldKind::List,
     0,
     0,
     {kXmpIptcCore, "Scene", XmpForm::Bag},
     XmpPlace::Property,
     nullptr,
     "XMP-iptcCore:Scene",
     FieldValues::Any},
    {"altText",
     "Alt Text",
     FieldKind::Text,
     0,
     0,
     {kXmpIptcCore, "AltTextAccessibility", XmpForm::LangAlt},
     XmpPlace::Property,
     nullptr,
     "XMP-iptcCore:AltTextAccessibility",
     FieldValues::Any},
    {"extendedDescription",
     "Extended Description",
     FieldKind::Text,
     0,
     0,
     {kXmpIptcCore, "ExtDescrAccessibility", XmpForm::LangAlt},
     XmpPlace::Property,
     nullptr,
     "XMP-iptcCore:ExtDescrAccessibility",
     FieldValues::Any},
    {"creatorEmail",
     "Creator Email",
     FieldKind::Text,
     0,
     0,
     {kXmpIptcCore, "CreatorContactInfo", XmpForm::Text},
     XmpPlace::Member,
     "CiEmailWork",
     "XMP-iptcCore:CreatorWorkEmail",
     FieldValues::Any},
    {"creatorUrl",
     "Creator URL",
     FieldKind::Text,
     0,
     0,
     {kXmpIptcCore, "CreatorContactInfo", XmpForm::Text},
     XmpPlace::Member,
     "CiUrlWork",
     "XMP-iptcCore:CreatorWorkURL",
     FieldValues::Any},
    {"creatorPhone",
     "Creator Phone",
     FieldKind::Text,
     0,
     0,
     {kXmpIptcCore, "CreatorContactInfo", XmpForm::Text},
     XmpPlace::Member,
     "CiTelWork",
     "XMP-iptcCore:CreatorWorkTelephone",
     FieldValues::Any},
    {"usageTerms",
     "Usage Terms",
     FieldKind::Text,
     0,
     0,
     {kXmpRights, "UsageTerms", XmpForm::LangAlt},
     XmpPlace::Property,
     nullptr,
     "XMP-xmpRights:UsageTerms",
     FieldValues::Any},
    {"webStatement",
     "Web Statement",
     FieldKind::Text,
     0,
     0,
     {kXmpRights, "WebStatement", XmpForm::Text},
     XmpPlace::Property,
     nullptr,
     "XMP-xmpRights:WebStatement",
     FieldValues::Any},
    {"licensorUrl",
     "Licensor URL",
     FieldKind::Text,
     0,
     0,
     {kXmpPlus, "Licensor", XmpForm::Text},
     XmpPlace::MemberOfFirstItem,
     "LicensorURL",
     "XMP-plus:LicensorURL",
     FieldValues::Any},
    {"event",
     "Event",
     FieldKind::Text,
     0,
     0,
     {kXmpIptcExt, "Event", XmpForm::LangAlt},
     XmpPlace::Property,
     nullptr,
     "XMP-iptcExt:Event",
     FieldValues::Any},
    {"personsShown",
     "Persons Shown",
     FieldKind::List,
     0,
     0,
     {kXmpIptcExt, "PersonInImage", XmpForm::Bag},
     XmpPlace::Property,
     nullptr,
     "XMP-iptcExt:PersonInImage",
     FieldValues::Any},
    {"digitalSourceType",
     "Digital Source Type",
     FieldKind::Text,
     0,
     0,
     {kXmpIptcExt, "DigitalSourceType", XmpForm::Text},
     XmpPlace::Property,
     nullptr,
     "XMP-iptcExt:DigitalSourceType",
     FieldValues::DigitalSourceType},
    {"aiSystemUsed",
     "AI System Used",
     FieldKind::Text,
     0,
     0,
     {kXmpIptcExt, "AISystemUsed", XmpForm::Text},
     XmpPlace::Property,
     nullptr,
     "XMP-iptcExt:AISystemUsed",
     FieldValues::Any},
    {"aiSystemVersionUsed",
     "AI System Version Used",
     FieldKind::Text,
     0,
     0,
     {kXmpIptcExt, "AISystemVersionUsed", XmpForm::Text},
     XmpPlace::Property,
     nullptr,
     "XMP-iptcExt:AISystemVersionUsed",
     FieldValues::Any},
    {"aiPromptInformation",
     "AI Prompt Information",
     FieldKind::Text,
     0,
     0,
     {kXmpIptcExt, "AIPromptInformation", XmpForm::Text},
     XmpPlace::Property,
     nullptr,
     "XMP-iptcExt:AIPromptInformation",
     FieldValues::Any},
    {"aiPromptWriterName",
     "AI Prompt Writer Name",
     FieldKind::Text,
     0,
     0,
     {kXmpIptcExt, "AIPromptWriterName", XmpForm::Text},
     XmpPlace::Property,
     nullptr,
     "XMP-iptcExt:AIPromptWriterName",
     FieldValues::Any},
    {"dataMining",
     "Data Mining",
     FieldKind::Text,
     0,
     0,
     {kXmpPlus, "DataMining", XmpForm::Text},
     XmpPlace::Property,
     nullptr,
     "XMP-plus:DataMining",
     FieldValues::DataMining},
    {"otherConstraints",
     "Other Constraints",
     FieldKind::Text,
     0,
     0,
     {kXmpPlus, "OtherConstraints", XmpForm::LangAlt},
     XmpPlace::Property,
     nullptr,
     "XMP-plus:OtherConstraints",
     FieldValues::Any},
    {"modelReleaseStatus",
     "Model Release Status",
     FieldKind::Text,
     0,
     0,
     {kXmpPlus, "ModelReleaseStatus", XmpForm::Text},
     XmpPlace::Property,
     nullptr,
     "XMP-plus:ModelReleaseStatus",
     FieldValues::ModelRelease},
    {"modelReleaseIds",
     "Model Release IDs",
     FieldKind::List,
     0,
     0,
     {kXmpPlus, "ModelReleaseID", XmpForm::Bag},
     XmpPlace::Property,
     nullptr,
     "XMP-plus:ModelReleaseID",
     FieldValues::Any},
    {"minorModelAgeDisclosure",
     "Minor Model Age",
     FieldKind::Text,
     0,
     0,
     {kXmpPlus, "MinorModelAgeDisclosure", XmpForm::Text},
     XmpPlace::Property,
     nullptr,
     "XMP-plus:MinorModelAgeDisclosure",
     FieldValues::MinorModelAge},
    {"propertyReleaseStatus",
     "Property Release Status",
     FieldKind::Text,
     0,
     0,
     {kXmpPlus, "PropertyReleaseStatus", XmpForm::Text},
     XmpPlace::Property,
     nullptr,
     "XMP-plus:PropertyReleaseStatus",
     FieldValues::PropertyRelease},
    {"propertyReleaseIds",
     "Property Release IDs",
     FieldKind::List,
     0,
     0,
     {kXmpPlus, "PropertyReleaseID", XmpForm::Bag},
     XmpPlace::Property,
     nullptr,
     "XMP-plus:PropertyReleaseID",
     FieldValues::Any},
    {"digitalImageGuid",
     "Digital Image GUID",
     FieldKind::Text,
     0,
     0,
     {kXmpIptcExt, "DigImageGUID", XmpForm::Text},
     XmpPlace::Property,
     nullptr,
     "XMP-iptcExt:DigitalImageGUID",
     FieldValues::Any},
    {"imageSupplierImageId",
     "Image Supplier Image ID",
     FieldKind::Text,
     0,
     0,
     {kXmpPlus, "ImageSupplierImageID", XmpForm::Text},
     XmpPlace::Property,
     nullptr,
     "XMP-plus:ImageSupplierImageID",
     FieldValues::Any},
    {"eventIds",
     "Event IDs",
     FieldKind::List,
     0,
     0,
     {kXmpIptcExt, "EventId", XmpForm::Bag},
     XmpPlace::Property,
     nullptr,
     "XMP-iptcExt:EventID",
     FieldValues::Any},
    {"maxAvailWidth",
     "Max Available Width",
     FieldKind::Text,
     0,
     0,
     {kXmpIptcExt, "MaxAvailWidth", XmpForm::Text},
     XmpPlace::Property,
     nullptr,
     "XMP-iptcExt:MaxAvailWidth",
     FieldValues::WholeNumber},
    {"maxAvailHeight",
     "Max Available Height",
     FieldKind::Text,
     0,
     0,
     {kXmpIptcExt, "MaxAvailHeight", XmpForm::Text},
     XmpPlace::Property,
     nullptr,
     "XMP-iptcExt:MaxAvailHeight",
     FieldValues::WholeNumber},
    {"rating",
     "Rating",
     FieldKind::Text,
     0,
     0,
     {kXmpBasic, "Rating", XmpForm::Text},
     XmpPlace::Property,
     nullptr,
     "XMP-xmp:Rating",
     FieldValues::Rating},
}};
inline constexpr std::size_t kFieldCount = kFields.size();

// The rows of the window's page of more fields: every row from here on.
inline constexpr std::size_t kFirstMoreRow = 18;
inline constexpr std::span<const IptcField> kMoreFields{kFields.data() + kFirstMoreRow,
                                                        kFieldCount - kFirstMoreRow};

// The row whose key this is; at compile time, a key of no row fails.
constexpr std::size_t RowOf(std::string_view key)
{
    for (std::size_t i = 0; i < kFieldCount; ++i)
        if (key == kFields[i].key)
            return i;
    throw "no row of kFields has this key";
}
consteval std::size_t KeyRow(std::string_view key)
{
    return RowOf(key);
}
constexpr std::size_t RowOf(const IptcField& field)
{
    return static_cast<std::size_t>(&field - kFields.data());
}

// The order of the datasets in a block that a save writes, as rows: the
// lists first, then the window's sixteen text fields (each, empty or not),
// then the more fields IIM holds, by dataset number (2:04, 2:12, 2:92,
// 2:100, as exiftool writes them), each only with a value. Fixed, so that a
// record always gives the same bytes.
inline constexpr std::array<std::size_t, 22> kWriteOrder = {17, 16, 14, 15, 7, 6, 4, 5,  13, 12, 11,
                                                            10, 9,  8,  3,  2, 1, 0, 20, 21, 18, 19};
// Whether a text row of the write order gives its dataset when it is empty.
constexpr bool WritesEmptyText(std::size_t row)
{
    return row < kFirstMoreRow;
}

namespace iptc_fields_detail {

constexpr bool SameText(const char* a, const char* b)
{
    while (*a && *a == *b)
        ++a, ++b;
    return *a == *b;
}

// Every row: no key is another's; a row with a dataset has IIM's limit and
// exiftool's IPTC group, one without has neither; a member has a name; the
// first page holds the sixteen text fields, then the two lists.
constexpr bool RowsAreWellFormed()
{
    for (std::size_t i = 0; i < kFieldCount; ++i) {
        const IptcField& f = kFields[i];
        if ((f.dataset != 0) != (f.maxBytes != 0))
            return false;
        if ((f.dataset != 0) != (f.ExifToolGroup() == "IPTC"))
            return false;
        if (f.ExifToolGroup().size() == std::string_view(f.exiftool).size() || f.ExifToolTag().empty())
            return false;
        if ((f.place == XmpPlace::Property) != (f.member == nullptr))
            return false;
        if (i < kFirstMoreRow && (f.dataset == 0 || f.IsList() != (i >= 16)))
            return false;
        for (std::size_t j = 0; j < i; ++j)
            if (SameText(kFields[j].key, f.key) || (f.dataset != 0 && kFields[j].dataset == f.dataset))
                return false;
    }
    return true;
}

// kWriteOrder names every row with a dataset once: the first page's lists,
// then its text fields, then the more fields by rising dataset number.
constexpr bool IsWriteOrder()
{
    std::array<int, kFieldCount> seen{};
    std::size_t withDataset = 0;
    for (const IptcField& f : kFields)
        withDataset += f.dataset != 0;
    if (withDataset != kWriteOrder.size())
        return false;
    for (std::size_t i = 0; i < kWriteOrder.size(); ++i) {
        const std::size_t row = kWriteOrder[i];
        if (row >= kFieldCount || kFields[row].dataset == 0 || seen[row]++)
            return false;
        if (i > 0) {
            const std::size_t was = kWriteOrder[i - 1];
            const auto rank = [](std::size_t r) {
                return r >= kFirstMoreRow ? 2 : kFields[r].IsList() ? 0 : 1;
            };
            if (rank(was) > rank(row))
                return false;
            if (rank(row) == 2 && rank(was) == 2 && kFields[was].dataset >= kFields[row].dataset)
                return false;
        }
    }
    return true;
}

} // namespace iptc_fields_detail

static_assert(iptc_fields_detail::RowsAreWellFormed(), "a row of kFields is malformed");
static_assert(iptc_fields_detail::IsWriteOrder(),
              "kWriteOrder is not every row with a dataset, in its order");
