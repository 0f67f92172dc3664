// SPDX-License-Identifier: MIT
// An XMP sidecar file given to show and set: read and edited as a photo's
// XMP, its text changed where the properties stand and nowhere else, the
// file growing or shrinking with the edit (it has no segment to fill), and
// read back by exiftool and exiv2.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "jpeg_builder.h"
#include "save_support.h"
#include "skips.h"
#include "temp_dir.h"

using namespace fixture;
using nlohmann::json;

namespace {

// Runs the norvane-iptc program on XMP sidecar files in a temporary directory and checks its exit
// status, its output and the bytes it leaves. Tool starts the program; ExiftoolXmp and exiv2 give
// an independent reading of the result. The sidecars come from exiftool or from kMeta with
// different wrappers, and they all start with the same caption, keyword and rating, so one set of
// expectations serves them. The size test edits one file twice in a row, so its second half
// depends on the first.
const std::string kTool = NORVANE_BIN "/norvane-iptc";

bool NeedOracles(const std::source_location at = std::source_location::current())
{
    return NeedTools({"exiftool", "exiv2"}, "they read the sidecar back", at);
}

// The working directory is the temporary one, so args can name files without a path. args reaches
// the shell as it stands, and the caller quotes any value with spaces. Error output is merged into
// out, so a stray warning would also break the tests that parse out as JSON.
int Tool(const TempDir& dir, const std::string& args, std::string* out = nullptr)
{
    int status = 0;
    const std::string o = Run("cd '" + dir.Path() + "' && '" + kTool + "' " + args + " 2>&1", &status);
    if (out)
        *out = o;
    return status;
}

// exiftool answers with an array holding one object per file, so the single sidecar is element 0.
// Output that is not JSON throws and fails the test.
json ExiftoolXmp(const std::string& path)
{
    const json all = json::parse(Run("exiftool -j -XMP:all '" + path + "'"));
    return all.at(0);
}

// Only dc and xmp are declared here, so setting a city also makes the tool add the photoshop
// namespace.
const std::string kBody = " <rdf:RDF xmlns:rdf='http://www.w3.org/1999/02/22-rdf-syntax-ns#'>\n"
                          "  <rdf:Description rdf:about=''\n"
                          "    xmlns:dc='http://purl.org/dc/elements/1.1/'\n"
                          "    xmlns:xmp='http://ns.adobe.com/xap/1.0/'>\n"
                          "   <dc:description><rdf:Alt><rdf:li xml:lang='x-default'>Old caption</rdf:li>"
                          "</rdf:Alt></dc:description>\n"
                          "   <dc:subject><rdf:Bag><rdf:li>one</rdf:li></rdf:Bag></dc:subject>\n"
                          "   <xmp:Rating>4</xmp:Rating>\n"
                          "  </rdf:Description>\n"
                          " </rdf:RDF>\n";
const std::string kMeta = "<x:xmpmeta xmlns:x='adobe:ns:meta/'>\n" + kBody + "</x:xmpmeta>\n";

struct SidecarCase {
    const char* name;
    Bytes text; // empty: made by exiftool from a photo
    friend void PrintTo(const SidecarCase& c, std::ostream* os) { *os << c.name; }
};

class SidecarEdit : public ::testing::TestWithParam<SidecarCase> {};

TEST_P(SidecarEdit, ShowReadsItAndSetEditsOnlyTheChangedProperties)
{
    if (!NeedOracles())
        return;
    TempDir dir;
    const std::string path = dir.File("IMG_1.xmp");
    // This photo gets the same caption, keyword and rating as kBody, and its XMP is then written
    // out as the sidecar.
    if (GetParam().text.empty()) {
        const std::string jpg = dir.File("src.jpg");
        WriteFile(jpg, ReadFile(NORVANE_FIXTURES "/exif_base.jpg"));
        fixture::Run("exiftool -q -overwrite_original '-XMP-dc:Description=Old caption' -XMP-dc:Subject=one "
                     "-XMP-xmp:Rating=4 '" +
                     jpg + "' && exiftool -q -o '" + path + "' '" + jpg + "'");
    } else {
        WriteFile(path, GetParam().text);
    }
    const Bytes before = ReadFile(path);
    // The exit status of the exiftool commands is not looked at; if they made no sidecar, the test
    // stops here.
    ASSERT_FALSE(before.empty());

    std::string out;
    ASSERT_EQ(Tool(dir, "show --json IMG_1.xmp", &out), 0) << out;
    const json shown = json::parse(out).at(0);
    EXPECT_EQ(shown.at("caption"), "Old caption");
    EXPECT_EQ(shown.at("keywords"), json::array({"one"}));
    EXPECT_EQ(shown.at("iptc"), false);

    // The two --keyword options replace the list, so "one" must be gone afterwards, while the city
    // is a property the sidecar did not have.
    ASSERT_EQ(Tool(dir,
                   "set --caption 'Nouvelle l\xC3\xA9gende' --keyword a --keyword b --city Paris IMG_1.xmp",
                   &out),
              0)
        << out;
    const Bytes after = ReadFile(path);
    // The file's first line (its wrapper, declaration or byte order mark)
    // and its end stand as they were: the text is edited, not written anew.
    const std::size_t firstLine = before.find('\n') + 1;
    EXPECT_EQ(after.substr(0, firstLine), before.substr(0, firstLine));
    // Measured from the end because the edit changes the file's length. For kMeta alone it is 13
    // bytes, the closing tag and its newline; the wrapped case also takes in the xpacket end line.
    const std::size_t lastLine = before.size() - before.rfind("</x:xmpmeta>");
    EXPECT_EQ(after.substr(after.size() - lastLine), before.substr(before.size() - lastLine));

    const json x = ExiftoolXmp(path);
    EXPECT_EQ(x.at("Description"), "Nouvelle l\xC3\xA9gende");
    // exiftool gives a JSON array only for a list of several items; a single keyword would come
    // back as a plain string.
    EXPECT_EQ(x.at("Subject"), json::array({"a", "b"}));
    EXPECT_EQ(x.at("City"), "Paris");
    EXPECT_EQ(x.at("Rating"), 4); // not edited, kept
    EXPECT_NE(fixture::Run("exiftool -validate -warning -a '" + path + "'")
                  .find("Validate                        : OK"),
              std::string::npos);
    const std::string exiv2 = fixture::Run("exiv2 -px '" + path + "'");
    EXPECT_NE(exiv2.find("Xmp.dc.description"), std::string::npos) << exiv2;
    EXPECT_NE(exiv2.find("Nouvelle l\xC3\xA9gende"), std::string::npos) << exiv2;
    // The spacing is exiv2's column layout, and 5 is the length of "Paris".
    EXPECT_NE(exiv2.find("Xmp.photoshop.City                           XmpText     5  Paris"),
              std::string::npos)
        << exiv2;

    // Read back by the tool itself as it was written.
    ASSERT_EQ(Tool(dir, "show --json IMG_1.xmp", &out), 0) << out;
    EXPECT_EQ(json::parse(out).at(0).at("city"), "Paris");
}

// The wrappers vary what stands before the x:xmpmeta element: an xpacket line, a byte order mark
// or an XML declaration.
INSTANTIATE_TEST_SUITE_P(
    Kinds, SidecarEdit,
    ::testing::Values(SidecarCase{"exiftool", ""},
                      SidecarCase{"wrapped",
                                  "<?xpacket begin='\xEF\xBB\xBF' id='W5M0MpCehiHzreSzNTczkc9d'?>\n" + kMeta +
                                      "<?xpacket end='w'?>"},
                      SidecarCase{"bare_with_bom", "\xEF\xBB\xBF" + kMeta},
                      SidecarCase{"xml_declaration", "<?xml version='1.0' encoding='UTF-8'?>\n" + kMeta}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SidecarSize, GrowsPastWhatASegmentHoldsAndShrinksWithoutPadding)
{
    if (!NeedOracles())
        return;
    TempDir dir;
    const std::string path = dir.File("big.xmp");
    WriteFile(path, kMeta);
    // A JPEG segment's two-byte length allows at most 65533 bytes of payload, so this caption
    // could not fit in one.
    const std::string longCaption(100000, 'w');
    std::string out;
    // The message is cut to 400 characters so that a failure that echoes the caption stays
    // readable.
    ASSERT_EQ(Tool(dir, "set --caption " + longCaption + " big.xmp", &out), 0) << out.substr(0, 400);
    EXPECT_EQ(ExiftoolXmp(path).at("Description"), longCaption);
    EXPECT_GT(ReadFile(path).size(), longCaption.size());

    ASSERT_EQ(Tool(dir, "set --caption short big.xmp", &out), 0) << out;
    const Bytes shrunk = ReadFile(path);
    EXPECT_EQ(ExiftoolXmp(path).at("Description"), "short");
    // Exactly the original with the one value changed: no padding took up
    // what the edit gave back.
    Bytes expected = kMeta;
    // 11 is the length of "Old caption", so the file must end up 6 bytes shorter than kMeta. The
    // exact comparison also shows that the long caption left nothing behind.
    expected.replace(expected.find("Old caption"), 11, "short");
    EXPECT_EQ(shrunk, expected);
}

// Needs neither exiftool nor exiv2, so it runs without NeedOracles. The .xmp extension alone must
// not be enough: set and show both have to exit with an error, and set must leave the text as it
// was.
TEST(SidecarRefusal, TextThatIsNoXmpIsLeftAlone)
{
    TempDir dir;
    const Bytes notes = "shot list: beach, dunes\n";
    WriteFile(dir.File("notes.xmp"), notes);
    std::string out;
    EXPECT_NE(Tool(dir, "set --caption x notes.xmp", &out), 0) << out;
    EXPECT_EQ(ReadFile(dir.File("notes.xmp")), notes);
    EXPECT_NE(Tool(dir, "show notes.xmp", &out), 0) << out;
}

} // namespace
