// SPDX-License-Identifier: MIT
// The fields of IPTC Core and Extension beyond the sixteen and two, as show
// reads them from a photo exiftool wrote: each row's tag as exiftool names
// it, and what text and JSON say of it.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <sstream>

#include <sstream>

#include "digital_source_types.h"
#include "document.h"
#include "edit_input.h"
#include "iptc_fields.h"
#include "jpeg_builder.h"
#include "run_tool.h"
#include "save_support.h"
#include "show_output.h"
#include "skips.h"
#include "temp_dir.h"
#include "vocabularies.h"

using namespace fixture;

namespace {

const std::string kAiConfig = NORVANE_FIXTURES "/../support/exiftool-ai.config";
const std::string kTrained = std::string(kDigitalSourceTypeUri) + "trainedAlgorithmicMedia";
const std::string kPlus(kPlusVocabularyUri);

struct MoreCase {
    const char* key;
    std::vector<std::string> written; // each an exiftool assignment of the row's tag
    nlohmann::json json;              // what show --json holds, and its "xmp" too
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
        // exiftool writes a PLUS term given by its name as the term's URI.
        {"dataMining",
         {kPlus + "DMI-PROHIBITED-GENAIMLTRAINING"},
         kPlus + "DMI-PROHIBITED-GENAIMLTRAINING",
         "Prohibited for Generative AI/ML training"},
        {"otherConstraints",
         {"No training, no scraping"},
         "No training, no scraping",
         "No training, no scraping"},
        {"modelReleaseStatus", {"Not Applicable"}, kPlus + "MR-NAP", "Not Applicable"},
        {"modelReleaseIds", {"MR 1", "MR-2+"}, {"MR 1", "MR-2+"}, "MR 1; MR-2+"},
        {"minorModelAgeDisclosure", {"Age 25 or Over"}, kPlus + "AG-A25", "Age 25 or Over"},
        {"propertyReleaseStatus",
         {"Limited or Incomplete Property Releases"},
         kPlus + "PR-LPR",
         "Limited or Incomplete Property Releases"},
        {"propertyReleaseIds", {"Hus på Bryggen"}, {"Hus på Bryggen"}, "Hus på Bryggen"},
        {"digitalImageGuid", {"urn:uuid:1f0e 2d3c"}, "urn:uuid:1f0e 2d3c", "urn:uuid:1f0e 2d3c"},
        {"imageSupplierImageId", {"KN+0042"}, "KN+0042", "KN+0042"},
        {"eventIds", {"sankthans-2026", "ev 2"}, {"sankthans-2026", "ev 2"}, "sankthans-2026; ev 2"},
        {"maxAvailWidth", {"6000"}, "6000", "6000"},
        {"maxAvailHeight", {"4000"}, "4000", "4000"},
        {"rating", {"4"}, "4", "4"},
    };
}

// The XMP tag exiftool gives a row's property (the IIM rows name their
// dataset's tag in the table).
std::string XmpTag(const IptcField& f)
{
    static const std::map<std::string, std::string> iim = {
        {"subLocation", "XMP-iptcCore:Location"},
        {"countryCode", "XMP-iptcCore:CountryCode"},
        {"intellectualGenre", "XMP-iptcCore:IntellectualGenre"},
        {"subjectCodes", "XMP-iptcCore:SubjectCode"},
    };
    return f.dataset != 0 ? iim.at(f.key) : f.exiftool;
}

const IptcField& Row(const std::string& key)
{
    for (const auto& f : kMoreFields)
        if (f.key == key)
            return f;
    throw std::out_of_range(key);
}

// A photo exiftool wrote with every row in XMP.
void WriteAllRows(const TempDir& dir, const std::string& photo)
{
    WriteFile(photo, JfifWithIptc({Ds(80, "Kari")}));
    std::string args = "exiftool -config " + Quoted(kAiConfig) + " -q -overwrite_original";
    for (const auto& c : Cases())
        for (const auto& v : c.written)
            args += " " + Quoted("-" + XmpTag(Row(c.key)) + "=" + v);
    int status = -1;
    ::Run(args + " " + Quoted(photo) + " 2>&1", &status);
    ASSERT_EQ(status, 0) << dir.Path();
}

// show --csv's header and its one row, by the header's keys.
std::map<std::string, std::string> CsvByKey(const std::string& csv)
{
    std::istringstream in(csv);
    std::vector<std::string> header, row;
    std::string error;
    EXPECT_TRUE(norvane::cli::ReadCsvRecord(in, header, &error)) << error;
    EXPECT_TRUE(norvane::cli::ReadCsvRecord(in, row, &error)) << error;
    EXPECT_EQ(header.size(), row.size());
    std::map<std::string, std::string> cells;
    for (std::size_t i = 0; i < header.size() && i < row.size(); ++i)
        cells[header[i]] = row[i];
    return cells;
}

// A value of the JSON as show --csv's cell holds it: a list joined by "; ".
std::string CsvOf(const nlohmann::json& value)
{
    if (value.is_string())
        return value.get<std::string>();
    std::string out;
    for (const auto& item : value)
        out += (out.empty() ? "" : "; ") + item.get<std::string>();
    return out;
}

TEST(MoreFields, EveryRowOfAPhotoExifToolWroteReadsBackExactly)
{
    if (!NeedTool("exiftool", "it writes the photo read back"))
        return;
    const auto cases = Cases();
    ASSERT_EQ(cases.size(), kMoreFields.size()) << "a row of kMoreFields has no case";
    TempDir dir;
    ASSERT_NO_FATAL_FAILURE(WriteAllRows(dir, dir.File("all.jpg")));

    const ToolRun json = RunTool(dir.Path(), "show --json all.jpg");
    ASSERT_EQ(json.status, 0) << json.err;
    const nlohmann::json shown = nlohmann::json::parse(json.out).at(0);
    const ToolRun text = RunTool(dir.Path(), "show all.jpg");
    ASSERT_EQ(text.status, 0) << text.err;
    const ToolRun csv = RunTool(dir.Path(), "show --csv all.jpg");
    ASSERT_EQ(csv.status, 0) << csv.err;
    const auto cells = CsvByKey(csv.out);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(shown.value(c.key, nlohmann::json()), c.json);
        EXPECT_EQ(shown.at("xmp").value(c.key, nlohmann::json()), c.json);
        EXPECT_EQ(cells.count(c.key) ? cells.at(c.key) : "(no column)", CsvOf(c.json));
        EXPECT_NE(text.out.find("\n" + std::string(Row(c.key).label) + ": " + c.text + "\n"),
                  std::string::npos)
            << text.out;
    }

    // --field by the rows' keys: a list's items joined by ", ", a digital
    // source type as its URI.
    const ToolRun fields =
        RunTool(dir.Path(), "show --field altText --field personsShown --field digitalSourceType all.jpg");
    ASSERT_EQ(fields.status, 0) << fields.err;
    EXPECT_EQ(fields.out, "all.jpg\tA fjord at dawn, boats moored\tKari Nordmann, Åse\t" + kTrained + "\n");
}

// What show prints, given back to set, leaves the photo byte for byte:
// JSON, JSON lines and CSV, the rows a save does not write yet included.
TEST(MoreFields, ShowsOutputGivenBackToSetChangesNoByte)
{
    if (!NeedTool("exiftool", "it writes the photo"))
        return;
    TempDir dir;
    ASSERT_NO_FATAL_FAILURE(WriteAllRows(dir, dir.File("all.jpg")));
    // And the rows IIM holds, in a block alone, one of them an empty dataset.
    WriteFile(dir.File("iim.jpg"),
              JfifWithIptc({Ds(92, ""), Ds(100, "NOR"), Ds(12, "IPTC:15000000"), Ds(12, "IPTC:15054000")}));
    for (const char* photo : {"all.jpg", "iim.jpg"}) {
        const Bytes before = ReadFile(dir.File(photo));
        for (const char* form : {"json", "jsonl", "csv"}) {
            SCOPED_TRACE(std::string(photo) + " " + form);
            const ToolRun shown = RunTool(dir.Path(), std::string("show --") + form + " " + photo);
            ASSERT_EQ(shown.status, 0) << shown.err;
            WriteFile(dir.File("in"), shown.out);
            const ToolRun set = RunTool(dir.Path(), std::string("set --") +
                                                        (form[0] == 'c' ? "csv" : "json") + "=in " + photo);
            EXPECT_EQ(set.status, 0) << set.err;
            EXPECT_EQ(set.err, "");
            EXPECT_EQ(ReadFile(dir.File(photo)), before);
        }
    }
}

// The rows IIM holds, read from a block without XMP, and kept as they
// stand by a save of another field.
TEST(MoreFields, TheIimRowsReadFromTheBlockAndStayThroughASave)
{
    if (!NeedTool("exiftool", "it reads the datasets kept"))
        return;
    TempDir dir;
    WriteFile(dir.File("i.jpg"), JfifWithIptc({Ds(92, "Bryggen"), Ds(100, "NOR"), Ds(4, "000:Current"),
                                               Ds(12, "IPTC:15000000"), Ds(12, "IPTC:15054000")}));
    const ToolRun text = RunTool(dir.Path(), "show i.jpg");
    ASSERT_EQ(text.status, 0) << text.err;
    for (const char* line :
         {"\nSub-location: Bryggen\n", "\nCountry Code: NOR\n", "\nIntellectual Genre: 000:Current\n",
          "\nSubject Codes: IPTC:15000000; IPTC:15054000\n"})
        EXPECT_NE(text.out.find(line), std::string::npos) << line << text.out;
    ASSERT_EQ(RunTool(dir.Path(), "set --caption Boats i.jpg").status, 0);
    EXPECT_EQ(::Run("exiftool -s3 -IPTC:Sub-location -IPTC:Country-PrimaryLocationCode "
                    "-IPTC:ObjectAttributeReference -IPTC:SubjectReference -IPTC:Caption-Abstract " +
                    Quoted(dir.File("i.jpg"))),
              "Bryggen\nNOR\n000:Current\nIPTC:15000000, IPTC:15054000\nBoats\n");
}

// A photo whose only IPTC field is one XMP alone holds has IPTC data.
TEST(MoreFields, APhotoWithOnlyOneOfThemHasIptcData)
{
    if (!NeedTool("exiftool", "it writes the photo"))
        return;
    TempDir dir;
    WriteFile(dir.File("x.jpg"), Jpeg({Jfif()}));
    int status = -1;
    ::Run("exiftool -q -overwrite_original -XMP-iptcCore:AltTextAccessibility=Boats " +
              Quoted(dir.File("x.jpg")) + " 2>&1",
          &status);
    ASSERT_EQ(status, 0);
    const ToolRun text = RunTool(dir.Path(), "show x.jpg");
    ASSERT_EQ(text.status, 0) << text.err;
    EXPECT_EQ(text.out.find("(no IPTC data)"), std::string::npos) << text.out;
    EXPECT_NE(text.out.find("\n(no IPTC block: the fields come from XMP and Exif)\n"), std::string::npos);
    EXPECT_NE(text.out.find("\nAlt Text: Boats\n"), std::string::npos) << text.out;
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

// A photo with IIM and an XMP packet, as a camera's or an agency's is.
Bytes WithXmp()
{
    const std::string packet =
        "<?xpacket begin='\xEF\xBB\xBF' id='W5M0MpCehiHzreSzNTczkc9d'?>"
        "<x:xmpmeta xmlns:x='adobe:ns:meta/'><rdf:RDF "
        "xmlns:rdf='http://www.w3.org/1999/02/22-rdf-syntax-ns#'>"
        "<rdf:Description rdf:about='' xmlns:photoshop='http://ns.adobe.com/photoshop/1.0/' "
        "photoshop:City='Bergen'/></rdf:RDF></x:xmpmeta>" +
        std::string(2048, ' ') + "<?xpacket end='w'?>";
    const Bytes xmp = Segment(0xE1, Bytes("http://ns.adobe.com/xap/1.0/") + Bytes(1, '\0') + Bytes(packet));
    const Bytes iptc = JfifWithIptc({Ds(90, "Bergen")});
    return iptc.substr(0, 20) + xmp + iptc.substr(20);
}

// The same with a packet whose structures hold other members already, as
// exiftool writes them: they stay beside what a save adds.
Bytes WithStructures()
{
    const std::string packet =
        "<?xpacket begin='\xEF\xBB\xBF' id='W5M0MpCehiHzreSzNTczkc9d'?>\n"
        "<x:xmpmeta xmlns:x='adobe:ns:meta/'>\n<rdf:RDF "
        "xmlns:rdf='http://www.w3.org/1999/02/22-rdf-syntax-ns#'>\n"
        " <rdf:Description rdf:about='' xmlns:photoshop='http://ns.adobe.com/photoshop/1.0/'\n"
        "  xmlns:Iptc4xmpCore='http://iptc.org/std/Iptc4xmpCore/1.0/xmlns/'\n"
        "  xmlns:plus='http://ns.useplus.org/ldf/xmp/1.0/'>\n"
        "  <photoshop:City>Bergen</photoshop:City>\n"
        "  <Iptc4xmpCore:CreatorContactInfo rdf:parseType='Resource'>\n"
        "   <Iptc4xmpCore:CiAdrCity>Bergen</Iptc4xmpCore:CiAdrCity>\n"
        "   <Iptc4xmpCore:CiAdrCtry>Norway</Iptc4xmpCore:CiAdrCtry>\n"
        "  </Iptc4xmpCore:CreatorContactInfo>\n"
        "  <plus:Licensor>\n   <rdf:Seq>\n"
        "    <rdf:li rdf:parseType='Resource'>\n     <plus:LicensorName>Kari</plus:LicensorName>\n"
        "    </rdf:li>\n   </rdf:Seq>\n  </plus:Licensor>\n"
        " </rdf:Description>\n</rdf:RDF>\n</x:xmpmeta>\n" +
        std::string(2048, ' ') + "<?xpacket end='w'?>";
    const Bytes xmp = Segment(0xE1, Bytes("http://ns.adobe.com/xap/1.0/") + Bytes(1, '\0') + Bytes(packet));
    const Bytes iptc = JfifWithIptc({Ds(90, "Bergen")});
    return iptc.substr(0, 20) + xmp + iptc.substr(20);
}

struct SetCase {
    const char* name;
    std::string args;   // norvane-iptc set's options
    std::string tag;    // exiftool's tag
    std::string value;  // what exiftool reads (lists joined by ", ")
    std::string exiv2;  // exiv2's key
    std::string exiv2v; // what exiv2 reads
};

// Every row set writes, by its option or its exiftool name; lang alts as
// their x-default item.
std::vector<SetCase> SetCases()
{
    return {
        {"sceneCodes", "--scene-code 010100 --add-scene-code 011000", "XMP-iptcCore:Scene", "010100, 011000",
         "Xmp.iptc.Scene", "010100, 011000"},
        {"altText", "--AltTextAccessibility 'A fjord, dawn'", "XMP-iptcCore:AltTextAccessibility",
         "A fjord, dawn", "Xmp.iptc.AltTextAccessibility", "lang=\"x-default\" A fjord, dawn"},
        {"extendedDescription", "--extended-description 'Three boats'", "XMP-iptcCore:ExtDescrAccessibility",
         "Three boats", "Xmp.iptc.ExtDescrAccessibility", "lang=\"x-default\" Three boats"},
        {"usageTerms", "--usage-terms 'Editorial use'", "XMP-xmpRights:UsageTerms", "Editorial use",
         "Xmp.xmpRights.UsageTerms", "lang=\"x-default\" Editorial use"},
        {"webStatement", "--web-statement https://example.no/l", "XMP-xmpRights:WebStatement",
         "https://example.no/l", "Xmp.xmpRights.WebStatement", "https://example.no/l"},
        {"event", "--event Sankthans", "XMP-iptcExt:Event", "Sankthans", "Xmp.iptcExt.Event",
         "lang=\"x-default\" Sankthans"},
        {"personsShown", "--person-shown Kari --person-shown 'Åse Ø'", "XMP-iptcExt:PersonInImage",
         "Kari, Åse Ø", "Xmp.iptcExt.PersonInImage", "Kari, Åse Ø"},
        {"digitalSourceTypeByCode", "--digital-source-type compositeSynthetic",
         "XMP-iptcExt:DigitalSourceType", std::string(kDigitalSourceTypeUri) + "compositeSynthetic",
         "Xmp.iptcExt.DigitalSourceType", std::string(kDigitalSourceTypeUri) + "compositeSynthetic"},
        {"digitalSourceTypeByUri", "--DigitalSourceType " + kTrained, "XMP-iptcExt:DigitalSourceType",
         kTrained, "Xmp.iptcExt.DigitalSourceType", kTrained},
        {"aiSystemUsed", "--ai-system-used Imagen", "XMP-iptcExt:AISystemUsed", "Imagen",
         "Xmp.iptcExt.AISystemUsed", "Imagen"},
        {"aiSystemVersionUsed", "--ai-system-version-used 3.1", "XMP-iptcExt:AISystemVersionUsed", "3.1",
         "Xmp.iptcExt.AISystemVersionUsed", "3.1"},
        {"aiPromptInformation", "--ai-prompt-information 'a fjord'", "XMP-iptcExt:AIPromptInformation",
         "a fjord", "Xmp.iptcExt.AIPromptInformation", "a fjord"},
        {"aiPromptWriterName", "--ai-prompt-writer-name Kari", "XMP-iptcExt:AIPromptWriterName", "Kari",
         "Xmp.iptcExt.AIPromptWriterName", "Kari"},
        // A vocabulary's term by its short code, PLUS's code, exiftool's tag
        // or its URI: exiftool gives its name, exiv2 the URI written.
        {"dataMining", "--data-mining=prohibited-genai", "XMP-plus:DataMining",
         kPlus + "DMI-PROHIBITED-GENAIMLTRAINING", "Xmp.plus.DataMining",
         kPlus + "DMI-PROHIBITED-GENAIMLTRAINING"},
        {"dataMiningByUri", "--DataMining " + kPlus + "DMI-PROHIBITED-SEECONSTRAINT", "XMP-plus:DataMining",
         kPlus + "DMI-PROHIBITED-SEECONSTRAINT", "Xmp.plus.DataMining",
         kPlus + "DMI-PROHIBITED-SEECONSTRAINT"},
        {"otherConstraints", "--other-constraints 'No AI & no scraping'", "XMP-plus:OtherConstraints",
         "No AI & no scraping", "Xmp.plus.OtherConstraints", "lang=\"x-default\" No AI & no scraping"},
        {"modelReleaseStatus", "--model-release=not-applicable", "XMP-plus:ModelReleaseStatus",
         "Not Applicable", "Xmp.plus.ModelReleaseStatus", kPlus + "MR-NAP"},
        {"modelReleaseStatusByCode", "--ModelReleaseStatus MR-LMR", "XMP-plus:ModelReleaseStatus",
         "Limited or Incomplete Model Releases", "Xmp.plus.ModelReleaseStatus", kPlus + "MR-LMR"},
        {"modelReleaseIds", "--model-release-id 'MR 1' --add-model-release-id MR-2",
         "XMP-plus:ModelReleaseID", "MR 1, MR-2", "Xmp.plus.ModelReleaseID", "MR 1, MR-2"},
        {"minorModelAgeDisclosure", "--minor-model-age 14-or-under", "XMP-plus:MinorModelAgeDisclosure",
         "Age 14 or Under", "Xmp.plus.MinorModelAgeDisclosure", kPlus + "AG-U14"},
        {"propertyReleaseStatus", "--property-release " + kPlus + "PR-UPR", "XMP-plus:PropertyReleaseStatus",
         "Unlimited Property Releases", "Xmp.plus.PropertyReleaseStatus", kPlus + "PR-UPR"},
        {"propertyReleaseIds", "--property-release-id 'Hus på Bryggen'", "XMP-plus:PropertyReleaseID",
         "Hus på Bryggen", "Xmp.plus.PropertyReleaseID", "Hus på Bryggen"},
        {"digitalImageGuid", "--digital-image-guid urn:uuid:0f1e", "XMP-iptcExt:DigitalImageGUID",
         "urn:uuid:0f1e", "Xmp.iptcExt.DigImageGUID", "urn:uuid:0f1e"},
        {"imageSupplierImageId", "--image-supplier-image-id 'KN+42'", "XMP-plus:ImageSupplierImageID",
         "KN+42", "Xmp.plus.ImageSupplierImageID", "KN+42"},
        {"eventIds", "--event-id e1 --add-event-id 'e 2'", "XMP-iptcExt:EventID", "e1, e 2",
         "Xmp.iptcExt.EventId", "e1, e 2"},
        {"maxAvailWidth", "--max-avail-width 6000", "XMP-iptcExt:MaxAvailWidth", "6000",
         "Xmp.iptcExt.MaxAvailWidth", "6000"},
        {"maxAvailHeight", "--MaxAvailHeight 4000", "XMP-iptcExt:MaxAvailHeight", "4000",
         "Xmp.iptcExt.MaxAvailHeight", "4000"},
        {"rating", "--rating=3", "XMP-xmp:Rating", "3", "Xmp.xmp.Rating", "3"},
        // Members of a structure, and of the first licensor.
        {"creatorEmail", "--creator-email 'kari+a@example.no'", "XMP-iptcCore:CreatorWorkEmail",
         "kari+a@example.no", "Xmp.iptc.CreatorContactInfo/Iptc4xmpCore:CiEmailWork", "kari+a@example.no"},
        {"creatorUrl", "--CreatorWorkURL https://kari.example.no", "XMP-iptcCore:CreatorWorkURL",
         "https://kari.example.no", "Xmp.iptc.CreatorContactInfo/Iptc4xmpCore:CiUrlWork",
         "https://kari.example.no"},
        {"creatorPhone", "--creator-phone '+47 55 00 00 00'", "XMP-iptcCore:CreatorWorkTelephone",
         "+47 55 00 00 00", "Xmp.iptc.CreatorContactInfo/Iptc4xmpCore:CiTelWork", "+47 55 00 00 00"},
        {"licensorUrl", "--licensor-url 'https://example.no/buy?id=1&a=2'", "XMP-plus:LicensorURL",
         "https://example.no/buy?id=1&a=2", "Xmp.plus.Licensor[1]/plus:LicensorURL",
         "https://example.no/buy?id=1&a=2"},
    };
}

// The photos a row is set in: one with a packet, one without XMP (given a
// packet), one whose structures hold other members.
struct Photo {
    const char* name;
    Bytes (*make)();
};
const Photo kPhotos[] = {
    {"withXmp", WithXmp},
    {"withoutXmp", [] { return JfifWithIptc({Ds(90, "Bergen")}); }},
    {"withStructures", WithStructures},
};

void PrintTo(const SetCase& c, std::ostream* os)
{
    *os << c.name;
}
void PrintTo(const Photo& p, std::ostream* os)
{
    *os << p.name;
}

// What exiftool reads of the photo's XMP but the value at `where` (and a
// structure or array it leaves empty) and the toolkit's name.
nlohmann::json OtherXmp(const std::string& photo, const std::string& where)
{
    nlohmann::json j = nlohmann::json::parse(::Run("exiftool -XMP:all -struct -j " + Quoted(photo))).at(0);
    j.erase("XMPToolkit");
    j.erase("SourceFile");
    for (nlohmann::json::json_pointer at(where); !at.empty(); at = at.parent_pointer()) {
        if (!j.contains(at))
            continue;
        nlohmann::json& holder = j.at(at.parent_pointer());
        const nlohmann::json& here = j.at(at);
        if (!(at.to_string() == where || here.empty()))
            break;
        if (holder.is_array())
            holder.erase(std::stoul(at.back()));
        else
            holder.erase(at.back());
    }
    return j;
}

class MoreFieldSet : public ::testing::TestWithParam<std::tuple<SetCase, Photo>> {};

// Set into a photo: exiftool and exiv2 read the property, and every other
// XMP property and the fields already there stay.
TEST_P(MoreFieldSet, PeersReadThePropertyWritten)
{
    if (!NeedTool("exiftool", "it reads the property written") ||
        !NeedTool("exiv2", "it reads the property written"))
        return;
    const auto& [c, photo] = GetParam();
    TempDir dir;
    const std::string file = dir.File("p.jpg");
    WriteFile(file, photo.make());
    // Where exiftool -struct -j puts the value: a member in its structure.
    static const std::map<std::string, std::string> kMembers = {
        {"creatorEmail", "/CreatorContactInfo/CiEmailWork"},
        {"creatorUrl", "/CreatorContactInfo/CiUrlWork"},
        {"creatorPhone", "/CreatorContactInfo/CiTelWork"},
        {"licensorUrl", "/Licensor/0/LicensorURL"},
    };
    const auto member = kMembers.find(c.name);
    const std::string where =
        member != kMembers.end() ? member->second : "/" + c.tag.substr(c.tag.find(':') + 1);
    const nlohmann::json before = OtherXmp(file, where);
    const ToolRun set = RunTool(dir.Path(), "set " + c.args + " p.jpg");
    ASSERT_EQ(set.status, 0) << set.err;
    EXPECT_EQ(::Run("exiftool -config " + Quoted(kAiConfig) + " -s3 -" + c.tag + " " + Quoted(file)),
              c.value + "\n");
    EXPECT_EQ(::Run("exiftool -s3 -XMP-photoshop:City -IPTC:City " + Quoted(file)), "Bergen\nBergen\n");
    nlohmann::json after = OtherXmp(file, where);
    if (before.empty()) // the packet made holds the IIM's fields
        after.erase("City");
    EXPECT_EQ(after, before);
    const std::string exiv2 = ::Run("exiv2 -PXkv " + Quoted(file) + " 2>/dev/null");
    const std::size_t at = exiv2.find(c.exiv2 + " ");
    ASSERT_NE(at, std::string::npos) << exiv2;
    const std::string line = exiv2.substr(at, exiv2.find('\n', at) - at);
    EXPECT_EQ(line.substr(line.find_first_not_of(' ', c.exiv2.size())), c.exiv2v);
    EXPECT_EQ(::Run("exiftool -config " + Quoted(kAiConfig) + " -validate -warning -a -s3 " + Quoted(file)),
              "OK\n");
}

INSTANTIATE_TEST_SUITE_P(Rows, MoreFieldSet,
                         ::testing::Combine(::testing::ValuesIn(SetCases()), ::testing::ValuesIn(kPhotos)),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param).name) + "_" +
                                    std::get<1>(info.param).name;
                         });

// Emptied, a member goes, and a structure it leaves empty with it; the
// other members stay.
TEST(MoreFields, AnEmptiedMemberGoesAndItsStructureWhenEmpty)
{
    if (!NeedTool("exiftool", "it reads what stays"))
        return;
    TempDir dir;
    WriteFile(dir.File("s.jpg"), WithStructures());
    WriteFile(dir.File("x.jpg"), WithXmp());
    ASSERT_EQ(
        RunTool(dir.Path(), "set --creator-email a@example.no --licensor-url https://example.no s.jpg x.jpg")
            .status,
        0);
    const ToolRun emptied = RunTool(dir.Path(), "set --creator-email '' --licensor-url '' s.jpg x.jpg");
    ASSERT_EQ(emptied.status, 0) << emptied.err;
    const auto xmp = [&](const char* name) {
        nlohmann::json j =
            nlohmann::json::parse(::Run("exiftool -XMP:all -struct -j " + Quoted(dir.File(name)))).at(0);
        j.erase("SourceFile");
        return j;
    };
    EXPECT_EQ(xmp("s.jpg"), nlohmann::json::parse(R"({"City": "Bergen",
        "CreatorContactInfo": {"CiAdrCity": "Bergen", "CiAdrCtry": "Norway"},
        "Licensor": [{"LicensorName": "Kari"}]})"));
    EXPECT_EQ(xmp("x.jpg"), nlohmann::json::parse(R"({"City": "Bergen"})"));
}

// The row a case sets, by exiftool's tag.
const IptcField& RowOfTag(const std::string& tag)
{
    for (const auto& f : kMoreFields)
        if (f.exiftool == tag)
            return f;
    throw std::out_of_range(tag);
}

class MoreFieldInput : public ::testing::TestWithParam<SetCase> {};

// The value set by the option, given back by --json and by --csv as show
// prints it, gives a photo without it the same bytes.
TEST_P(MoreFieldInput, JsonAndCsvWriteWhatTheOptionWrites)
{
    const SetCase& c = GetParam();
    const IptcField& f = RowOfTag(c.tag);
    TempDir dir;
    WriteFile(dir.File("p.jpg"), WithXmp());
    const ToolRun set = RunTool(dir.Path(), "set " + c.args + " p.jpg");
    ASSERT_EQ(set.status, 0) << set.err;
    const Bytes byOption = ReadFile(dir.File("p.jpg"));
    const ToolRun shown = RunTool(dir.Path(), "show --json p.jpg");
    ASSERT_EQ(shown.status, 0) << shown.err;
    const nlohmann::json value = nlohmann::json::parse(shown.out).at(0).at(f.key);
    std::vector<std::string> items;
    if (value.is_array())
        items = value.get<std::vector<std::string>>();
    WriteFile(dir.File("e.json"), nlohmann::json{{f.key, value}}.dump());
    WriteFile(dir.File("e.csv"), std::string(f.key) + "\r\n" +
                                     norvane::cli::CsvCell(value.is_array() ? norvane::cli::ListCell(items)
                                                                            : value.get<std::string>()) +
                                     "\r\n");
    for (const char* input : {"--json=e.json", "--csv=e.csv"}) {
        SCOPED_TRACE(input);
        WriteFile(dir.File("q.jpg"), WithXmp());
        const ToolRun fromInput = RunTool(dir.Path(), std::string("set ") + input + " q.jpg");
        ASSERT_EQ(fromInput.status, 0) << fromInput.err;
        EXPECT_EQ(fromInput.err, "");
        EXPECT_EQ(ReadFile(dir.File("q.jpg")), byOption);
    }
}

INSTANTIATE_TEST_SUITE_P(Rows, MoreFieldInput, ::testing::ValuesIn(SetCases()),
                         [](const auto& info) { return std::string(info.param.name); });

// A photo without XMP is given a packet behind its JFIF and Exif segments,
// in front of the Photoshop one, holding the new property and the IIM's
// fields, with the digest made current; one with neither IIM nor XMP is
// left alone without --create and given both with it.
TEST(MoreFields, APhotoWithoutXmpIsGivenAPacket)
{
    if (!NeedTool("exiftool", "it reads the packet made"))
        return;
    TempDir dir;
    WriteFile(dir.File("n.jpg"), JfifWithIptc({Ds(80, "Kari"), Ds(25, "fjord")}));
    const ToolRun set = RunTool(dir.Path(), "set --alt-text 'A fjord' n.jpg");
    ASSERT_EQ(set.status, 0) << set.err;
    const std::string file = Quoted(dir.File("n.jpg"));
    EXPECT_EQ(::Run("exiftool -s3 -XMP-iptcCore:AltTextAccessibility -XMP-dc:Creator -XMP-dc:Subject "
                    "-IPTC:By-line " +
                    file),
              "A fjord\nKari\nfjord\nKari\n");
    EXPECT_EQ(::Run("exiftool -s3 -IPTCDigest -CurrentIPTCDigest " + file + " | uniq | wc -l"), "1\n");
    const std::string order = ::Run("exiftool -v1 " + file + " | grep -o '^JPEG APP[0-9]*' | tr '\\n' ' '");
    EXPECT_EQ(order, "JPEG APP0 JPEG APP1 JPEG APP13 ");
    EXPECT_EQ(::Run("exiftool -use MWG -s3 -Creator " + file), "Kari\n");

    const Bytes bare = Jpeg({Jfif()});
    WriteFile(dir.File("bare.jpg"), bare);
    const ToolRun refused = RunTool(dir.Path(), "set --alt-text 'A fjord' bare.jpg");
    EXPECT_EQ(refused.status, 1);
    EXPECT_NE(refused.err.find("bare.jpg: no IPTC block to replace"), std::string::npos) << refused.err;
    EXPECT_EQ(ReadFile(dir.File("bare.jpg")), bare);
    const ToolRun created = RunTool(dir.Path(), "set --create --alt-text 'A fjord' --byline Kari bare.jpg");
    ASSERT_EQ(created.status, 0) << created.err;
    EXPECT_EQ(::Run("exiftool -s3 -XMP-iptcCore:AltTextAccessibility -XMP-dc:Creator -IPTC:By-line " +
                    Quoted(dir.File("bare.jpg"))),
              "A fjord\nKari\nKari\n");
}

struct IimSetCase {
    const char* key;
    std::string args;  // set's options, by our name or exiftool's
    std::string iim;   // exiftool's IPTC tag
    std::string value; // what exiftool reads of it and of the XMP property (lists joined by ", ")
    std::string exiv2; // exiv2's IPTC key, each dataset's value joined by ", "
};

// The values exiv2 reads for an IPTC key, one per dataset, joined by ", ".
std::string Exiv2Iptc(const std::string& file, const std::string& key)
{
    std::string out;
    std::istringstream lines(::Run("exiv2 -PIkv " + Quoted(file) + " 2>/dev/null"));
    for (std::string line; std::getline(lines, line);) {
        if (line.compare(0, key.size() + 1, key + " ") != 0)
            continue;
        const std::size_t at = line.find_first_not_of(' ', key.size());
        out += (out.empty() ? "" : ", ") + (at == std::string::npos ? std::string() : line.substr(at));
    }
    return out;
}

// The rows IIM holds too, set by their options and by exiftool's names: the
// dataset and the XMP property say the same, on a photo with a packet; one
// without gets none (as for the sixteen) and the dataset alone. --copy-from
// gives them to another photo.
TEST(MoreFields, TheIimRowsSetGoToTheDatasetAndTheProperty)
{
    if (!NeedTool("exiftool", "it reads the datasets and properties written") ||
        !NeedTool("exiv2", "it reads the datasets written"))
        return;
    const IimSetCase cases[] = {
        {"subLocation", "--sub-location 'Gamle Bergen'", "IPTC:Sub-location", "Gamle Bergen", "SubLocation"},
        {"subLocation", "--Sub-location 'Flåm sentrum'", "IPTC:Sub-location", "Flåm sentrum", "SubLocation"},
        {"countryCode", "--country-code NOR", "IPTC:Country-PrimaryLocationCode", "NOR", "CountryCode"},
        {"countryCode", "--COUNTRY-PRIMARYLOCATIONCODE SWE", "IPTC:Country-PrimaryLocationCode", "SWE",
         "CountryCode"},
        {"intellectualGenre", "--intellectual-genre '000:Current'", "IPTC:ObjectAttributeReference",
         "000:Current", "ObjectAttribute"},
        {"subjectCodes", "--subject-code IPTC:15000000 --add-subject-code IPTC:15054000",
         "IPTC:SubjectReference", "IPTC:15000000, IPTC:15054000", "Subject"},
        {"subjectCodes", "--SubjectReference IPTC:01000000", "IPTC:SubjectReference", "IPTC:01000000",
         "Subject"},
    };
    const Bytes noXmp = JfifWithIptc({Ds(90, "Bergen")});
    for (const bool withXmp : {true, false})
        for (const auto& c : cases) {
            SCOPED_TRACE(c.args + (withXmp ? " with XMP" : " without XMP"));
            TempDir dir;
            WriteFile(dir.File("p.jpg"), withXmp ? WithXmp() : noXmp);
            const ToolRun set = RunTool(dir.Path(), "set " + c.args + " p.jpg");
            ASSERT_EQ(set.status, 0) << set.err;
            EXPECT_EQ(set.err, "");
            const std::string file = Quoted(dir.File("p.jpg"));
            EXPECT_EQ(::Run("exiftool -s3 -" + c.iim + " -" + XmpTag(Row(c.key)) + " " + file),
                      c.value + "\n" + (withXmp ? c.value + "\n" : ""));
            EXPECT_EQ(Exiv2Iptc(dir.File("p.jpg"), "Iptc.Application2." + c.exiv2), c.value);
            EXPECT_EQ(::Run("exiftool -s3 -IPTC:City " + file), "Bergen\n");
            if (!withXmp) {
                EXPECT_EQ(::Run("exiftool -s3 -XMP:all " + file), "");
            }

            WriteFile(dir.File("copy.jpg"), noXmp);
            ASSERT_EQ(RunTool(dir.Path(), "set --copy-from p.jpg copy.jpg").status, 0);
            EXPECT_EQ(::Run("exiftool -s3 -" + c.iim + " " + Quoted(dir.File("copy.jpg"))), c.value + "\n");
        }
}

// The rows IIM holds, given by --json and --csv under each name an input
// may use for them (the key, the IIM name with or without its group, the
// XMP tag where no IIM name is given), write what their options write, in
// a photo with XMP and in one without.
TEST(MoreFields, TheIimRowsFromJsonAndCsvAreWhatTheirOptionsWrite)
{
    const struct {
        const char* args;
        const char* key; // the input's key
        nlohmann::json value;
    } cases[] = {
        {"--sub-location 'Gamle Bergen'", "subLocation", "Gamle Bergen"},
        {"--country-code NOR", "IPTC:Country-PrimaryLocationCode", "NOR"},
        {"--intellectual-genre '000:Current'", "XMP-iptcCore:IntellectualGenre", "000:Current"},
        {"--subject-code IPTC:15000000 --add-subject-code IPTC:15054000",
         "SubjectReference",
         {"IPTC:15000000", "IPTC:15054000"}},
    };
    for (const Bytes& photo : {WithXmp(), JfifWithIptc({Ds(90, "Bergen")})})
        for (const auto& c : cases) {
            SCOPED_TRACE(c.key);
            TempDir dir;
            WriteFile(dir.File("p.jpg"), photo);
            ASSERT_EQ(RunTool(dir.Path(), std::string("set ") + c.args + " p.jpg").status, 0);
            std::string cell = c.value.is_string() ? c.value.get<std::string>() : "";
            for (const auto& item : c.value.is_array() ? c.value : nlohmann::json::array())
                cell += (cell.empty() ? "" : "; ") + item.get<std::string>();
            WriteFile(dir.File("e.json"), nlohmann::json{{c.key, c.value}}.dump());
            WriteFile(dir.File("e.csv"), std::string(c.key) + "\n" + cell + "\n");
            for (const char* input : {"--json=e.json", "--csv=e.csv"}) {
                SCOPED_TRACE(input);
                WriteFile(dir.File("q.jpg"), photo);
                const ToolRun set = RunTool(dir.Path(), std::string("set ") + input + " q.jpg");
                ASSERT_EQ(set.status, 0) << set.err;
                EXPECT_EQ(ReadFile(dir.File("q.jpg")), ReadFile(dir.File("p.jpg")));
            }
        }
}

// A row IIM holds that IIM and XMP give differently: shown as the sixteen
// are (XMP's, the digest being absent), and said to differ, with what each
// source holds, in text and in JSON.
TEST(MoreFields, AnIimRowWhoseSourcesDisagreeSaysSo)
{
    const std::string packet =
        "<?xpacket begin='\xEF\xBB\xBF' id='W5M0MpCehiHzreSzNTczkc9d'?>"
        "<x:xmpmeta xmlns:x='adobe:ns:meta/'><rdf:RDF "
        "xmlns:rdf='http://www.w3.org/1999/02/22-rdf-syntax-ns#'>"
        "<rdf:Description rdf:about='' xmlns:Iptc4xmpCore='http://iptc.org/std/Iptc4xmpCore/1.0/xmlns/' "
        "Iptc4xmpCore:Location='Gamle Bergen' Iptc4xmpCore:CountryCode='NOR'/></rdf:RDF></x:xmpmeta>" +
        std::string(512, ' ') + "<?xpacket end='w'?>";
    const Bytes xmp = Segment(0xE1, Bytes("http://ns.adobe.com/xap/1.0/") + Bytes(1, '\0') + Bytes(packet));
    const Bytes iptc = JfifWithIptc({Ds(92, "Bryggen"), Ds(100, "NOR")});
    TempDir dir;
    WriteFile(dir.File("d.jpg"), iptc.substr(0, 20) + xmp + iptc.substr(20));
    const ToolRun text = RunTool(dir.Path(), "show d.jpg");
    ASSERT_EQ(text.status, 0) << text.err;
    EXPECT_NE(text.out.find("\nSub-location: Gamle Bergen\n"), std::string::npos) << text.out;
    EXPECT_NE(text.out.find("\nSource of Sub-location: XMP (IIM: Bryggen)\n"), std::string::npos) << text.out;
    EXPECT_EQ(text.out.find("Source of Country Code"), std::string::npos) << text.out;
    const ToolRun json = RunTool(dir.Path(), "show --json d.jpg");
    ASSERT_EQ(json.status, 0) << json.err;
    const nlohmann::json shown = nlohmann::json::parse(json.out).at(0);
    EXPECT_EQ(shown.at("subLocation"), "Gamle Bergen");
    EXPECT_EQ(shown.at("xmp").at("subLocation"), "Gamle Bergen");
    EXPECT_EQ(
        shown.at("sources"),
        nlohmann::json::parse(R"({"subLocation":{"from":"XMP","IIM":"Bryggen","XMP":"Gamle Bergen"}})"));
}

// A subject code list edited in steps: each step leaves the datasets and
// the bag alike, the last no dataset and no property at all.
TEST(MoreFields, ASubjectCodeListRoundTrips)
{
    if (!NeedTool("exiftool", "it reads the datasets and the bag"))
        return;
    const struct Step {
        std::string args;
        std::string codes; // what exiftool reads, joined by ", "
    } steps[] = {
        {"--subject-code IPTC:01000000 --add-subject-code IPTC:15000000 --add-subject-code IPTC:04000000",
         "IPTC:01000000, IPTC:15000000, IPTC:04000000"},
        {"--remove-subject-code IPTC:15000000", "IPTC:01000000, IPTC:04000000"},
        {"--add-subject-code IPTC:01000000", "IPTC:01000000, IPTC:04000000, IPTC:01000000"},
        {"--clear-subject-codes", ""},
    };
    TempDir dir;
    WriteFile(dir.File("p.jpg"), WithXmp());
    const std::string file = Quoted(dir.File("p.jpg"));
    for (const auto& step : steps) {
        SCOPED_TRACE(step.args);
        const ToolRun set = RunTool(dir.Path(), "set " + step.args + " p.jpg");
        ASSERT_EQ(set.status, 0) << set.err;
        const std::string line = step.codes.empty() ? "" : step.codes + "\n";
        EXPECT_EQ(::Run("exiftool -s3 -IPTC:SubjectReference " + file), line);
        EXPECT_EQ(::Run("exiftool -s3 -XMP-iptcCore:SubjectCode " + file), line);
        EXPECT_EQ(RunTool(dir.Path(), "show --field subjectCodes p.jpg").out,
                  "p.jpg\t" + std::string(step.codes) + "\n");
    }
}

// IIM's lengths warn as for the sixteen, and the value is written whole.
TEST(MoreFields, AnIimRowOverItsLimitWarnsAndIsWrittenWhole)
{
    const std::string genre = "000:" + std::string(65, 'g');
    const struct Case {
        std::string args;
        std::string warning;
    } cases[] = {
        {"--sub-location " + std::string(33, 's'), "Sub-location (2:92) is 33 bytes long; IIM allows 32"},
        {"--country-code NORW", "Country Code (2:100) is 4 bytes long; IIM allows 3"},
        {"--intellectual-genre " + genre, "Intellectual Genre (2:04) is 69 bytes long; IIM allows 68"},
        {"--subject-code ok --add-subject-code " + std::string(237, 'c'),
         "Subject Codes item 2 (2:12) is 237 bytes long; IIM allows 236"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args);
        TempDir dir;
        WriteFile(dir.File("p.jpg"), JfifWithIptc({Ds(80, "Kari")}));
        const ToolRun set = RunTool(dir.Path(), "set " + c.args + " p.jpg");
        EXPECT_EQ(set.status, 0);
        EXPECT_EQ(set.err, "norvane-iptc: p.jpg: warning: " + c.warning + "\n");
        EXPECT_EQ(RunTool(dir.Path(), "set -q " + c.args + " p.jpg").err, "");
    }
    TempDir dir;
    WriteFile(dir.File("p.jpg"), JfifWithIptc({Ds(80, "Kari")}));
    ASSERT_EQ(RunTool(dir.Path(), "set -q --intellectual-genre " + genre + " p.jpg").status, 0);
    EXPECT_EQ(RunTool(dir.Path(), "show --field intellectualGenre p.jpg").out, "p.jpg\t" + genre + "\n");
}

// What exiftool exports of the rows written (its -j with groups and
// without, its -csv) gives a copy of the photo the same bytes.
TEST(MoreFields, ExifToolsExportOfTheRowsIsInput)
{
    if (!NeedTool("exiftool", "it exports the fields"))
        return;
    TempDir dir;
    WriteFile(dir.File("src.jpg"), WithXmp());
    std::string args;
    for (const auto& c : SetCases())
        args += c.args + " ";
    ASSERT_EQ(RunTool(dir.Path(), "set " + args + "src.jpg").status, 0);
    const Bytes written = ReadFile(dir.File("src.jpg"));
    for (const char* form : {"-j -G1", "-j", "-csv"}) {
        SCOPED_TRACE(form);
        const std::string input = form[1] == 'c' ? "x.csv" : "x.json";
        ::Run("cd " + Quoted(dir.Path()) + " && exiftool -config " + Quoted(kAiConfig) + " " + form +
              " -XMP:all src.jpg > " + input);
        WriteFile(dir.File("dst.jpg"), WithXmp());
        const ToolRun set = RunTool(dir.Path(), "set --all --" + input.substr(2) + "=" + input + " dst.jpg");
        ASSERT_EQ(set.status, 0) << set.err;
        EXPECT_EQ(ReadFile(dir.File("dst.jpg")), written) << ReadFile(dir.File(input));
    }
}

// A digital source type outside the vocabulary is a usage error that lists
// the codes; nothing is written.
TEST(MoreFields, AnotherDigitalSourceTypeIsAUsageError)
{
    TempDir dir;
    WriteFile(dir.File("p.jpg"), WithXmp());
    const ToolRun usage = RunTool(dir.Path(), "set --digital-source-type https://cv.iptc.org/x p.jpg");
    EXPECT_EQ(usage.status, 2);
    EXPECT_NE(usage.err.find("--digital-source-type: https://cv.iptc.org/x is no digital source type; the "
                             "codes are digitalCapture, computationalCapture,"),
              std::string::npos)
        << usage.err;
    EXPECT_EQ(ReadFile(dir.File("p.jpg")), WithXmp());
}

// --copy-from gives another photo the fields a save writes, as they stand.
TEST(MoreFields, CopyFromGivesTheXmpFields)
{
    if (!NeedTool("exiftool", "it writes the source and reads the copy"))
        return;
    TempDir dir;
    WriteFile(dir.File("src.jpg"), WithXmp());
    WriteFile(dir.File("dst.jpg"), WithXmp());
    ASSERT_EQ(RunTool(dir.Path(), "set --alt-text 'A fjord' --person-shown Kari --person-shown Ola "
                                  "--digital-source-type digitalCapture --creator-email kari@example.no "
                                  "--licensor-url https://example.no/buy src.jpg")
                  .status,
              0);
    const ToolRun copy = RunTool(dir.Path(), "set --copy-from src.jpg dst.jpg");
    ASSERT_EQ(copy.status, 0) << copy.err;
    EXPECT_EQ(::Run("exiftool -s3 -XMP-iptcCore:AltTextAccessibility -XMP-iptcExt:PersonInImage "
                    "-XMP-iptcExt:DigitalSourceType -XMP-iptcCore:CreatorWorkEmail -XMP-plus:LicensorURL " +
                    Quoted(dir.File("dst.jpg"))),
              "A fjord\nKari, Ola\n" + std::string(kDigitalSourceTypeUri) +
                  "digitalCapture\nkari@example.no\nhttps://example.no/buy\n");
}

// An XMP-only value has no IIM limit (5,000 bytes go in without a warning)
// but the packet's room does: past 65,502 bytes the save is refused, into a
// packet there or one that would be made, and nothing is written.
TEST(MoreFields, OnlyThePacketsRoomLimitsAnXmpValue)
{
    TempDir dir;
    WriteFile(dir.File("x.jpg"), WithXmp());
    const ToolRun fits = RunTool(dir.Path(), "set --alt-text " + std::string(5000, 'a') + " x.jpg");
    EXPECT_EQ(fits.status, 0) << fits.err;
    EXPECT_EQ(fits.err, "");
    const Bytes before = ReadFile(dir.File("x.jpg"));
    const Bytes noXmp = JfifWithIptc({Ds(80, "Kari")});
    WriteFile(dir.File("n.jpg"), noXmp);
    for (const char* name : {"x.jpg", "n.jpg"}) {
        SCOPED_TRACE(name);
        const ToolRun big = RunTool(dir.Path(), "set --alt-text " + std::string(70000, 'a') + " " + name);
        EXPECT_EQ(big.status, 1);
        EXPECT_NE(big.err.find("the XMP packet would exceed 65,502 bytes"), std::string::npos) << big.err;
    }
    EXPECT_EQ(ReadFile(dir.File("x.jpg")), before);
    EXPECT_EQ(ReadFile(dir.File("n.jpg")), noXmp);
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

namespace {

// Every vocabulary of the table's rows: each term by its code, its short
// code, its URI and its English name; near misses name none.
TEST(Vocabularies, EachTermIsFoundByEveryNameAndNearMissesAreNot)
{
    for (const IptcField& f : kFields) {
        const Vocabulary* v = VocabularyOf(f.values);
        if (!v)
            continue;
        SCOPED_TRACE(f.key);
        for (const VocabularyTerm& t : v->terms) {
            SCOPED_TRACE(std::string(t.code));
            const std::string uri = v->Uri(t);
            EXPECT_EQ(v->Find(t.code), &t);
            EXPECT_EQ(v->Find(uri), &t);
            EXPECT_EQ(v->Find(t.name), &t);
            if (!t.alias.empty()) {
                EXPECT_EQ(v->Find(t.alias), &t);
            }
            std::string lower(t.code);
            for (char& c : lower)
                c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            if (lower != t.code && lower != t.alias) {
                EXPECT_EQ(v->Find(lower), nullptr);
            }
            EXPECT_EQ(v->Find("https" + uri.substr(4)), nullptr);
            EXPECT_EQ(v->Find("other/" + std::string(t.code)), nullptr);
            EXPECT_EQ(v->Find(uri + " "), nullptr);
        }
        EXPECT_EQ(v->Find(v->uri), nullptr);
        EXPECT_EQ(v->Find(""), nullptr);
    }
}

// A PLUS term that exiftool wrote, one PLUS's list does not have yet, reads
// as it stands, stays through a save of another field and through show's
// JSON given back, and set takes it by its URI; a code set does not know,
// or another address, is no term and writes nothing.
TEST(Vocabularies, AnUnknownUriIsKeptAndRefusedAsInput)
{
    if (!NeedTool("exiftool", "it writes the unknown term"))
        return;
    TempDir dir;
    const std::string photo = dir.File("p.jpg");
    const std::string unknown = kPlus + "DMI-PROHIBITED-SEEFUTURE";
    WriteFile(photo, JfifWithIptc({Ds(80, "Kari")}));
    ::Run("exiftool -config " + Quoted(kAiConfig) + " -q -overwrite_original " +
          Quoted("-XMP-plus:DataMining=" + unknown) + " " + Quoted(photo));
    const ToolRun text = RunTool(dir.Path(), "show p.jpg");
    EXPECT_NE(text.out.find("\nData Mining: " + unknown + "\n"), std::string::npos) << text.out;
    const ToolRun json = RunTool(dir.Path(), "show --json p.jpg");
    ASSERT_EQ(json.status, 0) << json.err;
    EXPECT_EQ(nlohmann::json::parse(json.out).at(0).value("dataMining", ""), unknown);
    WriteFile(dir.File("p.json"), json.out);

    const Bytes before = ReadFile(photo);
    const ToolRun again = RunTool(dir.Path(), "set --all --json=p.json p.jpg");
    EXPECT_EQ(again.status, 0) << again.err;
    EXPECT_EQ(ReadFile(photo), before);
    for (const std::string& bad :
         {std::string("DMI-PROHIBITED-SEEFUTURE"), "https" + unknown.substr(4), kPlus, unknown + "/x"}) {
        SCOPED_TRACE(bad);
        const ToolRun refused = RunTool(dir.Path(), "set --data-mining " + Quoted(bad) + " p.jpg");
        EXPECT_EQ(refused.status, 2);
        EXPECT_NE(
            refused.err.find("is no data mining term; the codes are unspecified (DMI-UNSPECIFIED), allowed"),
            std::string::npos)
            << refused.err;
    }
    EXPECT_EQ(ReadFile(photo), before);
    ASSERT_EQ(RunTool(dir.Path(), "set --data-mining allowed p.jpg").status, 0);
    ASSERT_EQ(RunTool(dir.Path(), "set --data-mining " + unknown + " p.jpg").status, 0);
    ASSERT_EQ(RunTool(dir.Path(), "set --rating 5 p.jpg").status, 0);
    EXPECT_EQ(::Run("exiftool -config " + Quoted(kAiConfig) + " -s3 -XMP-plus:DataMining -XMP-xmp:Rating " +
                    Quoted(photo)),
              unknown + "\n5\n");
    EXPECT_EQ(::Run("exiftool -config " + Quoted(kAiConfig) + " -validate -warning -s3 " + Quoted(photo)),
              "OK\n");
}

// A number row takes digits alone, a rating 0 to 5; anything else is a
// usage error that writes nothing.
TEST(MoreFields, NumbersOutsideTheirRangeAreUsageErrors)
{
    TempDir dir;
    WriteFile(dir.File("p.jpg"), WithXmp());
    const struct {
        const char* args;
        const char* says;
    } cases[] = {
        {"--rating 6", "--rating: 6 is no rating (0 to 5)"},
        {"--rating=-1", "--rating: -1 is no rating (0 to 5)"},
        {"--rating 2.5", "--rating: 2.5 is no rating (0 to 5)"},
        {"--max-avail-width ' 6000'", "--max-avail-width:  6000 is no whole number"},
        {"--MaxAvailHeight 4k", "--max-avail-height: 4k is no whole number"},
        {"--model-release yes",
         "--model-release: yes is no model release status; the codes are none (MR-NON)"},
        {"--minor-model-age 13", "--minor-model-age: 13 is no minor model age"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args);
        const ToolRun usage = RunTool(dir.Path(), std::string("set ") + c.args + " p.jpg");
        EXPECT_EQ(usage.status, 2);
        EXPECT_NE(usage.err.find(c.says), std::string::npos) << usage.err;
    }
    EXPECT_EQ(ReadFile(dir.File("p.jpg")), WithXmp());
}

} // namespace
