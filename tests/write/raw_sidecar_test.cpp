// SPDX-License-Identifier: MIT
// Camera raw files captioned through their XMP sidecar: show reads the
// sidecar and names it, set writes NAME.xmp (made when missing, edited when
// present) and keeps NAME.EXT.xmp in step, and the raw file keeps every
// byte. exiftool and exiv2 read each sidecar written.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "jpeg_builder.h"
#include "save_support.h"
#include "skips.h"
#include "temp_dir.h"

using namespace fixture;
using nlohmann::json;

namespace {

const std::string kTool = NORVANE_BIN "/norvane-iptc";

int Tool(const TempDir& dir, const std::string& args, std::string* out = nullptr)
{
    int status = 0;
    const std::string o =
        fixture::Run("cd '" + dir.Path() + "' && '" + kTool + "' " + args + " 2>&1", &status);
    if (out)
        *out = o;
    return status;
}

// A TIFF-structured stand-in for a raw file: little-endian header, one IFD
// of width, height and a maker's name, and bytes behind it as image data.
Bytes RawStandIn()
{
    Bytes b("II*\0\x08\0\0\0", 8);
    const auto u16 = [&](unsigned v) { b += static_cast<char>(v & 0xFF), b += static_cast<char>(v >> 8); };
    const auto u32 = [&](unsigned v) { u16(v & 0xFFFF), u16(v >> 16); };
    u16(3);
    u16(256), u16(3), u32(1), u32(4);        // ImageWidth
    u16(257), u16(3), u32(1), u32(2);        // ImageLength
    u16(271), u16(2), u32(4), u32(0x6E6F43); // Make "Con\0"
    u32(0);
    b += Bytes("\x01\x02\x03\x04\x05\x06\x07\x08", 8);
    return b;
}

Bytes SidecarWith(const std::string& caption, const std::string& rating)
{
    return "<?xpacket begin='\xEF\xBB\xBF' id='W5M0MpCehiHzreSzNTczkc9d'?>\n"
           "<x:xmpmeta xmlns:x='adobe:ns:meta/'>\n"
           " <rdf:RDF xmlns:rdf='http://www.w3.org/1999/02/22-rdf-syntax-ns#'>\n"
           "  <rdf:Description rdf:about='' xmlns:dc='http://purl.org/dc/elements/1.1/'\n"
           "    xmlns:xmp='http://ns.adobe.com/xap/1.0/'>\n"
           "   <dc:description><rdf:Alt><rdf:li xml:lang='x-default'>" +
           caption +
           "</rdf:li></rdf:Alt></dc:description>\n"
           "   <xmp:Rating>" +
           rating +
           "</xmp:Rating>\n"
           "  </rdf:Description>\n"
           " </rdf:RDF>\n"
           "</x:xmpmeta>\n"
           "<?xpacket end='w'?>";
}

json ExiftoolXmp(const std::string& path)
{
    return json::parse(fixture::Run("exiftool -j -XMP:all '" + path + "'")).at(0);
}

struct RawCase {
    const char* name;
    const char* raw;        // the raw file's name
    bool main;              // NAME.xmp stands beside it
    bool other;             // NAME.EXT.xmp stands beside it
    const char* readFrom;   // the sidecar show names; "" for none
    const char* oldCaption; // what show reads before the save
    const char* mainRating; // NAME.xmp's rating after the save; "" for none
    friend void PrintTo(const RawCase& c, std::ostream* os) { *os << c.name; }
};

class RawSidecar : public ::testing::TestWithParam<RawCase> {};

TEST_P(RawSidecar, ReadsTheSidecarAndWritesItBesideTheUntouchedRawFile)
{
    if (!NeedTools({"exiftool", "exiv2"}, "they read the sidecars back"))
        return;
    const RawCase& c = GetParam();
    TempDir dir;
    const std::string raw = c.raw;
    const std::string stem = raw.substr(0, raw.rfind('.'));
    const Bytes rawBytes = RawStandIn();
    WriteFile(dir.File(raw), rawBytes);
    if (c.main)
        WriteFile(dir.File(stem + ".xmp"), SidecarWith("Main caption", "3"));
    if (c.other)
        WriteFile(dir.File(raw + ".xmp"), SidecarWith("Other caption", "5"));

    std::string out;
    ASSERT_EQ(Tool(dir, "show --json " + raw, &out), 0) << out;
    const json shown = json::parse(out).at(0);
    EXPECT_EQ(shown.at("file"), raw);
    EXPECT_EQ(shown.at("caption"), c.oldCaption);
    if (*c.readFrom)
        EXPECT_EQ(shown.at("sidecar"), c.readFrom);
    else
        EXPECT_FALSE(shown.contains("sidecar"));

    ASSERT_EQ(Tool(dir, "set --caption 'New caption' --keyword k1 " + raw, &out), 0) << out;
    EXPECT_EQ(ReadFile(dir.File(raw)), rawBytes);

    const std::string main = dir.File(stem + ".xmp");
    const json x = ExiftoolXmp(main);
    EXPECT_EQ(x.at("Description"), "New caption");
    EXPECT_EQ(x.at("Subject"), "k1");
    if (*c.mainRating)
        EXPECT_EQ(x.at("Rating"), std::stoi(c.mainRating));
    else
        EXPECT_FALSE(x.contains("Rating"));
    const std::string exiv2 = fixture::Run("exiv2 -px '" + main + "'");
    EXPECT_NE(exiv2.find("New caption"), std::string::npos) << exiv2;
    EXPECT_NE(fixture::Run("exiftool -validate -warning -a '" + main + "'").find(": OK"), std::string::npos);
    if (c.other) {
        const json o = ExiftoolXmp(dir.File(raw + ".xmp"));
        EXPECT_EQ(o.at("Description"), "New caption");
        EXPECT_EQ(o.at("Subject"), "k1");
        EXPECT_EQ(o.at("Rating"), x.at("Rating")); // every field in step with the main one
    }

    ASSERT_EQ(Tool(dir, "show --json " + raw, &out), 0) << out;
    EXPECT_EQ(json::parse(out).at(0).at("sidecar"), stem + ".xmp");
    EXPECT_EQ(json::parse(out).at(0).at("caption"), "New caption");
}

INSTANTIATE_TEST_SUITE_P(
    States, RawSidecar,
    ::testing::Values(RawCase{"NoSidecarYet", "IMG_1.CR2", false, false, "", "", ""},
                      RawCase{"MainSidecar", "IMG_1.nef", true, false, "IMG_1.xmp", "Main caption", "3"},
                      RawCase{"OnlyTheOther", "IMG_1.ARW", false, true, "IMG_1.ARW.xmp", "Other caption",
                              "5"},
                      RawCase{"Both", "DSC_2.RAF", true, true, "DSC_2.xmp", "Main caption", "3"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(RawSidecarRefusal, AMissingRawFileGetsNoSidecar)
{
    TempDir dir;
    std::string out;
    EXPECT_NE(Tool(dir, "set --caption x IMG_9.CR2", &out), 0) << out;
    EXPECT_NE(Tool(dir, "show IMG_9.CR2", &out), 0) << out;
    EXPECT_TRUE(ListDir(dir.Path()).empty());
}

} // namespace
