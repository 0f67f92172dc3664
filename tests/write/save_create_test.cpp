// SPDX-License-Identifier: MIT
// The creating save: a file without an IPTC block is given one, in the
// place other readers look, and every other byte stays where it was.
#include <gtest/gtest.h>

#include "app1_splice.h"
#include "iptc_data.h"
#include "jpeg_builder.h"
#include "md5.h"
#include "save_support.h"
#include "temp_dir.h"

using namespace fixture;

namespace {

// The explicit length 2 matters: the literal begins with a NUL, so without it the string would
// come out empty.
const Bytes kVersion = Ds(0, Bytes("\x00\x04", 2));

CIptcData Record()
{
    CIptcData r;
    // Plain ASCII, so the segments expected in Cases() have no character set dataset in front. The
    // creating test looks for this same text in the XMP packet and in the reloaded record.
    r.m_strCaption = "A fresh photo";
    r.m_saKeywords.Add("new");
    return r;
}

// The front bytes land ahead of the version dataset, inside the same 0x0404 resource.
Bytes NewSegment(const CIptcData& r, const Bytes& front = "")
{
    return Segment(0xED, Photoshop({Resource(0x0404, front + kVersion + RecordDatasets(r))}));
}

// The new segment with the digest of its datasets behind the block.
Bytes WithDigest(const CIptcData& r)
{
    const Bytes datasets = kVersion + RecordDatasets(r);
    const meta::Md5Digest md5 =
        meta::Md5(reinterpret_cast<const std::uint8_t*>(datasets.data()), datasets.size());
    return Segment(
        0xED, Photoshop({Resource(0x0404, datasets),
                         Resource(0x0425, Bytes(reinterpret_cast<const char*>(md5.data()), md5.size()))}));
}

// The real JFIF file with segments put in behind its APP0.
Bytes JfifWith(const Bytes& segments)
{
    // The cut at 20 is the 2 bytes of SOI, the 2 of the APP0 marker and an APP0 of 16 bytes, its
    // length field included. A fixture with a longer APP0 would be split in the middle of that
    // segment.
    const Bytes jfif = ReadFile(NORVANE_FIXTURES "/plain_jfif.jpg");
    return jfif.substr(0, 20) + segments + jfif.substr(20);
}

const Bytes kApp14 = Segment(0xEE, Bytes("Adobe\x00\x64\x00\x00\x00\x00\x01", 12));
// Shares the 0xED marker with a Photoshop segment but not its signature, so the marker alone must
// not decide where the block goes.
const Bytes kOtherApp13 = Segment(0xED, Bytes("Adobe_CM\0\x01\x02\x03", 12));

struct CreateCase {
    const char* name;
    Bytes before;
    Bytes expected;
    // Found by gtest through the argument type; a failure then shows the case name, not a dump of
    // two whole photos.
    friend void PrintTo(const CreateCase& c, std::ostream* os) { *os << c.name; }
};

std::vector<CreateCase> Cases()
{
    const CIptcData r = Record();
    CIptcData withTitle = Record();
    withTitle.m_strObjectName = "Morning";
    const Bytes jfif = ReadFile(NORVANE_FIXTURES "/plain_jfif.jpg");
    const Bytes camera = ReadFile(NORVANE_FIXTURES "/camera_exif.jpg");
    // camera_exif.jpg: APP1 Exif (716), APP1 XMP (2890), APP2 ICC (2592),
    // then the tables.
    const std::size_t cameraTables = 2 + (2 + 716) + (2 + 2890) + (2 + 2592);
    const Bytes res = Resource(0x03ED, "resolution"); // even
    const Bytes oddRes = Resource(0x0409, "odd", "", false);
    return {
        {"Jfif", jfif, JfifWith(NewSegment(r))},
        // The block takes XMP's title too; XMP and IIM agree, so the
        // digest is made current.
        {"ExifFirstWithThumbnailXmpAndIcc", camera,
         camera.substr(0, cameraTables) + WithDigest(withTitle) + camera.substr(cameraTables)},
        {"App14", JfifWith(kApp14), JfifWith(NewSegment(r) + kApp14)},
        {"PhotoshopWithoutIptc", JfifWith(Segment(0xED, Photoshop({res}))),
         JfifWith(Segment(0xED, Photoshop({res, Resource(0x0404, kVersion + RecordDatasets(r))})))},
        {"PhotoshopWithOddUnpaddedLastResource", JfifWith(Segment(0xED, Photoshop({oddRes}))),
         JfifWith(Segment(
             0xED, Photoshop({oddRes + Bytes(1, '\0'), Resource(0x0404, kVersion + RecordDatasets(r))})))},
        {"FirstApp13IsNotPhotoshop", JfifWith(kOtherApp13), JfifWith(NewSegment(r) + kOtherApp13)},
    };
}

class CreateBlock : public ::testing::TestWithParam<CreateCase> {};

TEST_P(CreateBlock, PutsItWhereReadersLookAndASecondSaveReplacesIt)
{
    TempDir dir;
    const std::string path = dir.File("photo.jpg");
    WriteFile(path, GetParam().before);

    CIptcData plain = Record();
    IptcOutcome outcome;
    EXPECT_FALSE(plain.SaveToFile(CString(path), &outcome));
    EXPECT_EQ(outcome.status, IptcStatus::NoBlockToReplace);
    EXPECT_EQ(outcome.Message(), "no IPTC block to replace");
    ASSERT_EQ(ReadFile(path), GetParam().before);

    // As callers do: the record as the file's readers see it (XMP's title
    // of the camera photo), then the fields set.
    CIptcData record;
    record.LoadFromFile(CString(path));
    record.m_strCaption = Record().m_strCaption;
    record.m_saKeywords.Add("new");
    ASSERT_TRUE(record.SaveToFile(CString(path), &outcome, TRUE)) << outcome.Message();
    const Bytes created = ReadFile(path);
    // An XMP packet takes the fields set (the oracle tests read it); every
    // other byte is as expected.
    EXPECT_EQ(SpliceApp1(created, kXmpSignature, ""), SpliceApp1(GetParam().expected, kXmpSignature, ""));
    if (!App1Payload(GetParam().before, kXmpSignature).empty()) {
        EXPECT_NE(App1Payload(created, kXmpSignature).find("A fresh photo"), std::string::npos);
    }

    CIptcData loaded;
    ASSERT_TRUE(loaded.LoadFromFile(CString(path), &outcome)) << outcome.Message();
    EXPECT_EQ(loaded.m_strCaption, "A fresh photo");

    // A plain save now finds the created block and replaces it, no growth.
    ASSERT_TRUE(record.SaveToFile(CString(path), &outcome)) << outcome.Message();
    EXPECT_EQ(ReadFile(path), created);
    EXPECT_EQ(ListDir(dir.Path()), std::vector<std::string>{"photo.jpg"});
}

INSTANTIATE_TEST_SUITE_P(Layouts, CreateBlock, ::testing::ValuesIn(Cases()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(CreateBlock, DeclaresUtf8InFrontOfTheRecordVersion)
{
    CIptcData r;
    // The dash (E2 80 93) and the å (C3 A5) are outside ASCII, which calls for the 1:90 dataset
    // with ESC % G, the escape sequence that announces UTF-8.
    r.m_strCaption = "Fjord ved skumring \xE2\x80\x93 bl\xC3\xA5";
    TempDir dir;
    const std::string path = dir.File("photo.jpg");
    WriteFile(path, ReadFile(NORVANE_FIXTURES "/plain_jfif.jpg"));
    ASSERT_TRUE(r.SaveToFile(CString(path), nullptr, TRUE));
    EXPECT_EQ(ReadFile(path), JfifWith(NewSegment(r, Dataset(1, 90, "\x1B%G"))));
}

TEST(CreateBlock, AFileWithABlockIsSavedAsByThePlainSave)
{
    const Bytes before = ReadFile(NORVANE_FIXTURES "/exif_iptc.jpg");
    TempDir dir;
    const std::string a = dir.File("a.jpg");
    const std::string b = dir.File("b.jpg");
    WriteFile(a, before);
    WriteFile(b, before);
    CIptcData r = Record();
    ASSERT_TRUE(r.SaveToFile(CString(a)));
    // Same starting bytes and same record as for the first copy, so only the create flag could
    // make the results differ.
    ASSERT_TRUE(r.SaveToFile(CString(b), nullptr, TRUE));
    EXPECT_EQ(ReadFile(a), ReadFile(b));
}

TEST(CreateBlock, RefusesWhatIsNoJpeg)
{
    struct Case {
        const char* name;
        Bytes before;
        IptcStatus status;
    };
    // The second file ends after one of the two length bytes of its APP1, so the walk over the
    // segments breaks before a place for the block is found.
    const Case cases[] = {
        {"NotAJpeg", "GIF89a" + Bytes(40, '\0'), IptcStatus::NotJpeg},
        {"BrokenBeforeTheInsertionPoint", "\xFF\xD8" + Jfif() + "\xFF\xE1\x00", IptcStatus::MalformedSegment},
    };
    for (const auto& c : cases) {
        CIptcData r;
        TempDir dir;
        const std::string path = dir.File("photo.jpg");
        WriteFile(path, c.before);
        IptcOutcome outcome;
        EXPECT_FALSE(r.SaveToFile(CString(path), &outcome, TRUE)) << c.name;
        EXPECT_EQ(outcome.status, c.status) << c.name << ": " << outcome.Message();
        EXPECT_EQ(ReadFile(path), c.before) << c.name;
    }
}

} // namespace
