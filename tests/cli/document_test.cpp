// SPDX-License-Identifier: MIT
// The document a photo's fields make: what show --json and --csv print reads
// back as the same fields, for every fixture and for photos built to hold
// the awkward cases (items holding the list separators, text that is no
// UTF-8, XMP beside IIM that says otherwise).
#include <filesystem>
#include <gtest/gtest.h>
#include <sstream>

#include "document.h"
#include "edit_input.h"
#include "jpeg_builder.h"
#include "photo_read.h"
#include "save_support.h"
#include "temp_dir.h"

using namespace fixture;
using namespace norvane::ops;

namespace norvane::ops {
void PrintTo(const FieldValue& v, std::ostream* os)
{
    *os << v.field->key << "=" << ::testing::PrintToString(v.text) << ::testing::PrintToString(v.items);
}
} // namespace norvane::ops

namespace {

Bytes XmpSegment(const std::string& description)
{
    const std::string packet = "<?xpacket begin='\xEF\xBB\xBF' id='W5M0MpCehiHzreSzNTczkc9d'?>"
                               "<x:xmpmeta xmlns:x='adobe:ns:meta/'><rdf:RDF "
                               "xmlns:rdf='http://www.w3.org/1999/02/22-rdf-syntax-ns#'>"
                               "<rdf:Description rdf:about='' " +
                               description + "</rdf:RDF></x:xmpmeta><?xpacket end='w'?>";
    return Segment(0xE1, Bytes("http://ns.adobe.com/xap/1.0/") + Bytes(1, '\0') + Bytes(packet));
}

// Every fixture, and photos built here.
std::vector<std::string> Photos(const TempDir& dir)
{
    std::vector<std::string> paths;
    for (const auto& e : std::filesystem::directory_iterator(NORVANE_FIXTURES))
        if (e.path().extension() == ".jpg")
            paths.push_back(e.path().string());
    const Bytes iim = JfifWithIptc({Ds(25, "Smith; John"), Ds(25, "Bergen, Norway"), Ds(25, ""),
                                    Ds(120, "Two lines\nof \"caption\", with; all"), Ds(90, "Fj\xF6rd"),
                                    Ds(92, "Bryggen"), Ds(12, "IPTC:15000000")});
    const Bytes xmp = XmpSegment(
        "xmlns:dc='http://purl.org/dc/elements/1.1/' "
        "xmlns:Iptc4xmpCore='http://iptc.org/std/Iptc4xmpCore/1.0/xmlns/' "
        "xmlns:Iptc4xmpExt='http://iptc.org/std/Iptc4xmpExt/2008-02-29/'>"
        "<dc:description><rdf:Alt><rdf:li xml:lang='x-default'>Another caption</rdf:li></rdf:Alt>"
        "</dc:description><Iptc4xmpCore:AltTextAccessibility><rdf:Alt><rdf:li xml:lang='x-default'>"
        "A quay; dawn</rdf:li></rdf:Alt></Iptc4xmpCore:AltTextAccessibility>"
        "<Iptc4xmpExt:PersonInImage><rdf:Bag><rdf:li>Nordmann, Kari</rdf:li><rdf:li>\xC3\x85se</rdf:li>"
        "</rdf:Bag></Iptc4xmpExt:PersonInImage></rdf:Description>");
    const std::pair<const char*, Bytes> built[] = {
        {"iim.jpg", iim},
        {"both.jpg", iim.substr(0, 20) + xmp + iim.substr(20)},
        {"xmp.jpg", Jpeg({Jfif(), xmp})},
    };
    for (const auto& [name, bytes] : built) {
        WriteFile(dir.File(name), bytes);
        paths.push_back(dir.File(name));
    }
    return paths;
}

} // namespace

// show --json's object and show --csv's row give back every field as the
// read has it, and "xmp" what the packet holds.
TEST(Document, RoundTripsEveryPhoto)
{
    TempDir dir;
    for (const std::string& path : Photos(dir)) {
        SCOPED_TRACE(path);
        PhotoRead read;
        ReadPhoto(path, read);
        ASSERT_EQ(read.error, "");
        const ShownFile shown{path, read.error, read.iptc, &read.record, &read.sources};
        const std::vector<FieldValue> want = RecordValues(read.record);

        const nlohmann::json object = nlohmann::json::parse(FileToJson(shown).dump());
        std::vector<FieldValue> back;
        std::string error;
        ASSERT_TRUE(FieldsFromJson(object, back, error)) << error;
        EXPECT_EQ(back, want);
        std::vector<FieldValue> xmpBack;
        if (object.contains("xmp")) {
            ASSERT_TRUE(FieldsFromJson(object.at("xmp"), xmpBack, error)) << error;
        }
        EXPECT_EQ(xmpBack, XmpValues(read.sources).value_or(std::vector<FieldValue>{}));

        // A record given the values holds what the photo's did.
        CIptcData record;
        for (const FieldValue& v : back) {
            if (!v.field->IsList())
                record.Text(RowOf(*v.field)) = CString(v.text);
            for (const std::string& item : v.items)
                record.Items(RowOf(*v.field)).Add(CString(item));
        }
        EXPECT_EQ(RecordValues(record), want);

        std::istringstream csv(CsvHeader() + "\r\n" + CsvRow(shown) + "\r\n");
        std::vector<std::string> header, cells, none;
        ASSERT_TRUE(norvane::cli::ReadCsvRecord(csv, header, &error)) << error;
        ASSERT_TRUE(norvane::cli::ReadCsvRecord(csv, cells, &error)) << error;
        EXPECT_FALSE(norvane::cli::ReadCsvRecord(csv, none, &error));
        ASSERT_EQ(cells.size(), header.size());
        EXPECT_EQ(header.size(), kFieldCount + 4); // file, ok, iptc, the fields, error
        for (const FieldValue& v : want) {
            const std::size_t column = 3 + RowOf(*v.field);
            ASSERT_EQ(header[column], v.field->key);
            if (v.field->IsList())
                EXPECT_EQ(ListOfCell(cells[column]), v.items) << v.field->key;
            else
                EXPECT_EQ(cells[column], v.text) << v.field->key;
        }
    }
}

// The keys read past are the ones that say what was read; any other key
// names a field, and a field takes a value of its own shape only.
TEST(Document, FieldsFromJsonTakeTheShapesShowPrints)
{
    const struct {
        const char* json;
        const char* error; // "" when read
    } cases[] = {
        {R"({"file": "a.jpg", "ok": true, "iptc": false, "error": "x", "xmp": {"caption": "y"},
             "sources": {"caption": {"from": "XMP"}}, "caption": "z", "city": null})",
         ""},
        {R"({"colour": "red"})", "\"colour\" is no field"},
        {R"({"keywords": "one"})", "\"keywords\" must be a list of text"},
        {R"({"keywords": ["one", 2]})", "\"keywords\" must be a list of text"},
        {R"({"caption": ["one"]})", "\"caption\" must be text"},
        {R"(["caption"])", "not one object of fields"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.json);
        std::vector<FieldValue> values;
        std::string error;
        EXPECT_EQ(FieldsFromJson(nlohmann::json::parse(c.json), values, error), *c.error == '\0');
        EXPECT_EQ(error, c.error);
    }
    std::vector<FieldValue> values;
    std::string error;
    ASSERT_TRUE(FieldsFromJson(nlohmann::json::parse(cases[0].json), values, error));
    ASSERT_EQ(values.size(), 1u);
    EXPECT_STREQ(values[0].field->key, "caption");
    EXPECT_EQ(values[0].text, "z");
}
