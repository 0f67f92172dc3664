// SPDX-License-Identifier: MIT
// Photos made by exiftool, their XMP packet and Exif data edited here and
// spliced back: exiftool and exiv2 read the edits, every other tag as
// before, the same pixels, and exiftool -validate finds nothing new.
#include <gtest/gtest.h>

#include <set>
#include <sstream>

#include "app1_splice.h"
#include "exif_ifd0.h"
#include "jpeg_builder.h"
#include "meta_support.h"
#include "save_support.h"
#include "skips.h"
#include "temp_dir.h"
#include "xmp_packet.h"

using namespace fixture;
using meta::ExifIfd0;
using meta::ExifTextTag;
using meta::MetaStatus;
using meta::XmpPacket;
using nlohmann::json;

namespace {

// Has exiftool make a photo with known XMP and Exif, edits one of the two with the project's own
// classes, splices the result into the file's bytes and lets outside programs judge it. The tests
// that compare whole tag sets record tags and warnings before the edit, then leave the edited tags
// out of both sides, so a change anywhere else fails. This check comes first in each test, which
// returns when it gives false. The default argument takes the caller's position, so what is
// reported points at the test and not here.
bool NeedOracles(const std::source_location at = std::source_location::current())
{
    return NeedTools({"exiftool", "exiv2", "djpeg"},
                     "they read the saved photo back, and djpeg decodes its picture", at);
}

// Only standard output is returned, as text to search or to compare between two photos; messages
// on the error stream are dropped. The path stands in single quotes and so must not contain one.
std::string Exiv2(const std::string& args, const std::string& path)
{
    return Run("exiv2 -q " + args + " '" + path + "' 2>/dev/null");
}

// The picture is decoded to plain PNM, which carries none of the photo's metadata, so equal
// strings mean equal decoded pixels even where the files differ.
std::string Pixels(const std::string& path)
{
    return Run("djpeg -pnm '" + path + "' 2>/dev/null");
}

// A camera file given XMP (with two languages of caption, keywords, a
// creator, a rating) and the three Exif text tags, by exiftool.
std::string MakePhoto(const TempDir& dir, const std::string& extra = "")
{
    // The fixture is copied first because exiftool then overwrites the file it is given.
    const std::string path = dir.File("photo.jpg");
    WriteFile(path, ReadFile(std::string(NORVANE_FIXTURES) + "/camera_exif.jpg"));
    int status = 0;
    Run("exiftool -q -overwrite_original '-XMP-dc:Description=Old caption' "
        "'-XMP-dc:Description-de=Alte Beschriftung' -XMP-dc:Subject=one -XMP-dc:Subject=two "
        "-XMP-dc:Creator=Ann -XMP-xmp:Rating=4 -XMP-photoshop:City=Paris "
        "'-EXIF:ImageDescription=Old caption' -EXIF:Artist=Ann '-EXIF:Copyright=(c) Ann' " +
            extra + " '" + path + "'",
        &status);
    EXPECT_EQ(status, 0);
    return path;
}

// Takes the tags by value, so the caller's set stays whole. Erasing a key that is absent does
// nothing, so one list serves both sides even when a tag exists on only one of them.
json Without(json j, std::initializer_list<const char*> keys)
{
    for (const char* k : keys)
        j.erase(k);
    return j;
}

TEST(MetaOracleTest, XmpEditsReadBackByExifToolAndExiv2)
{
    if (!NeedOracles())
        return;
    TempDir dir;
    const std::string path = MakePhoto(dir);
    const std::string original = ReadFile(path);
    const json before = ExifToolTags(path);
    const std::string warningsBefore = ExifToolWarnings(path);

    XmpPacket packet;
    ASSERT_EQ(packet.Parse(App1Payload(original, kXmpSignature)), MetaStatus::Ok);
    // Only the default language is replaced; the German caption made by MakePhoto must come
    // through, as checked below.
    ASSERT_EQ(packet.SetText(kDescription, "New caption"), MetaStatus::Ok);
    // The new items take the place of one and two and are not added to them.
    ASSERT_EQ(packet.SetItems(kSubject, {"three", "four"}), MetaStatus::Ok);
    ASSERT_EQ(packet.Remove(kCity), MetaStatus::Ok);
    std::string out;
    ASSERT_EQ(packet.Serialize(out), MetaStatus::Ok);
    const std::string edited = dir.File("edited.jpg");
    // The edit goes to a second file, so the first remains for the comparisons of Exif and pixels
    // at the end.
    WriteFile(edited, SpliceApp1(original, kXmpSignature, out));

    const json after = ExifToolTags(edited);
    EXPECT_EQ(after.value("XMP-dc:Description", ""), "New caption");
    EXPECT_EQ(after.value("XMP-dc:Description-de", ""), "Alte Beschriftung");
    EXPECT_EQ(after.at("XMP-dc:Subject"), json({"three", "four"}));
    EXPECT_FALSE(after.contains("XMP-photoshop:City"));
    // The toolkit tag is left out as well, because it names the software that wrote the packet and
    // not anything about the photo.
    const auto unchanged = {"XMP-dc:Description", "XMP-dc:Subject", "XMP-photoshop:City", "XMP-x:XMPToolkit"};
    EXPECT_EQ(Without(after, unchanged), Without(before, unchanged));
    EXPECT_EQ(ExifToolWarnings(edited), warningsBefore);

    const std::string xmp = Exiv2("-px", edited);
    EXPECT_NE(xmp.find("lang=\"x-default\" New caption, lang=\"de\" Alte Beschriftung"), std::string::npos)
        << xmp;
    // The 2 is the number of items exiv2 counts in the bag.
    EXPECT_NE(xmp.find("XmpBag      2  three, four"), std::string::npos) << xmp;
    EXPECT_NE(xmp.find("Xmp.xmp.Rating"), std::string::npos) << xmp;
    // An XMP edit must leave the Exif data as it was.
    EXPECT_EQ(Exiv2("-pe", edited), Exiv2("-pe", path));
    EXPECT_EQ(Pixels(edited), Pixels(path));
}

TEST(MetaOracleTest, ExifEditsReadBackAndTheThumbnailStays)
{
    if (!NeedOracles())
        return;
    TempDir dir;
    const std::string path = MakePhoto(dir);
    const std::string original = ReadFile(path);
    const json before = ExifToolTags(path);
    const std::string warningsBefore = ExifToolWarnings(path);
    const std::string thumbBefore = fixture::Run("exiftool -b -ThumbnailImage '" + path + "'");
    // Without a thumbnail the later comparison would match two empty strings and prove nothing.
    ASSERT_FALSE(thumbBefore.empty());

    ExifIfd0 exif;
    // Walk wants the payload with its signature in front, while App1Payload gives it without, so
    // it is put back here.
    ASSERT_EQ(exif.Walk(std::string(kExifSignature) + App1Payload(original, kExifSignature)), MetaStatus::Ok);
    EXPECT_EQ(exif.Read(ExifTextTag::ImageDescription).value, "Old caption");
    // The new text has 38 characters against 11 in the old one, so it cannot fit in the old
    // value's place. This is the edit most likely to disturb offsets, which the thumbnail check
    // would show.
    ASSERT_EQ(exif.Update(ExifTextTag::ImageDescription, "A new caption, longer than the old one"),
              MetaStatus::Ok);
    ASSERT_EQ(exif.Update(ExifTextTag::Artist, "Bo"), MetaStatus::Ok);
    // The ë takes more than one byte in UTF-8, so this covers text outside ASCII.
    ASSERT_EQ(exif.Update(ExifTextTag::Copyright, "(c) Zoë"), MetaStatus::Ok);
    const std::string edited = dir.File("edited.jpg");
    // SpliceApp1 takes the signature as its own argument, so it is cut from the payload to keep it
    // from being written twice.
    WriteFile(edited, SpliceApp1(original, kExifSignature, exif.Payload().substr(kExifSignature.size())));

    const json after = ExifToolTags(edited);
    EXPECT_EQ(after.value("IFD0:ImageDescription", ""), "A new caption, longer than the old one");
    EXPECT_EQ(after.value("IFD0:Artist", ""), "Bo");
    EXPECT_EQ(after.value("IFD0:Copyright", ""), "(c) Zoë");
    const auto changed = {"IFD0:ImageDescription", "IFD0:Artist", "IFD0:Copyright"};
    EXPECT_EQ(Without(after, changed), Without(before, changed));
    EXPECT_EQ(fixture::Run("exiftool -b -ThumbnailImage '" + edited + "'"), thumbBefore);
    EXPECT_EQ(ExifToolWarnings(edited), warningsBefore);

    const std::string tags = Exiv2("-pa -g Exif.Image", edited);
    EXPECT_NE(tags.find("A new caption, longer than the old one"), std::string::npos) << tags;
    // Bo counts as 3 because an Exif text value includes its closing zero byte.
    EXPECT_NE(tags.find("Ascii       3  Bo\n"), std::string::npos) << tags;
    EXPECT_EQ(Exiv2("-px", edited), Exiv2("-px", path));
    EXPECT_EQ(Pixels(edited), Pixels(path));
}

// What a reader that follows the Metadata Working Group's rules shows:
// the Exif value first, so the Exif edit is what it sees.
TEST(MetaOracleTest, AnMwgReaderSeesTheExifEdit)
{
    if (!NeedOracles())
        return;
    TempDir dir;
    const std::string path = MakePhoto(dir);
    // exiftool's JSON is an array with one object per file, so the single photo is element 0.
    const auto mwg = [](const std::string& p) {
        return json::parse(
                   fixture::Run("exiftool -j -use MWG -MWG:Description -MWG:Creator -MWG:Copyright '" + p +
                                "'"))
            .at(0);
    };
    EXPECT_EQ(mwg(path).value("Description", ""), "Old caption");
    const std::string original = ReadFile(path);
    ExifIfd0 exif;
    ASSERT_EQ(exif.Walk(std::string(kExifSignature) + App1Payload(original, kExifSignature)), MetaStatus::Ok);
    // The XMP description still says Old caption after this, so reading New caption below proves
    // that the Exif value was preferred.
    ASSERT_EQ(exif.Update(ExifTextTag::ImageDescription, "New caption"), MetaStatus::Ok);
    WriteFile(path, SpliceApp1(original, kExifSignature, exif.Payload().substr(kExifSignature.size())));
    EXPECT_EQ(mwg(path).value("Description", ""), "New caption");
    // A field not edited must read as before.
    EXPECT_EQ(mwg(path).value("Creator", ""), "Ann");
}

} // namespace
