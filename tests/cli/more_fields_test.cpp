// SPDX-License-Identifier: MIT
// The fields of IPTC Core and Extension beyond the sixteen and two, as show
// reads them from a photo exiftool wrote: each row's tag as exiftool names
// it, and what text and JSON say of it.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "digital_source_types.h"
#include "iptc_fields.h"
#include "jpeg_builder.h"
#include "run_tool.h"
#include "save_support.h"
#include "skips.h"
#include "temp_dir.h"

using namespace fixture;

namespace {

const std::string kAiConfig = NORVANE_FIXTURES "/../support/exiftool-ai.config";
const std::string kTrained = std::string(kDigitalSourceTypeUri) + "trainedAlgorithmicMedia";

struct MoreCase {
    const char* key;
    std::vector<std::string> written; // each an exiftool assignment of the row's tag
    nlohmann::json json;              // what show --json's "xmp" holds
    std::string text;                 // show's line after the label
};

// Every row of kMoreFields, each with a value that a careless reader would
// change: spaces, a plus sign, several list items, a non-ASCII letter.
std::vector<MoreCase> Cases()
{
    return {
        {"subLocation", {"Gamle Bergen"}, "Gamle Bergen", "Gamle Bergen"},
        {"countryCode", {"NOR"}, "NOR", "NOR"},
        {"intellectualGenre", {"Current"}, "Current", "Current"},
        {"subjectCodes", {"15000000", "15054000"}, {"15000000", "15054000"}, "15000000; 15054000"},
        {"sceneCodes", {"010100"}, {"010100"}, "010100"},
        {"altText",
         {"A fjord at dawn, boats moored"},
         "A fjord at dawn, boats moored",
         "A fjord at dawn, boats moored"},
        {"extendedDescription", {"Three boats, one red"}, "Three boats, one red", "Three boats, one red"},
        {"creatorEmail", {"kari@example.no"}, "kari@example.no", "kari@example.no"},
        {"creatorUrl", {"https://kari.example.no"}, "https://kari.example.no", "https://kari.example.no"},
        {"creatorPhone", {"+47 55 00 00 00"}, "+47 55 00 00 00", "+47 55 00 00 00"},
        {"usageTerms", {"Editorial use only"}, "Editorial use only", "Editorial use only"},
        {"webStatement",
         {"https://kari.example.no/licence"},
         "https://kari.example.no/licence",
         "https://kari.example.no/licence"},
        {"licensorUrl",
         {"https://kari.example.no/buy"},
         "https://kari.example.no/buy",
         "https://kari.example.no/buy"},
        {"event", {"Sankthans"}, "Sankthans", "Sankthans"},
        {"personsShown", {"Kari Nordmann", "Åse"}, {"Kari Nordmann", "Åse"}, "Kari Nordmann; Åse"},
        {"digitalSourceType", {kTrained}, kTrained, "Trained algorithmic media"},
        {"aiSystemUsed", {"Imagen"}, "Imagen", "Imagen"},
        {"aiSystemVersionUsed", {"3.1"}, "3.1", "3.1"},
        {"aiPromptInformation", {"a fjord at dawn"}, "a fjord at dawn", "a fjord at dawn"},
        {"aiPromptWriterName", {"Kari Nordmann"}, "Kari Nordmann", "Kari Nordmann"},
    };
}

// The XMP tag exiftool gives a row's property (the IIM rows name their
// dataset's tag in the table).
std::string XmpTag(const IptcMoreField& f)
{
    static const std::map<std::string, std::string> iim = {
        {"subLocation", "XMP-iptcCore:Location"},
        {"countryCode", "XMP-iptcCore:CountryCode"},
        {"intellectualGenre", "XMP-iptcCore:IntellectualGenre"},
        {"subjectCodes", "XMP-iptcCore:SubjectCode"},
    };
    return f.dataset != 0 ? iim.at(f.key) : f.exiftool;
}

const IptcMoreField& Row(const std::string& key)
{
    for (const auto& f : kMoreFields)
        if (f.key == key)
            return f;
    throw std::out_of_range(key);
}

TEST(MoreFields, EveryRowOfAPhotoExifToolWroteReadsBackExactly)
{
    if (!NeedTool("exiftool", "it writes the photo read back"))
        return;
    const auto cases = Cases();
    ASSERT_EQ(cases.size(), kMoreFields.size()) << "a row of kMoreFields has no case";
    TempDir dir;
    const std::string photo = dir.File("all.jpg");
    WriteFile(photo, JfifWithIptc({Ds(80, "Kari")}));
    std::string args = "exiftool -config " + Quoted(kAiConfig) + " -q -overwrite_original";
    for (const auto& c : cases)
        for (const auto& v : c.written)
            args += " " + Quoted("-" + XmpTag(Row(c.key)) + "=" + v);
    int status = -1;
    ::Run(args + " " + Quoted(photo) + " 2>&1", &status);
    ASSERT_EQ(status, 0);

    const ToolRun json = RunTool(dir.Path(), "show --json all.jpg");
    ASSERT_EQ(json.status, 0) << json.err;
    const nlohmann::json xmp = nlohmann::json::parse(json.out).at(0).at("xmp");
    const ToolRun text = RunTool(dir.Path(), "show all.jpg");
    ASSERT_EQ(text.status, 0) << text.err;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(xmp.value(c.key, nlohmann::json()), c.json);
        EXPECT_NE(text.out.find("\n" + std::string(Row(c.key).label) + ": " + c.text + "\n"),
                  std::string::npos)
            << text.out;
    }
}

TEST(MoreFields, APhotoWithoutThemShowsNoneOfThem)
{
    TempDir dir;
    WriteFile(dir.File("plain.jpg"), JfifWithIptc({Ds(80, "Kari")}));
    const ToolRun text = RunTool(dir.Path(), "show plain.jpg");
    ASSERT_EQ(text.status, 0) << text.err;
    for (const auto& f : kMoreFields)
        EXPECT_EQ(text.out.find(std::string("\n") + f.label + ":"), std::string::npos) << f.label;
}

// The vocabulary: a code or its full URI names an entry; anything else,
// a near miss included, names none.
TEST(DigitalSourceTypes, CodesAndUrisNameTheirEntryAndNothingElseDoes)
{
    struct Row {
        const char* in;
        const char* code; // null: no entry
    } rows[] = {
        {"digitalCapture", "digitalCapture"},
        {"http://cv.iptc.org/newscodes/digitalsourcetype/compositeSynthetic", "compositeSynthetic"},
        {"screenCapture", "screenCapture"},
        {"DigitalCapture", nullptr},
        {"https://cv.iptc.org/newscodes/digitalsourcetype/digitalCapture", nullptr},
        {"http://cv.iptc.org/newscodes/digitalsourcetype/", nullptr},
        {"other/digitalCapture", nullptr},
        {"", nullptr},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.in);
        const DigitalSourceType* t = FindDigitalSourceType(r.in);
        EXPECT_EQ(t ? std::string(t->code) : "(none)", r.code ? r.code : "(none)");
    }
    EXPECT_NE(DigitalSourceTypeCodes().find("trainedAlgorithmicMedia, "), std::string::npos);
}

} // namespace
