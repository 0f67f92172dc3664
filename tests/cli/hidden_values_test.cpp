// SPDX-License-Identifier: MIT
// norvane-iptc set, run as a program, leaves readers every value the photo
// held: no empty dataset stands in for a field the photo lacks, and the
// values exiftool reads elsewhere in the photo are not hidden by the edit.
// Read back by exiftool (also as an MWG reader) and exiv2.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "jpeg_builder.h"
#include "run_tool.h"
#include "save_support.h"
#include "skips.h"
#include "temp_dir.h"

using namespace fixture;
using nlohmann::json;

namespace {

bool NeedPeers(const std::source_location at = std::source_location::current())
{
    return NeedTools({"exiftool", "exiv2"}, "they read the saved photo back", at);
}

// exiftool's tags of the photo, by name, with the arguments given.
json Tags(const std::string& path, const std::string& args)
{
    json j = json::parse(Run("exiftool -j " + args + " " + Quoted(path) + " 2>/dev/null"), nullptr, false);
    if (!j.is_array() || j.empty())
        return json::object();
    j[0].erase("SourceFile");
    return j[0];
}

} // namespace

// An edit of one field writes that field and keeps the rest: a field the
// photo does not hold gets no dataset (the MWG composites stay absent), and
// an empty one it holds stays empty.
TEST(HiddenValues, AnEmptyFieldThePhotoLacksGetsNoDataset)
{
    if (!NeedPeers())
        return;
    const Bytes version = Ds(0, Bytes("\x00\x04", 2));
    const struct {
        const char* name;
        Bytes photo; // empty: plain_jfif.jpg, given -IPTC:City=Oslo by exiftool
        const char* options;
        json iptc; // exiftool -IPTC:All afterwards
    } cases[] = {
        {"exiftool's City, a caption added",
         {},
         "--caption=Hello",
         {{"ApplicationRecordVersion", 4}, {"Caption-Abstract", "Hello"}, {"City", "Oslo"}}},
        {"a created block",
         ReadFile(NORVANE_FIXTURES "/plain_jfif.jpg"),
         "--create --headline=H",
         {{"ApplicationRecordVersion", 4}, {"Headline", "H"}}},
        {"an empty Credit held",
         JfifWithIptc({version, Ds(110, ""), Ds(90, "Oslo")}),
         "--caption=Hello",
         {{"ApplicationRecordVersion", 4}, {"Credit", ""}, {"City", "Oslo"}, {"Caption-Abstract", "Hello"}}},
        {"a field emptied by the edit",
         JfifWithIptc({version, Ds(110, "C"), Ds(90, "Oslo")}),
         "--credits=",
         {{"ApplicationRecordVersion", 4}, {"Credit", ""}, {"City", "Oslo"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const std::string path = dir.File("p.jpg");
        if (c.photo.empty()) {
            WriteFile(path, ReadFile(NORVANE_FIXTURES "/plain_jfif.jpg"));
            ASSERT_EQ(
                fixture::Run("exiftool -q -overwrite_original -IPTC:City=Oslo " + Quoted(path) + " 2>&1"),
                "");
        } else {
            WriteFile(path, c.photo);
        }
        const ToolRun r = RunTool(dir.Path(), std::string("set ") + c.options + " p.jpg");
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(Tags(path, "-n -IPTC:All"), c.iptc);
        const json mwg =
            Tags(path, "-use MWG -Creator -Copyright -Keywords -State -Country -DateTimeOriginal");
        EXPECT_EQ(mwg, json::object());
        const std::string exiv2 = fixture::Run("exiv2 -pi " + Quoted(path) + " 2>&1");
        EXPECT_EQ(exiv2.find("Byline"), std::string::npos) << exiv2;
        EXPECT_EQ(exiv2.find("Copyright"), std::string::npos) << exiv2;
        EXPECT_EQ(fixture::Run("exiftool -validate -warning -a -s3 " + Quoted(path)), "OK\n");
    }
}

// Several IPTC resources are read as exiftool reads them, a field from the
// first that holds it, and saved as one: the edit and every old value are
// what exiftool and exiv2 read, and a value only a later one held can be
// cleared.
TEST(HiddenValues, SeveralIptcResourcesAreReadAndSavedAsOne)
{
    if (!NeedPeers())
        return;
    const Bytes version = Ds(0, Bytes("\x00\x04", 2));
    const struct {
        const char* name;
        Bytes photo;
        const char* credit; // as exiftool reads the photo
    } cases[] = {
        {"an empty one first, each in its own segment",
         Jpeg({Jfif(), Segment(0xED, Photoshop({Resource(0x0404, "")})),
               Segment(0xED,
                       Photoshop({IptcResource({version, Ds(110, "This is a credit"), Ds(90, "Oslo")})}))}),
         "This is a credit"},
        {"two in one segment, both with a credit",
         Jpeg({Jfif(),
               Segment(0xED, Photoshop({IptcResource({version, Ds(110, "First credit")}),
                                        IptcResource({version, Ds(110, "Second"), Ds(90, "Oslo")})}))}),
         "First credit"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const std::string path = dir.File("p.jpg");
        WriteFile(path, c.photo);
        EXPECT_EQ(Tags(path, "-IPTC:Credit -IPTC:City"), json({{"Credit", c.credit}, {"City", "Oslo"}}));
        EXPECT_EQ(RunTool(dir.Path(), "show --field=credits --field=city p.jpg").out,
                  std::string("p.jpg\t") + c.credit + "\tOslo\n");

        ToolRun r = RunTool(dir.Path(), "set --headline=H p.jpg");
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(Tags(path, "-a -G1 -IPTC:All"), json({{"IPTC:ApplicationRecordVersion", 4},
                                                        {"IPTC:Headline", "H"},
                                                        {"IPTC:City", "Oslo"},
                                                        {"IPTC:Credit", c.credit}}));
        const std::string exiv2 = fixture::Run("exiv2 -pi " + Quoted(path) + " 2>&1");
        EXPECT_NE(exiv2.find(c.credit), std::string::npos) << exiv2;
        EXPECT_NE(exiv2.find("Oslo"), std::string::npos) << exiv2;
        EXPECT_EQ(fixture::Run("exiftool -validate -warning -a -s3 " + Quoted(path)), "OK\n");

        r = RunTool(dir.Path(), "set --city= p.jpg");
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(Tags(path, "-IPTC:City").value("City", "none"), "");
        EXPECT_EQ(Tags(path, "-IPTC:Credit").value("Credit", ""), c.credit);
    }
}
