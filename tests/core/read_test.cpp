// SPDX-License-Identifier: MIT
// Reading: the segment walk, the resource scan, the dataset codec and the
// load, as tables of the format.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "block_walk.h"
#include "fault_hooks.h"
#include "format_case.h"
#include "iptc_data.h"
#include "jpeg_builder.h"
#include "jpeg_format.h"
#include "load_reads.h"
#include "photoshop_data.h"
#include "temp_dir.h"

using namespace fixture;

namespace {

// The first APP13 by the segment walk from `from`: the position and
// length of its payload, or null and the reason the walk ended (NoIptcData
// at SOS).
const BYTE* FindApp13(const ImageView& v, std::size_t from, INT32& len, IptcStatus& why)
{
    // Set before the walk starts, so a search that fails leaves 0 whatever the caller passed in;
    // the failure table starts from 99 to see this.
    len = 0;
    SegmentWalk walk(ByteCursor(v, from));
    for (;;) {
        BYTE code = 0;
        std::size_t start = 0;
        ByteCursor payload(v);
        Step s = walk.NextMarker(code, start);
        // SOS becomes a stop before Payload is asked for. Without this the walk would step over
        // the scan header and go on into compressed data, where a late APP13 could be taken for a
        // real one.
        if (s.Ok() && code == kMarkerSosCode)
            s = IptcStatus::NoIptcData;
        if (s.Ok())
            s = walk.Payload(payload);
        // One exit for three endings: no marker where one must stand, SOS, and a segment whose
        // length does not fit. The reason travels in the step, so the caller can tell them apart
        // although the pointer is null in each case.
        if (s.Failed()) {
            why = s.Stop();
            return nullptr;
        }
        if (code == kMarkerApp13Code) {
            why = IptcStatus::Loaded;
            len = static_cast<INT32>(payload.Remaining());
            // The cursor counts its offset from the start of the view, not from `from`, so adding
            // it to v.data gives the place in the whole image.
            return v.data + payload.Offset();
        }
    }
}

const BYTE* Find(const Bytes& image, std::size_t from, INT32& len, IptcStatus& why)
{
    return FindApp13(View(image), from, len, why);
}

} // namespace

TEST(FindSegment, StepsOverSegmentsToTheFirstApp13)
{
    const Bytes app13 = Segment(0xED, "abc");
    // The empty 0xC4 segment is the smallest one there is: a marker and a length of 2 that counts
    // just itself. The second APP13 is there to show that the walk stops at the first.
    const Bytes image =
        Jpeg({Jfif(), Segment(0xDB, "qq"), Segment(0xC4, ""), app13, Segment(0xED, "second")});
    INT32 len = -1;
    IptcStatus why{};
    const BYTE* p = Find(image, 2, len, why);
    ASSERT_NE(p, nullptr);
    // SOI takes 2 bytes, JFIF 18, the "qq" segment 4 + 2, the empty segment 4, and the APP13's own
    // marker and length 4, so the payload starts at 34.
    EXPECT_EQ(p - reinterpret_cast<const BYTE*>(image.data()), 2 + 18 + 6 + 4 + 4);
    EXPECT_EQ(len, 3);
    EXPECT_EQ(why, IptcStatus::Loaded);
}

TEST(FindSegment, App13RightAfterJfifSitsAtOffset24)
{
    const Bytes image = Jpeg({Jfif(), Segment(0xED, "xy")});
    INT32 len = 0;
    IptcStatus why{};
    // 2 for SOI, 18 for JFIF and 4 for the APP13's marker and length.
    EXPECT_EQ(Find(image, 2, len, why) - reinterpret_cast<const BYTE*>(image.data()), 24);
    EXPECT_EQ(len, 2);
}

TEST(FindSegment, SkipsFillBytesBeforeAMarker)
{
    // Put together by hand, because the fill bytes stand between two segments. With the marker's
    // own 0xFF there are three in a row before 0xED, and the walk has to take the last one as the
    // marker's start.
    const Bytes image = "\xFF\xD8" + Jfif() + "\xFF\xFF" + Segment(0xED, "z") + ScanTail();
    INT32 len = 0;
    IptcStatus why{};
    ASSERT_NE(Find(image, 2, len, why), nullptr);
    EXPECT_EQ(len, 1);
}

// One image in which the search must fail, with the reason expected. PrintTo makes gtest show the
// row's name in place of the raw image bytes.
struct WalkCase {
    const char* name;
    Bytes image;
    IptcStatus why;
    friend void PrintTo(const WalkCase& c, std::ostream* os) { *os << c.name; }
};

class FindSegmentFails : public ::testing::TestWithParam<WalkCase> {};

TEST_P(FindSegmentFails, GivesNoPositionAndTheReason)
{
    // A value that no row could produce, so the check for 0 below proves that the search wrote it.
    INT32 len = 99;
    IptcStatus why{};
    EXPECT_EQ(Find(GetParam().image, 2, len, why), nullptr);
    EXPECT_EQ(len, 0);
    EXPECT_EQ(why, GetParam().why);
}

// A segment's length counts its own two bytes, so 0 and 1 are impossible and 2 is the least.
// Literals with zero bytes carry an explicit size, or they would end at the first zero.
// App13CutShort keeps 8 of 14 bytes: the 4-byte head and 4 of the 10 data bytes. These views are
// complete, so a missing end is malformed and not a call for more.
INSTANTIATE_TEST_SUITE_P(
    Table, FindSegmentFails,
    ::testing::Values(
        WalkCase{"SosBeforeApp13", "\xFF\xD8" + Jfif() + ScanTail() + Segment(0xED, "late"),
                 IptcStatus::NoIptcData},
        WalkCase{"NoMarkerByte", "\xFF\xD8" + Jfif() + "\x12\x34", IptcStatus::MalformedSegment},
        WalkCase{"LengthZero", "\xFF\xD8" + Jfif() + Bytes("\xFF\xE1\x00\x00", 4) + ScanTail(),
                 IptcStatus::MalformedSegment},
        WalkCase{"LengthOne", "\xFF\xD8" + Jfif() + Bytes("\xFF\xE1\x00\x01", 4) + ScanTail(),
                 IptcStatus::MalformedSegment},
        WalkCase{"LengthFFFFPastTheEnd", "\xFF\xD8" + Jfif() + "\xFF\xE1\xFF\xFF" + "short",
                 IptcStatus::MalformedSegment},
        WalkCase{"App13CutShort", "\xFF\xD8" + Jfif() + Segment(0xED, "0123456789").substr(0, 8),
                 IptcStatus::MalformedSegment},
        WalkCase{"EndsWithoutSos", "\xFF\xD8" + Jfif(), IptcStatus::MalformedSegment},
        WalkCase{"EndsInsideFill", "\xFF\xD8" + Jfif() + "\xFF\xFF\xFF", IptcStatus::MalformedSegment}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(FindSegment, PartialImageAsksForMore)
{
    const Bytes image = Jpeg({Jfif(), Segment(0xE1, Bytes(100, 'x')), Segment(0xED, "abc")});
    // The APP1 segment runs from 20 to 124, so 60 bytes end inside its payload. The false says
    // that the file goes on behind the view, which turns what would be MalformedSegment into
    // NeedMore.
    const ImageView partial{reinterpret_cast<const BYTE*>(image.data()), 60, false};
    INT32 len = 0;
    IptcStatus why{};
    EXPECT_EQ(FindApp13(partial, 2, len, why), nullptr);
    EXPECT_EQ(why, IptcStatus::NeedMore);
}

namespace {

// The scan's start positions are those of the payload; the bytes it
// compares may run on into the image behind it.
std::ptrdiff_t ResourceOffset(const Bytes& payload)
{
    // The zero bytes give the comparison something to run on into, and as they hold no "8BIM" they
    // cannot add a match of their own.
    const Bytes image = payload + Bytes(16, '\0');
    ByteCursor block(View(image));
    // Sub limits the start positions to the payload, while the view still covers the padding. The
    // block's offset is counted from the start of the image, which here is the start of the
    // payload; -1 cannot be mistaken for one.
    if (FindResource(ByteCursor(View(image)).Sub(payload.size()), kResourceIptc, block).Failed())
        return -1;
    return static_cast<std::ptrdiff_t>(block.Offset());
}

// One dataset at the start of the bytes: its data's length (0 for none),
// and its number and value for a record-2 one.
UINT ReadDataset(const ImageView& v, BYTE& number, CString& value, DatasetKind* pKind = nullptr)
{
    ::Dataset d;
    // The walk's limit is the size of the whole view, so a dataset is cut off by the end of the
    // bytes and not by an earlier block end.
    const DatasetKind kind = DatasetWalk(ByteCursor(v), v.size).Next(d);
    if (pKind)
        *pKind = kind;
    // For the other kinds number and value stay as the caller set them, which lets the table below
    // see that nothing was written.
    if (kind == DatasetKind::Record2) {
        number = d.number;
        value = CString(d.data);
    }
    // A result of 0 is ambiguous: an empty dataset, no dataset and a truncated one all give it. A
    // caller that must tell them apart has to ask for the kind.
    return kind == DatasetKind::Record2 || kind == DatasetKind::OtherRecord ? static_cast<UINT>(d.data.size())
                                                                            : 0;
}

} // namespace

TEST(FindResource, BlockOffsetFollowsTheNameLength)
{
    // a = 0, 1, 2, 3 give the block at 10, 10, 12, 12 from "8BIM".
    const struct {
        // From "8BIM" come 4 bytes of tag, 2 of id, the name with its length byte padded to an
        // even count, and 2 for the high half of the size; the block starts at the low half. An
        // empty name takes 2 bytes, giving 10; "ab" takes 1 + 2 and a pad byte, giving 12.
        Bytes name;
        std::ptrdiff_t offset;
    } rows[] = {{"", 10}, {"a", 10}, {"ab", 12}, {"abc", 12}};
    for (const auto& row : rows)
        EXPECT_EQ(ResourceOffset(Resource(0x0404, "data", row.name)), row.offset) << row.name;
}

TEST(FindResource, PassesOtherIdsAndTakesTheFirstMatchAnywhere)
{
    // This resource is 12 header bytes and 16 data bytes long, so the match behind it is expected
    // at 28 + 10 = 38.
    const Bytes other = Resource(0x03ED, Bytes(16, 'r'));
    EXPECT_EQ(ResourceOffset(other + Resource(0x0404, "x")), static_cast<std::ptrdiff_t>(other.size()) + 10);
    // "8BIM" 04 04 inside another resource's data is taken as the match.
    const Bytes inside = Resource(0x03ED, Bytes("ab8BIM\x04\x04\x00\x00", 10));
    // The data starts at 12 and the inner "8BIM" two bytes later, so its block is at 24. Had the
    // scan stepped over whole resources, the real one would have answered with 22 + 10 = 32.
    EXPECT_EQ(ResourceOffset(inside + Resource(0x0404, "x")), 12 + 2 + 10);
    EXPECT_EQ(ResourceOffset(Resource(0x03ED, "only")), -1);
    EXPECT_EQ(ResourceOffset(""), -1);
}

TEST(FindResource, NameLength255StaysInsideTheImage)
{
    const Bytes payload = Bytes("8BIM\x04\x04\xFF", 7) + "abc"; // the name runs past the end
    ByteCursor block(View(payload));
    // The name would put the block at 6 + 256 + 2 = 264, in a payload of 10 bytes. The scan still
    // reports a match, but the position is held at the end, so whoever reads the block next finds
    // no bytes and does not read outside the image.
    ASSERT_TRUE(FindResource(ByteCursor(View(payload)), kResourceIptc, block).Ok());
    EXPECT_EQ(block.Offset(), payload.size()); // a block with nothing in it
}

TEST(ReadDataset, DecodesTheFormat)
{
    const struct {
        const char* name;
        // A dataset is the tag 0x1C, record, number, a two-byte length with the high byte first,
        // then the data. The literals are split after the length because a hex escape takes in
        // each hex digit that follows: "\x03" written together with "ABC" would be one escape.
        Bytes bytes;
        DatasetKind kind;
        UINT n;
        BYTE number;
        Bytes value;
    } rows[] = {
        {"ByLine",
         Bytes("\x1C\x02\x50\x00\x03"
               "ABC"
               "\x1C",
               9),
         DatasetKind::Record2, 3, 80, "ABC"},
        {"ZeroInside",
         Bytes("\x1C\x02\x78\x00\x03"
               "a\0b",
               8),
         DatasetKind::Record2, 3, 120, Bytes("a\0b", 3)},
        {"Empty", Bytes("\x1C\x02\x74\x00\x00", 5), DatasetKind::Record2, 0, 116, ""},
        {"Record1",
         Bytes("\x1C\x01\x5A\x00\x01"
               "A",
               6),
         DatasetKind::OtherRecord, 1, 0, "keep"},
        {"NoTag", Bytes("\x00\x02\x50\x00\x00", 5), DatasetKind::None, 0, 0, "keep"},
        {"HeaderCut", Bytes("\x1C\x02\x50\x00", 4), DatasetKind::Truncated, 0, 0, "keep"},
        {"DataCut",
         Bytes("\x1C\x02\x50\x00\x05"
               "ab",
               7),
         DatasetKind::Truncated, 0, 0, "keep"},
    };
    for (const auto& row : rows) {
        BYTE number = 0;
        // Rows whose dataset is not of record 2 expect this text back unchanged, and number still
        // at 0.
        CString value("keep");
        DatasetKind kind{};
        const ImageView v = View(row.bytes);
        EXPECT_EQ(ReadDataset(v, number, value, &kind), row.n) << row.name;
        EXPECT_EQ(kind, row.kind) << row.name;
        EXPECT_EQ(number, row.number) << row.name;
        // Str() is compared with a sized string, so in the ZeroInside row a value cut at its zero
        // byte would be noticed.
        EXPECT_EQ(value.Str(), row.value) << row.name;
    }
}

TEST(ReadDataset, ALengthOf0x8000IsAnOrdinaryLength)
{
    // The length bytes 80 00 are read as 32768. The high bit is neither a sign nor the mark of an
    // extended length, so all the data behind the header belongs to this one dataset.
    const Bytes bytes = Bytes("\x1C\x02\x78\x80\x00", 5) + Bytes(32768, 'c');
    BYTE number = 0;
    CString value;
    const ImageView v = View(bytes);
    EXPECT_EQ(ReadDataset(v, number, value), 32768u);
    EXPECT_EQ(number, 120);
    EXPECT_EQ(value.GetLength(), 32768);
}

namespace {

CIptcData LoadBytes(const Bytes& image, BOOL& ok, IptcStatus& status)
{
    // A new record for each call, so what a test finds in it came from this image alone.
    CIptcData r;
    IptcOutcome o;
    ok = r.LoadFromImage(View(image), &o);
    status = o.status;
    return r;
}

} // namespace

TEST(Load, StoresEveryKnownDatasetInItsMember)
{
    // The order is mixed on purpose of the check: numbers 0, 26 and 200 have no member expected
    // for them and must not disturb their neighbours, and the keywords and supplemental categories
    // are interleaved, so each list has to collect its values across the others.
    const Bytes image = JfifWithIptc({
        Ds(0, Bytes("\x00\x04", 2)),
        Ds(80, "Ann"),
        Ds(85, "Staff"),
        Ds(110, "Credit"),
        Ds(115, "Src"),
        Ds(122, "Writer"),
        Ds(120, "A caption"),
        Ds(105, "Head"),
        Ds(40, "Instr"),
        Ds(5, "Obj"),
        Ds(55, "20261222"),
        Ds(90, "Oslo"),
        Ds(95, "Viken"),
        Ds(101, "Norway"),
        Ds(103, "TR1"),
        Ds(15, "SPO"),
        Ds(116, "(c) Ann"),
        Ds(20, "s1"),
        Ds(25, "k1"),
        Ds(26, "unknown"),
        Ds(200, "x"),
        Ds(25, "k2"),
        Ds(20, "s2"),
        Ds(25, "k3"),
    });
    BOOL ok = FALSE;
    IptcStatus status{};
    const CIptcData r = LoadBytes(image, ok, status);
    EXPECT_TRUE(ok);
    EXPECT_EQ(status, IptcStatus::Loaded);
    const std::pair<const CString&, const char*> expect[] = {
        {r.m_strByline, "Ann"},
        {r.m_strBylineTitle, "Staff"},
        {r.m_strCredits, "Credit"},
        {r.m_strSource, "Src"},
        {r.m_strCaptionWriter, "Writer"},
        {r.m_strCaption, "A caption"},
        {r.m_strHeadline, "Head"},
        {r.m_strSpecialInstructions, "Instr"},
        {r.m_strObjectName, "Obj"},
        {r.m_strDateCreated, "20261222"},
        {r.m_strCity, "Oslo"},
        {r.m_strState, "Viken"},
        {r.m_strCountry, "Norway"},
        {r.m_strOrigTR, "TR1"},
        {r.m_strCategory, "SPO"},
        {r.m_strCopyright, "(c) Ann"},
    };
    for (const auto& [member, value] : expect)
        EXPECT_EQ(member.Str(), value);
    // An assertion that ends the test, because the lines below index into the list. Repeated
    // keywords are appended in file order, whereas a repeated single value is replaced.
    ASSERT_EQ(r.m_saKeywords.GetSize(), 3);
    EXPECT_EQ(r.m_saKeywords[0].Str(), "k1");
    EXPECT_EQ(r.m_saKeywords[2].Str(), "k3");
    ASSERT_EQ(r.m_saSupplementalCategories.GetSize(), 2);
    EXPECT_EQ(r.m_saSupplementalCategories[1].Str(), "s2");
}

TEST(Load, BlockWalkRules)
{
    // An empty keyword still counts as one, hence 1 in the ZeroLength row. Five zero bytes are as
    // long as a dataset header but lack the tag, so the keyword behind them is not reached; the
    // load is still TRUE, with the By-line read before.
    const struct {
        const char* name;
        Bytes image;
        const char* byline;
        int keywords;
    } rows[] = {
        {"LastRepeatWins", JfifWithIptc({Ds(80, "A"), Ds(80, "B")}), "B", 0},
        {"Record1IsSteppedOver", JfifWithIptc({fixture::Dataset(1, 90, "\x1B%G"), Ds(80, "A")}), "A", 0},
        {"ZeroLengthDoesNotEndTheWalk", JfifWithIptc({Ds(15, ""), Ds(25, ""), Ds(80, "A")}), "A", 1},
        {"NonDatasetBytesEndTheWalk", JfifWithIptc({Ds(80, "A"), Bytes(5, '\0'), Ds(25, "k")}), "A", 0},
        {"UnknownNumbersAreSteppedOver", JfifWithIptc({Ds(26, "x"), Ds(200, "y"), Ds(80, "A")}), "A", 0},
    };
    for (const auto& row : rows) {
        BOOL ok = FALSE;
        IptcStatus status{};
        const CIptcData r = LoadBytes(row.image, ok, status);
        EXPECT_TRUE(ok) << row.name;
        EXPECT_EQ(r.m_strByline.Str(), row.byline) << row.name;
        EXPECT_EQ(r.m_saKeywords.GetSize(), row.keywords) << row.name;
    }
}

TEST(Load, OnlyTheLowHalfOfTheResourceSizeCounts)
{
    // A size of 65,536 + 6 is walked as a block of 6 bytes: one dataset.
    const Bytes data = Ds(80, "A") + Ds(90, "B");
    // The size field holds 0x00010006, whose low half is 6: a 5-byte header and the one byte "A".
    // The City dataset lies directly behind that and must stay unread.
    const Bytes res = SizedResource(0x0404, 0x10000 + 6, data);
    BOOL ok = FALSE;
    IptcStatus status{};
    const CIptcData r = LoadBytes(Jpeg({Jfif(), Segment(0xED, Photoshop({res}))}), ok, status);
    EXPECT_TRUE(ok);
    EXPECT_EQ(r.m_strByline.Str(), "A");
    EXPECT_EQ(r.m_strCity.Str(), "");
}

TEST(Load, DatasetRunningPastTheImageEndsTheWalkKeepingWhatCameBefore)
{
    // The block's length claims more than the segment holds; the last
    // dataset's data would run past the end of the file.
    const Bytes datasets = Ds(80, "A") + Bytes("\x1C\x02\x5A\x01\x00"
                                               "Os",
                                               7);
    const Bytes payload = Photoshop({SizedResource(0x0404, 400, datasets)});
    // No scan tail follows, so the file ends with the payload. The City dataset claims 0x0100 =
    // 256 bytes and 2 are there; with enough bytes behind it, this would be a different case.
    const Bytes image = "\xFF\xD8" + Jfif() + Segment(0xED, payload);
    BOOL ok = FALSE;
    IptcStatus status{};
    const CIptcData r = LoadBytes(image, ok, status);
    EXPECT_TRUE(ok);
    EXPECT_EQ(status, IptcStatus::Loaded);
    EXPECT_EQ(r.m_strByline.Str(), "A");
    EXPECT_EQ(r.m_strCity.Str(), "");
}

// Runs a load on each row of the format table below and checks the result, the outcome and what
// became of a record that already held values.
class LoadOutcome : public ::testing::TestWithParam<FormatCase> {};

// SOI, the JFIF segment and the APP13 marker and length: where the first
// APP13 payload of a JFIF file begins.
constexpr ULONGLONG kFirstApp13Payload = 2 + 18 + 4;

// A load gives TRUE when it found a block or found there is none; the
// record's earlier values stay where it found no block.
TEST_P(LoadOutcome, GivesTheResultAndTheReasonAndKeepsTheRecordOnFalse)
{
    const FormatCase& row = GetParam();
    CIptcData r;
    // These values must survive in the Loaded row too: its block holds just a By-line, so neither
    // the city nor the keywords are touched.
    r.m_strCity = "Before";
    r.m_saKeywords.Add("old");
    IptcOutcome o;
    const bool ok = row.status == IptcStatus::Loaded || row.status == IptcStatus::NoIptcData;
    // The double negation makes a bool of the BOOL, so the comparison is about true and false and
    // not about a particular nonzero number.
    EXPECT_EQ(!!r.LoadFromImage(View(row.bytes), &o), ok);
    ExpectOutcome(o, row);
    EXPECT_EQ(r.m_strCity.Str(), "Before");
    EXPECT_EQ(r.m_saKeywords.GetSize(), 1);
}

// Rows about an APP13 that is not what was sought expect the position of the first one's payload,
// even when a second one follows; the others expect 0. "Photo" is 5 bytes, fewer than the 14 of
// the signature, so the comparison must stop at the payload's end.
INSTANTIATE_TEST_SUITE_P(
    Table, LoadOutcome,
    ::testing::Values(
        FormatCase{"Empty", "", IptcStatus::NotJpeg, 0},
        FormatCase{"TenBytes", Bytes("\xFF\xD8\xFF\xE0\x00\x10JFIF", 10).substr(0, 2), IptcStatus::NotJpeg,
                   0},
        FormatCase{"NotJpeg", "GIF89a....................", IptcStatus::NotJpeg, 0},
        FormatCase{"NoApp13", Jpeg({Jfif(), Segment(0xDB, "q")}), IptcStatus::NoIptcData, 0},
        FormatCase{"ExifWithoutApp13", Jpeg({ExifApp1()}), IptcStatus::NoIptcData, 0},
        FormatCase{"OnlyOtherApp13s",
                   Jpeg({Jfif(), Segment(0xED, "Adobe_CM stuff..."), Segment(0xED, "Ducky")}),
                   IptcStatus::NotPhotoshop, kFirstApp13Payload},
        FormatCase{"App13ShorterThanSignature", Jpeg({Jfif(), Segment(0xED, "Photo")}),
                   IptcStatus::NotPhotoshop, kFirstApp13Payload},
        FormatCase{"No0404", Jpeg({Jfif(), Segment(0xED, Photoshop({Resource(0x03ED, "resolution")}))}),
                   IptcStatus::NoIptcResource, kFirstApp13Payload},
        FormatCase{"MalformedSegment", "\xFF\xD8" + Jfif() + "\xFF\xE1\x00\x01", IptcStatus::MalformedSegment,
                   0},
        FormatCase{"App13AtTheVeryEnd",
                   "\xFF\xD8" + Jfif() + Segment(0xED, Photoshop({IptcResource({Ds(80, "X")})})),
                   IptcStatus::Loaded, 0}),
    RowName);

TEST(Load, ExifFileLoads)
{
    BOOL ok = FALSE;
    IptcStatus status{};
    // There is no JFIF segment: the Exif APP1 stands right behind SOI and an APP2 comes before the
    // APP13, so the load may not rely on APP0 coming first.
    const CIptcData r = LoadBytes(Jpeg({ExifApp1(), Segment(0xE2, "ICC_PROFILE"),
                                        Segment(0xED, Photoshop({IptcResource({Ds(90, "Oslo")})}))}),
                                  ok, status);
    EXPECT_TRUE(ok);
    EXPECT_EQ(r.m_strCity.Str(), "Oslo");
}

TEST(Load, NeverClearsTheRecord)
{
    const Bytes a = JfifWithIptc({Ds(90, "Oslo"), Ds(25, "k")});
    const Bytes b = JfifWithIptc({Ds(80, "Ann")});
    CIptcData r;
    ASSERT_TRUE(r.LoadFromImage(View(a)));
    // The second load of the same file appends its keyword again, so the count is 2 at the end.
    // The third has no city and leaves "Oslo" as it was. A caller who wants one file's values
    // alone has to start with a new record.
    ASSERT_TRUE(r.LoadFromImage(View(a)));
    ASSERT_TRUE(r.LoadFromImage(View(b)));
    EXPECT_EQ(r.m_strCity.Str(), "Oslo");
    EXPECT_EQ(r.m_strByline.Str(), "Ann");
    EXPECT_EQ(r.m_saKeywords.GetSize(), 2);
}

TEST(Load, EveryCutOfARealFileGivesAResultAndTheSameAsAPartialRead)
{
    const Bytes whole = ReadFile(NORVANE_FIXTURES "/exif_iptc.jpg");
    // The upper bound is included, so a file of at most 4096 bytes is also loaded uncut.
    for (std::size_t len = 0; len <= std::min<std::size_t>(whole.size(), 4096); ++len) {
        const Bytes cut = whole.substr(0, len);
        CIptcData full;
        IptcOutcome o;
        const BOOL ok = full.LoadFromImage(View(cut), &o);
        // A complete view has nothing more to offer, so asking for more would leave the caller
        // without an answer.
        ASSERT_NE(o.status, IptcStatus::NeedMore);
        if (!ok) {
            EXPECT_EQ(full.m_saKeywords.GetSize(), 0) << len;
        }
        // Any beginning of the cut file, read as partial, agrees or asks for more.
        for (std::size_t prefix : {std::size_t{0}, len / 3, len / 2, len}) {
            CIptcData part;
            IptcOutcome po;
            const BOOL pok = part.LoadFromImage(
                ImageView{reinterpret_cast<const BYTE*>(cut.data()), prefix, prefix == len}, &po);
            // NeedMore is no answer yet, so there is nothing to compare. Any other status is final
            // and must equal the one for the full cut.
            if (po.status == IptcStatus::NeedMore)
                continue;
            EXPECT_EQ(pok, ok) << len << " " << prefix;
            EXPECT_EQ(po.status, o.status) << len << " " << prefix;
            EXPECT_EQ(part.m_saKeywords, full.m_saKeywords) << len << " " << prefix;
            EXPECT_EQ(part.m_strCaption, full.m_strCaption) << len << " " << prefix;
        }
    }
}

class LoadFile : public ::testing::Test {
protected:
    // gtest makes a new fixture object for each test, so tests that use the same file names do not
    // meet each other's files.
    TempDir dir;
};

TEST_F(LoadFile, RefusesWhatIsNotARegularFileWithAReason)
{
    // Nothing opens this fifo for writing. A plain blocking open for reading would wait for a
    // writer, so a load that did that would hang here and not just fail.
    ASSERT_EQ(::mkfifo(dir.File("fifo").c_str(), 0600), 0);
    ASSERT_EQ(::mkdir(dir.File("dir").c_str(), 0700), 0);
    const struct {
        std::string path;
        IptcStatus status;
    } rows[] = {
        {dir.File("missing.jpg"), IptcStatus::CannotOpen},
        {"", IptcStatus::CannotOpen},
        {dir.File("fifo"), IptcStatus::NotRegularFile}, // must not block
        {dir.File("dir"), IptcStatus::NotRegularFile},
    };
    for (const auto& row : rows) {
        CIptcData r;
        IptcOutcome o;
        EXPECT_FALSE(r.LoadFromFile(CString(row.path), &o)) << row.path;
        EXPECT_EQ(o.status, row.status) << row.path;
    }
}

TEST_F(LoadFile, RefusesFilesOf4GiBOrMore)
{
    const std::string path = dir.File("huge.jpg");
    WriteFile(path, JfifWithIptc({Ds(90, "Oslo")}));
    // Grows the file to exactly 2^32 bytes, the first size that 32 bits cannot hold. Its beginning
    // remains a loadable JPEG with a City, so the refusal can come from the size alone.
    ASSERT_EQ(::truncate(path.c_str(), 0x100000000LL), 0); // sparse
    CIptcData r;
    IptcOutcome o;
    EXPECT_FALSE(r.LoadFromFile(CString(path), &o));
    EXPECT_EQ(o.status, IptcStatus::FileTooLarge);
}

TEST_F(LoadFile, ReadsBlocksBeyondTheFirstRead)
{
    // A large Exif segment chain pushes APP13 past the first read.
    Bytes image = "\xFF\xD8";
    // A segment cannot hold more than 65,533 data bytes, so the distance takes several. Eight of
    // 60,004 bytes put the APP13 at offset 480,034.
    for (int i = 0; i < 8; ++i)
        image += Segment(0xE1, Bytes(60000, 'e'));
    image += Segment(0xED, Photoshop({IptcResource({Ds(90, "Far")})})) + ScanTail();
    const std::string path = dir.File("far.jpg");
    WriteFile(path, image);
    CIptcData r;
    IptcOutcome o;
    EXPECT_TRUE(r.LoadFromFile(CString(path), &o));
    EXPECT_EQ(o.status, IptcStatus::Loaded);
    EXPECT_EQ(r.m_strCity.Str(), "Far");
}

namespace {

// APP1 segments filling exactly n bytes (n = 0 or n >= 4), so that what
// follows starts where a test wants it.
Bytes Filler(std::size_t n)
{
    Bytes out;
    while (n > 0) {
        // The longest segment is 65,537 bytes: the length field reaches 65,535 and does not count
        // the two marker bytes.
        std::size_t take = std::min<std::size_t>(n, 0xFFFF + 2);
        // A rest of 1 to 3 bytes could not hold a segment's 4-byte head. For n = 65,539 the first
        // take would leave 2; giving back 4 makes it 65,533 and leaves 6, a head and 2 data bytes.
        // So the rest is 0 or at least 4 on each round, and take - 4 does not go below zero.
        if (n - take > 0 && n - take < 4)
            take -= 4; // leave room for one more whole segment
        out += Segment(0xE1, Bytes(take - 4, 'f'));
        n -= take;
    }
    return out;
}

} // namespace

// The load reads the file's beginning, then reads on by segment headers;
// wherever a read ends, the file load must answer exactly as a walk over
// the whole image does.
TEST_F(LoadFile, AgreesWithTheWholeImageWhereverTheWalkCrossesAReadBoundary)
{
    const Bytes block = Photoshop({IptcResource({Ds(90, "Oslo"), Ds(25, "a"), Ds(25, "b"), Ds(120, "Cap")})});
    // The By-line claims 256 bytes and has 16, and the resource claims 400, so with the file
    // ending here the walk stops after the City.
    const Bytes cutBlock =
        Photoshop({SizedResource(0x0404, 400, Ds(90, "Cut") + "\x1C\x02\x50\x01\x00" + "only a few bytes")});
    // What stands at `at`, how far before `at` it starts, whether the file
    // ends behind it, and what a walk over the whole image says.
    const struct {
        const char* name;
        Bytes segment;
        // Leads are sums of the parts: 4 for the segment's head, 14 for the signature, 12 for the
        // resource's header. A lead of 2 splits marker from length, 21 splits "8BIM" after its
        // third byte, and 38 falls 8 bytes into the datasets, after "Osl" of the city. With 0 the
        // shape itself begins at the boundary.
        std::size_t lead;
        bool endsTheFile;
        IptcStatus status;
    } shapes[] = {
        {"SegmentHeadAcross", Segment(0xED, block), 2, false, IptcStatus::Loaded},
        {"SignatureAcross", Segment(0xED, block), 10, false, IptcStatus::Loaded},
        {"ResourceAcross", Segment(0xED, block), 4 + 14 + 3, false, IptcStatus::Loaded},
        {"DatasetsAcross", Segment(0xED, block), 4 + 14 + 14 + 6, false, IptcStatus::Loaded},
        {"LastDatasetAcross", Segment(0xED, block), Segment(0xED, block).size() - 3, false,
         IptcStatus::Loaded},
        {"OtherApp13Behind", Segment(0xED, "Adobe_CM stuff"), 0, false, IptcStatus::NotPhotoshop},
        {"SosBehind", Bytes(), 0, false, IptcStatus::NoIptcData},
        {"SegmentRunsPastTheEnd", "\xFF\xE1\xFF\xFF" + Bytes(100, 'x'), 0, true,
         IptcStatus::MalformedSegment},
        {"DatasetRunsPastTheEnd", Segment(0xED, cutBlock), 0, true, IptcStatus::Loaded},
    };
    std::size_t boundary = kLoadFirstRead;
    std::vector<std::size_t> boundaries;
    // Gives the first read's size and 8 and 64 times that, so the crossing is tried near the start
    // and far into the file.
    for (int i = 0; i < 3; ++i, boundary *= 8)
        boundaries.push_back(boundary);
    for (const std::size_t at : boundaries) {
        for (const auto& shape : shapes) {
            const std::size_t start = at - shape.lead;
            // SOI and the filler together fill exactly the bytes up to `start`, which places the
            // shape's byte number `lead` at the boundary.
            Bytes image = "\xFF\xD8" + Filler(start - 2) + shape.segment;
            if (!shape.endsTheFile)
                image += ScanTail() + Bytes(at, 's'); // a file well past the boundary
            const std::string path = dir.File("cross.jpg");
            WriteFile(path, image);

            CIptcData whole;
            IptcOutcome wo;
            const BOOL wok = whole.LoadFromImage(View(image), &wo);
            CIptcData file;
            IptcOutcome fo;
            const BOOL fok = file.LoadFromFile(CString(path), &fo);
            const std::string where = std::string(shape.name) + " at " + std::to_string(at);
            // The whole-image load is checked against the table first. Otherwise two loads that
            // were wrong in the same way would pass as agreeing.
            ASSERT_EQ(wo.status, shape.status) << where;
            EXPECT_EQ(fok, wok) << where;
            EXPECT_EQ(fo.status, wo.status) << where;
            EXPECT_EQ(fo.offset, wo.offset) << where;
            EXPECT_EQ(file.m_strCity, whole.m_strCity) << where;
            EXPECT_EQ(file.m_strCaption, whole.m_strCaption) << where;
            EXPECT_EQ(file.m_saKeywords, whole.m_saKeywords) << where;
        }
    }
}

TEST_F(LoadFile, LoadsARealFileMadeByExiftool)
{
    CIptcData r;
    IptcOutcome o;
    EXPECT_TRUE(r.LoadFromFile(CString(NORVANE_FIXTURES "/exif_iptc.jpg"), &o));
    EXPECT_EQ(o.status, IptcStatus::Loaded);
    EXPECT_EQ(r.m_strCity.Str(), "Bergen");
    ASSERT_EQ(r.m_saKeywords.GetSize(), 3);
    EXPECT_EQ(r.m_saKeywords[0].Str(), "harbour");
}

// Photoshop data over several APP13 segments: writers continue it in the
// next segment, and the payloads behind their signatures are read as one.
namespace {

// Split because "b" is a hex digit and would be drawn into the escape. The value has 13 bytes, one
// of them above 0x7F, so the tests see that it comes back byte for byte.
const Bytes kByline = "Jens Tr\xFC"
                      "biger";
const Bytes kResolution =
    Resource(0x03ED, Bytes("\x00\x48\x00\x00\x00\x01\x00\x01\x00\x48\x00\x00\x00\x01\x00\x01", 16));
// Big enough to hold a segment cut inside it, so that what comes next starts in a later segment.
const Bytes kThumbnail = Resource(0x0409, Bytes(3000, '\x5A'));
const Bytes kAdobeCm = Segment(0xED, Bytes("Adobe_CM\0\x01\x02\x03", 12));
const Bytes kApp14 = Segment(0xEE, Bytes("Adobe\x00\x64\x00\x00\x00\x00\x01", 12));

Bytes Iptc(const Bytes& city = "Oslo")
{
    // Tests compute cut positions from this order: the resource's header takes 12 bytes, the first
    // dataset 7, then come the By-line's 5-byte header and its value. Moving a dataset means
    // changing those sums.
    return IptcResource({Ds(0, Be16(4)), Ds(80, kByline), Ds(90, city), Ds(25, "fjord"), Ds(25, "boat")});
}

struct Read {
    IptcOutcome outcome;
    CIptcData record;
};

Read LoadImage(const ImageView& image)
{
    Read r;
    // The BOOL is dropped because the status in the outcome says more, and the callers compare
    // that.
    r.record.LoadFromImage(image, &r.outcome);
    return r;
}

// Any beginning of the image, read as partial, asks for more or agrees
// (every beginning, or a few spread over the image).
void ExpectPrefixesAgree(const Bytes& image, const Read& whole, const std::string& where, bool every = false)
{
    // By default the step grows with the position (0, 1, 2, 3, 4, 6, 8, 11, 14, 18), dense over
    // the headers at the front and sparse later. With `every` each length is tried, which is
    // slower but misses no boundary.
    for (std::size_t prefix = 0; prefix < image.size(); prefix += every ? 1 : 1 + prefix / 4) {
        const Read part = LoadImage(ImageView{reinterpret_cast<const BYTE*>(image.data()), prefix, false});
        if (part.outcome.status == IptcStatus::NeedMore)
            continue;
        EXPECT_EQ(part.outcome.status, whole.outcome.status) << where << ", prefix " << prefix;
        // Notes are compared as well, since a prefix that loads the same values but does not
        // mention a broken block would be a wrong answer.
        EXPECT_EQ(part.outcome.notes, whole.outcome.notes) << where << ", prefix " << prefix;
        EXPECT_EQ(part.outcome.offset, whole.outcome.offset) << where << ", prefix " << prefix;
        EXPECT_EQ(part.record.m_strByline, whole.record.m_strByline) << where << ", prefix " << prefix;
        EXPECT_EQ(part.record.m_saKeywords, whole.record.m_saKeywords) << where << ", prefix " << prefix;
    }
}

} // namespace

TEST(LoadJoined, AResourceSplitAtEveryByteOfItsHeaderAndOfItsDatasets)
{
    const Bytes iptc = Iptc();
    const Bytes data = kResolution + iptc + kThumbnail;
    // From the first byte of "8BIM" to the last of the By-line's value.
    for (std::size_t cut = kResolution.size(); cut <= kResolution.size() + 12 + 7 + 5 + kByline.size();
         ++cut) {
        // With the third segment the middle one carries just 4 bytes of data, so a header or value
        // may be spread over three payloads and joining two at a time would not do.
        for (const bool third : {false, true}) {
            // A third segment cut four bytes further on.
            const Bytes image = Jpeg(
                {Jfif(), third ? PhotoshopSegments(data, {cut, cut + 4}) : PhotoshopSegments(data, {cut})});
            const std::string where = "cut at " + std::to_string(cut) + (third ? " and 4 on" : "");
            const Read r = LoadImage(View(image));
            EXPECT_EQ(r.outcome.status, IptcStatus::Loaded) << where;
            EXPECT_EQ(r.record.m_strByline.Str(), kByline) << where;
            EXPECT_EQ(r.record.m_strCity.Str(), "Oslo") << where;
            EXPECT_EQ(r.record.m_saKeywords.GetSize(), 2) << where;
            ExpectPrefixesAgree(image, r, where);
        }
    }
}

// Whether the walk broke off is told by the bytes behind the broken
// dataset, up to the block's end; a beginning of the file that ends before
// them asks for more instead of reading the block as clean.
TEST(LoadJoined, ABrokenDatasetIsSaidFromEveryBeginningOfTheFile)
{
    const Bytes data = kResolution + IptcResource({Ds(90, "Oslo"), Bytes(6, '\0'), Ds(80, kByline)});
    // 28 bytes of resolution resource, 12 of header and 9 of the City dataset put the first zero
    // byte at 49 in the joined data. The cut comes 6 later, at 55.
    const std::size_t broken = kResolution.size() + 12 + 9;                    // the zero bytes, in the data
    const Bytes image = Jpeg({Jfif(), PhotoshopSegments(data, {broken + 6})}); // the By-line in the next one
    const Read whole = LoadImage(View(image));
    ASSERT_EQ(whole.outcome.status, IptcStatus::Loaded);
    EXPECT_EQ(whole.outcome.notes, std::vector<IptcStatus>{IptcStatus::BlockCutShort});
    // The position is given in the file and not in the joined data: 2 + 18 + 4 + 14 + 49 = 87. It
    // adds one segment head and one signature, because the break lies in the first segment.
    EXPECT_EQ(whole.outcome.offset, 2 + Jfif().size() + 4 + 14 + broken);
    EXPECT_EQ(whole.record.m_strCity.Str(), "Oslo");
    EXPECT_EQ(whole.record.m_strByline.Str(), "");
    ExpectPrefixesAgree(image, whole, "broken before the next segment", true);
}

TEST(LoadJoined, LayoutsOfSeveralSegments)
{
    const Bytes iptc = Iptc();
    // 28 + 12 + 7 + 5 + 4 = 56, which leaves "Jens" in the first segment and the other 9 bytes of
    // the value for the next.
    const std::size_t inByline = kResolution.size() + 12 + 7 + 5 + 4; // four bytes into its value
    const struct {
        const char* name;
        Bytes image;
        IptcStatus status;
        const char* city; // "" when nothing is stored
        const char* byline;
    } rows[] = {
        {"IptcInTheContinuation",
         Jpeg({Jfif(), PhotoshopSegments(kResolution + kThumbnail + iptc, {kResolution.size() + 1000})}),
         IptcStatus::Loaded, "Oslo", kByline.c_str()},
        {"AdobeCmFirst", Jpeg({Jfif(), kAdobeCm, Segment(0xED, Photoshop({kResolution, iptc}))}),
         IptcStatus::Loaded, "Oslo", kByline.c_str()},
        {"SeparateSegmentsAnotherBetween",
         Jpeg({Jfif(), Segment(0xED, Photoshop({kResolution})), kApp14, Segment(0xED, Photoshop({iptc}))}),
         IptcStatus::Loaded, "Oslo", kByline.c_str()},
        {"TheFirstIptcResourceIsTheBlock",
         Jpeg(
             {Jfif(), Segment(0xED, Photoshop({Iptc("First")})), Segment(0xED, Photoshop({Iptc("Second")}))}),
         IptcStatus::Loaded, "First", kByline.c_str()},
        {"Only8bimResourcesCount",
         Jpeg({Jfif(), Segment(0xED, Photoshop({"PHUT" + iptc.substr(4)})),
               Segment(0xED, Photoshop({kResolution}))}),
         IptcStatus::NoIptcResource, "", ""},
        {"OnlyApp13sOfOtherKinds", Jpeg({Jfif(), kAdobeCm, Segment(0xED, "Ducky")}), IptcStatus::NotPhotoshop,
         "", ""},
        // A segment broken behind the first Photoshop one ends the walk with
        // what was found; the By-line's last bytes would have come next.
        {"BrokenBehindTheFirstPhotoshopSegment",
         "\xFF\xD8" + Jfif() +
             PhotoshopSegments(kResolution + iptc, {inByline}).substr(0, 4 + 14 + inByline) +
             "\xFF\xE1\x00\x01",
         IptcStatus::Loaded, "", ""},
        {"BrokenBehindAnotherApp13", "\xFF\xD8" + Jfif() + kAdobeCm + "\x00\x01", IptcStatus::NotPhotoshop,
         "", ""},
        // What stands behind SOS is not joined.
        {"ContinuationBehindTheScan",
         "\xFF\xD8" + Jfif() + Segment(0xED, Photoshop({iptc.substr(0, 20)})) + ScanTail() +
             Segment(0xED, Photoshop({iptc.substr(20)})),
         IptcStatus::Loaded, "", ""},
        // A value never takes its bytes from what follows the data: here the
        // header of the next segment.
        {"ValueRunsPastTheJoinedData",
         Jpeg({Jfif(),
               Segment(0xED, Photoshop({SizedResource(
                                 0x0404, 40, Ds(90, "Oslo") + Bytes("\x1C\x02\x50\x00\x10", 5) + "Jens")})),
               Segment(0xDB, Bytes(64, 'q'))}),
         IptcStatus::Loaded, "Oslo", ""},
    };
    // An empty city or By-line with status Loaded means that the block was found but the walk
    // ended before that dataset was whole. After "Jens" alone, for instance, no part of the
    // By-line is stored, and the City behind it is not reached.
    for (const auto& row : rows) {
        const Read r = LoadImage(View(row.image));
        EXPECT_EQ(r.outcome.status, row.status) << row.name << ": " << r.outcome.Message();
        EXPECT_EQ(r.record.m_strCity.Str(), row.city) << row.name;
        EXPECT_EQ(r.record.m_strByline.Str(), row.byline) << row.name;
        ExpectPrefixesAgree(row.image, r, row.name);
    }
}

TEST_F(LoadFile, ReadsOnlyAsFarAsTheWalkNeeds)
{
    // The IPTC block is whole in the first read; of what lies behind it
    // (large APP1 segments, then SOS) only the segments' headers are read,
    // where the load looks for XMP packets.
    Bytes image = "\xFF\xD8" + Jfif() + Segment(0xED, Photoshop({kResolution, Iptc()}));
    for (int i = 0; i < 8; ++i)
        image += Segment(0xE1, Bytes(60000, 'x'));
    image += ScanTail();
    const std::string path = dir.File("early.jpg");
    WriteFile(path, image);
    int reads = 0;
    CIptcData r;
    IptcOutcome o;
    {
        // Counts just the reads among the file operations. Returning 0 lets each operation go
        // ahead, as the load inside this scope has to succeed; the scope keeps the hook to that
        // one load.
        ScopedFileHook hook([&](file_faults::Op op, const CString&) {
            reads += op == file_faults::Op::Read;
            return 0;
        });
        EXPECT_TRUE(r.LoadFromFile(CString(path), &o));
    }
    EXPECT_EQ(o.status, IptcStatus::Loaded);
    EXPECT_EQ(r.m_strCity.Str(), "Oslo");
    // One read for the beginning and at most one for each of the 8 segments behind the block. It
    // is an upper bound because headers that already lie in the first read need no read of their
    // own. Reading the segments' data as well would not show here unless it took extra calls.
    EXPECT_LE(reads, 1 + 8);
}
