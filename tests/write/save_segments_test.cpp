// SPDX-License-Identifier: MIT
// The save over Photoshop data that stands in several APP13 segments, or
// needs several after the edit: the data is changed as one and laid out
// again, every other segment stays as it was.
#include <gtest/gtest.h>

#include "iptc_data.h"
#include "jpeg_builder.h"
#include "save_support.h"
#include "temp_dir.h"

using namespace fixture;

namespace {

// What one segment holds behind its marker, length and signature.
constexpr std::size_t kSegmentData = 0xFFFF - 2 - 14;

const Bytes kResolution =
    Resource(0x03ED, Bytes("\x00\x48\x00\x00\x00\x01\x00\x01\x00\x48\x00\x00\x00\x01\x00\x01", 16));
const Bytes kVersion = Ds(0, Be16(4));
const Bytes kAdobeCm = Segment(0xED, Bytes("Adobe_CM\0\x01\x02\x03", 12));
const Bytes kApp14 = Segment(0xEE, Bytes("Adobe\x00\x64\x00\x00\x00\x00\x01", 12));

Bytes Thumbnail(std::size_t n)
{
    Bytes data(n, '\0');
    for (std::size_t i = 0; i < n; ++i)
        data[i] = static_cast<char>(i * 7);
    return Resource(0x0409, data);
}

Bytes OldDatasets()
{
    return kVersion +
           Ds(80, "Jens Tr\xFC"
                  "biger") +
           Ds(90, "Oslo") + Ds(25, "fjord");
}

Bytes OldIptc()
{
    return IptcResource({OldDatasets()});
}

CIptcData Record(std::size_t captionBytes = 12)
{
    CIptcData r;
    r.m_strCaption = CString(std::string(captionBytes, 'c'));
    r.m_strCity = "Bergen";
    r.m_saKeywords.Add("norvane");
    return r;
}

// The block the save writes for the record over OldIptc(): 2:00 is carried.
Bytes NewIptc(const CIptcData& r)
{
    return Resource(0x0404, kVersion + RecordDatasets(r, OldDatasets()));
}

// Equal bytes, or where they first differ (the files are too large to print).
::testing::AssertionResult SameBytes(const Bytes& got, const Bytes& want)
{
    if (got == want)
        return ::testing::AssertionSuccess();
    std::size_t at = 0;
    while (at < got.size() && at < want.size() && got[at] == want[at])
        ++at;
    return ::testing::AssertionFailure()
           << got.size() << " bytes where " << want.size() << " were wanted; the first difference at " << at;
}

struct Saved {
    BOOL ok;
    IptcOutcome outcome;
    Bytes after;
};

Saved SaveBytes(const Bytes& before, const CIptcData& record, BOOL create = FALSE)
{
    TempDir dir;
    const std::string path = dir.File("photo.jpg");
    WriteFile(path, before);
    Saved s{};
    CIptcData copy = record;
    s.ok = copy.SaveToFile(CString(path), &s.outcome, create);
    s.after = ReadFile(path);
    return s;
}

} // namespace

TEST(SaveJoined, AResourceSplitAtEveryByteOfItsHeaderAndOfADatasetIsSavedAsOneSegment)
{
    const CIptcData r = Record();
    const Bytes thumbnail = Thumbnail(3000);
    const Bytes data = kResolution + OldIptc() + thumbnail;
    const Bytes expected = Jpeg({Jfif(), Segment(0xED, Photoshop({kResolution, NewIptc(r), thumbnail}))});
    for (std::size_t cut = kResolution.size(); cut <= kResolution.size() + 12 + 7 + 5 + 13; ++cut) {
        const Saved s = SaveBytes(Jpeg({Jfif(), PhotoshopSegments(data, {cut})}), r);
        ASSERT_TRUE(s.ok) << cut << ": " << s.outcome.Message();
        EXPECT_TRUE(SameBytes(s.after, expected)) << cut;
    }
}

TEST(SaveJoined, LaysTheDataOutAgainWhereTheFirstSegmentStood)
{
    const CIptcData r = Record();
    const CIptcData large = Record(10000);
    const Bytes thumbnail = Thumbnail(3000);
    const Bytes big = Thumbnail(60000);
    // After the edit a resource starts just where the second segment fills
    // (an even offset, as every resource of an even layout starts at).
    const Bytes filler =
        Resource(0x0409, Bytes(2 * kSegmentData - kResolution.size() - NewIptc(r).size() - 12, 'f'));
    const Bytes atTheCut = kResolution + NewIptc(r) + filler + kResolution;
    ASSERT_EQ(atTheCut.size(), 2 * kSegmentData + kResolution.size());
    const struct {
        const char* name;
        Bytes before;
        Bytes after;
    } rows[] = {
        {"IptcInTheContinuation",
         Jpeg({Jfif(), PhotoshopSegments(kResolution + thumbnail + OldIptc(), {kResolution.size() + 1000})}),
         Jpeg({Jfif(), Segment(0xED, Photoshop({kResolution, thumbnail, NewIptc(r)}))})},
        // The one Photoshop segment keeps its place behind the other APP13.
        {"AdobeCmFirst", Jpeg({Jfif(), kAdobeCm, Segment(0xED, Photoshop({kResolution, OldIptc()}))}),
         Jpeg({Jfif(), kAdobeCm, Segment(0xED, Photoshop({kResolution, NewIptc(r)}))})},
        {"SeparateSegmentsAnotherBetween",
         Jpeg({Jfif(), Segment(0xED, Photoshop({kResolution})), kApp14,
               Segment(0xED, Photoshop({OldIptc()}))}),
         Jpeg({Jfif(), Segment(0xED, Photoshop({kResolution, NewIptc(r)})), kApp14})},
        // The second IPTC resource goes: what it holds is the one block's.
        {"TheFirstOfTwoIptcResources",
         Jpeg({Jfif(), Segment(0xED, Photoshop({OldIptc()})), Segment(0xED, Photoshop({OldIptc()}))}),
         Jpeg({Jfif(), Segment(0xED, Photoshop({NewIptc(r)}))})},
        // A later segment goes with the fill bytes before its marker.
        {"FillBytesGoWithALaterSegment",
         "\xFF\xD8" + Jfif() + Segment(0xED, Photoshop({kResolution})) + "\xFF\xFF" +
             Segment(0xED, Photoshop({OldIptc()})) + ScanTail(),
         Jpeg({Jfif(), Segment(0xED, Photoshop({kResolution, NewIptc(r)}))})},
        // Grown past one segment, the data goes on in a second one.
        {"BlockNeedsASecondSegment", Jpeg({Jfif(), Segment(0xED, Photoshop({kResolution, OldIptc(), big}))}),
         Jpeg({Jfif(), PhotoshopSegments(kResolution + NewIptc(large) + big, {kSegmentData})})},
        {"BlockNeedsASecondSegmentWhereAResourceStarts",
         Jpeg({Jfif(),
               PhotoshopSegments(kResolution + OldIptc() + filler + kResolution, {100, 60000, 120000})}),
         Jpeg({Jfif(), PhotoshopSegments(atTheCut, {kSegmentData, 2 * kSegmentData - 1})})},
    };
    for (const auto& row : rows) {
        const Saved s =
            SaveBytes(row.before, std::string(row.name) == "BlockNeedsASecondSegment" ? large : r);
        ASSERT_TRUE(s.ok) << row.name << ": " << s.outcome.Message();
        EXPECT_TRUE(SameBytes(s.after, row.after)) << row.name;
        EXPECT_EQ(PhotoshopSegmentCount(s.after), PhotoshopSegmentCount(row.after)) << row.name;
    }
}

TEST(SaveJoined, CreatesAtTheEndOfTheJoinedData)
{
    const CIptcData r = Record();
    const Bytes thumbnail = Thumbnail(3000);
    const Bytes created = Resource(0x0404, kVersion + RecordDatasets(r));
    const Bytes odd = Resource(0x0409, "odd", "", false);
    const struct {
        const char* name;
        Bytes before;
        Bytes after;
    } rows[] = {
        {"BehindAContinuedResource",
         Jpeg({Jfif(), PhotoshopSegments(kResolution + thumbnail, {kResolution.size() + 500})}),
         Jpeg({Jfif(), Segment(0xED, Photoshop({kResolution, thumbnail, created}))})},
        {"BehindAnOddLastResourceInTheSecondSegment",
         Jpeg({Jfif(), PhotoshopSegments(kResolution + odd, {kResolution.size()})}),
         Jpeg({Jfif(), Segment(0xED, Photoshop({kResolution, odd, Bytes(1, '\0'), created}))})},
        {"InTheFirstPhotoshopSegmentBehindAnotherApp13",
         Jpeg({Jfif(), kAdobeCm, Segment(0xED, Photoshop({kResolution}))}),
         Jpeg({Jfif(), kAdobeCm, Segment(0xED, Photoshop({kResolution, created}))})},
    };
    for (const auto& row : rows) {
        const Saved s = SaveBytes(row.before, r, TRUE);
        ASSERT_TRUE(s.ok) << row.name << ": " << s.outcome.Message();
        EXPECT_TRUE(SameBytes(s.after, row.after)) << row.name;
    }

    // A created block too large for one new segment goes on in a second one.
    CIptcData huge;
    huge.m_strCaption = CString(std::string(32767, 'c'));
    huge.m_strHeadline = CString(std::string(32731, 'h')); // T = 65,520
    const Bytes plain = Jpeg({Jfif(), Segment(0xDB, Bytes(65, 'q'))});
    const Saved s = SaveBytes(plain, huge, TRUE);
    ASSERT_TRUE(s.ok) << s.outcome.Message();
    const Bytes data = Resource(0x0404, kVersion + RecordDatasets(huge));
    EXPECT_TRUE(SameBytes(
        s.after, Jpeg({Jfif(), PhotoshopSegments(data, {kSegmentData}), Segment(0xDB, Bytes(65, 'q'))})));
}

TEST(SaveJoined, RefusesToCreateBehindAResourceThatRunsPastTheEnd)
{
    // Appended there, the new resource would be read as the old one's data.
    const Bytes thumbnail = Thumbnail(3000);
    for (const Bytes& before :
         {Jpeg({Jfif(), Segment(0xED, Photoshop({kResolution, thumbnail.substr(0, 500)}))}),
          Jpeg({Jfif(),
                PhotoshopSegments(kResolution + thumbnail.substr(0, 1500), {kResolution.size() + 500})}),
          Jpeg({Jfif(), Segment(0xED, Photoshop({kResolution, thumbnail.substr(0, 9)}))}),
          // Bytes that are no resource, ending in a header the new bytes
          // would complete: the scan would read that one.
          Jpeg({Jfif(), PhotoshopSegments(Bytes("junk8BIM\x04\x04", 10), {6})})}) {
        const Saved s = SaveBytes(before, Record(), TRUE);
        EXPECT_FALSE(s.ok);
        EXPECT_EQ(s.outcome.status, IptcStatus::ResourceOverruns) << s.outcome.Message();
        EXPECT_TRUE(SameBytes(s.after, before));
    }
}

TEST(SaveJoined, OldDatasetsRunningPastTheJoinedDataAreRefused)
{
    // The block's length claims more than the data holds, though the next
    // segment's bytes follow it in the file.
    const Bytes before = Jpeg({Jfif(), PhotoshopSegments(SizedResource(0x0404, 40, Ds(5, "ab")), {6}),
                               Segment(0xDB, Bytes(64, 'q'))});
    const Saved s = SaveBytes(before, Record());
    EXPECT_FALSE(s.ok);
    EXPECT_EQ(s.outcome.status, IptcStatus::BlockOverruns) << s.outcome.Message();
    EXPECT_TRUE(SameBytes(s.after, before));
}
