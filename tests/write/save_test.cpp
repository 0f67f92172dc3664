// SPDX-License-Identifier: MIT
// The save: where the new block goes, what the file looks like afterwards,
// what is carried over, and every refusal leaving the file as it was.
#include <cerrno>
#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "iptc_data.h"
#include "iptc_fields.h"
#include "jpeg_builder.h"
#include "save_support.h"
#include "temp_dir.h"

using namespace fixture;

namespace {

// A JFIF file whose APP13 payload is the signature and these resources.
Bytes JfifApp13(std::initializer_list<Bytes> resources)
{
    // The JFIF segment in front takes 18 bytes, so in these files the APP13 marker stands at
    // offset 20, its length at 22 and the signature at 24. Tests that check single bytes count on
    // this.
    return Jpeg({Jfif(), Segment(0xED, Photoshop(resources))});
}

// Two keywords, so that a dataset that may repeat is part of each save made with this record.
CIptcData Captioned(const char* caption)
{
    CIptcData r;
    r.m_strCaption = caption;
    r.m_saKeywords.Add("one");
    r.m_saKeywords.Add("two");
    return r;
}

// `after` is read back whether or not the save succeeded, so a refusal can be checked against the
// bytes that went in.
struct Saved {
    BOOL ok;
    IptcOutcome outcome;
    Bytes after;
};

// Writes the photo, saves a copy of the record into it and reads the result. The directory must
// hold nothing else: the listing is checked on each call, after refused saves too, so every test
// that comes through here also tests that no temporary file stays behind.
Saved SaveBytes(const TempDir& dir, const Bytes& before, const CIptcData& record, BOOL create = FALSE)
{
    const std::string path = dir.File("photo.jpg");
    WriteFile(path, before);
    Saved s{};
    CIptcData copy = record;
    s.ok = copy.SaveToFile(CString(path), &s.outcome, create);
    s.after = ReadFile(path);
    EXPECT_EQ(ListDir(dir.Path()), std::vector<std::string>{"photo.jpg"}) << "a temporary file was left";
    return s;
}

} // namespace

TEST(Save, App13LengthCountsTheChangeOfTheBlock)
{
    // APP13 length 0x0100: signature 14 + IPTC resource 12 + D 0x40, and a
    // 0x03ED resource of 164 bytes behind it.
    const Bytes old = Ds(120, Bytes(59, 'c'));
    ASSERT_EQ(old.size(), 0x40u);
    const Bytes other = Resource(0x03ED, Bytes(152, 'r'));
    const Bytes before = JfifApp13({Resource(0x0404, old), other});
    ASSERT_EQ(before.substr(22, 2), Be16(0x0100));

    CIptcData record; // T = 0x50: the emptied caption and a By-line of 70 bytes
    record.m_strByline = CString(std::string(70, 'b'));
    TempDir dir;
    const Saved s = SaveBytes(dir, before, record);
    ASSERT_TRUE(s.ok) << s.outcome.Message();
    EXPECT_EQ(s.outcome.status, IptcStatus::Saved);
    EXPECT_EQ(s.after.size(), before.size() + 16);
    EXPECT_EQ(s.after.substr(22, 2), Be16(0x0110));
    const std::size_t B = 2 + 18 + 4 + 14 + 10;
    EXPECT_EQ(s.after.substr(0, 22), before.substr(0, 22));
    EXPECT_EQ(s.after.substr(24, B - 24), before.substr(24, B - 24)); // high half 00 00 included
    EXPECT_EQ(s.after.substr(B, 2), Be16(0x50));
    EXPECT_EQ(s.after.substr(B + 2 + 0x50), before.substr(B + 2 + 0x40));
}

// Ten bytes of old caption make a block shorter than the new one, 3000 a longer one. Comparing
// whole files shows that the tail resource has moved the right way and that nothing of the longer
// old file remains at the end.
TEST(Save, GrowingAndShrinkingLeaveExactlyTheNewFile)
{
    const Bytes tail = Resource(0x03ED, "tail");
    for (const std::size_t oldSize : {10u, 3000u}) {
        const Bytes before = JfifApp13({Resource(0x0404, Ds(120, Bytes(oldSize, 'o'))), tail});
        const CIptcData record = Captioned("new caption");
        TempDir dir;
        const Saved s = SaveBytes(dir, before, record);
        ASSERT_TRUE(s.ok) << s.outcome.Message();
        EXPECT_EQ(s.after, JfifApp13({Resource(0x0404, RecordDatasets(record)), tail})) << oldSize;
    }
}

// The second save reads what the first one wrote, so datasets that are carried over must be
// neither doubled nor moved again. The two results are compared with each other and not with the
// fixture, whose block the first save replaces.
TEST(Save, SavingTheSameRecordTwiceGivesTheSameFile)
{
    TempDir dir;
    const std::string path = dir.File("photo.jpg");
    WriteFile(path, ReadFile(NORVANE_FIXTURES "/exif_iptc.jpg"));
    CIptcData record = Captioned("twice");
    ASSERT_TRUE(record.SaveToFile(CString(path)));
    const Bytes first = ReadFile(path);
    ASSERT_TRUE(record.SaveToFile(CString(path)));
    EXPECT_EQ(ReadFile(path), first);
}

TEST(Save, WalksFromTheFirstSegmentAfterSoi)
{
    // An Exif file: offset 20 lies inside the APP1 payload, where bytes
    // that look like an APP13 length stand. Only the real one changes.
    const Bytes decoy =
        Bytes("Exif\0\0MM\0\x2A\0\0\0\x08", 14) + Bytes("\xFF\xED\x00\x10", 4) + Bytes(20, 'x');
    const Bytes before =
        Jpeg({Segment(0xE1, decoy), Segment(0xED, Photoshop({IptcResource({Ds(80, "a")})}))});
    const CIptcData record = Captioned("exif first");
    TempDir dir;
    const Saved s = SaveBytes(dir, before, record);
    ASSERT_TRUE(s.ok) << s.outcome.Message();
    EXPECT_EQ(s.after,
              Jpeg({Segment(0xE1, decoy),
                    Segment(0xED, Photoshop({Resource(0x0404, RecordDatasets(record, Ds(80, "a")))}))}));
}

TEST(Save, KeepsTheResourceLayoutEven)
{
    const Bytes next = Resource(0x03ED, "next");
    CIptcData even; // T = 6
    CIptcData odd;  // T = 5: the emptied caption
    even.m_strCaption = "x";
    const Bytes oddOld = Ds(120, "abcd"); // D = 9
    struct Case {
        const char* name;
        Bytes before;
        const CIptcData* record;
        Bytes expected;
    };
    const Case cases[] = {
        {"OddOldWithPadEvenNew", JfifApp13({Resource(0x0404, oddOld), next}), &even,
         JfifApp13({Resource(0x0404, RecordDatasets(even, oddOld)), next})},
        {"EvenOldOddNewGetsAPad", JfifApp13({Resource(0x0404, Ds(120, "abc")), next}), &odd,
         JfifApp13({Resource(0x0404, RecordDatasets(odd, Ds(120, "abc"))), next})},
        // No pad behind the odd old data: the next resource starts at once
        // and loses nothing.
        {"OddOldWithoutPad", JfifApp13({Resource(0x0404, oddOld, "", false), next}), &even,
         JfifApp13({Resource(0x0404, RecordDatasets(even, oddOld)), next})},
    };
    for (const auto& c : cases) {
        TempDir dir;
        const Saved s = SaveBytes(dir, c.before, *c.record);
        ASSERT_TRUE(s.ok) << c.name << ": " << s.outcome.Message();
        EXPECT_EQ(s.after, c.expected) << c.name;
    }
}

TEST(Save, CarriesOverWhatTheRecordHasNoPlaceFor)
{
    const Bytes envelope = Dataset(1, 0, Be16(4));
    const Bytes version = Ds(0, Be16(4));
    const Bytes time = Ds(60, "101500+0100");
    const Bytes locationCode = Ds(26, "NOR-03");
    const Bytes record3 = Dataset(3, 10, "x");
    const Bytes program = Ds(65, "Scanner");
    const Bytes before = JfifWithIptc(
        {Ds(120, "old caption"), time, envelope, Ds(25, "old"), version, locationCode, record3, program});
    const CIptcData record = Captioned("new caption");
    TempDir dir;
    const Saved s = SaveBytes(dir, before, record);
    ASSERT_TRUE(s.ok) << s.outcome.Message();
    EXPECT_EQ(s.after, JfifWithIptc({envelope + version, RecordDatasets(record),
                                     time + locationCode + record3 + program}));

    // And the load of the saved file gives back exactly the record.
    CIptcData loaded;
    const std::string path = dir.File("photo.jpg");
    ASSERT_TRUE(loaded.LoadFromFile(CString(path)));
    EXPECT_EQ(loaded.m_strCaption, record.m_strCaption);
    EXPECT_EQ(loaded.m_saKeywords.GetSize(), 2);
}

// A more field IIM holds that has no value gives no dataset, but an empty
// one the old block holds stays where it stood while the field is left
// alone; emptied, a value is gone.
TEST(Save, AnEmptyMoreFieldIsNoDatasetUnlessTheBlockHoldsItSo)
{
    const struct {
        const char* name;
        Bytes before;
        const char* genre; // the record's value of 2:04
        bool kept;         // an empty 2:04 in the new block
    } cases[] = {
        {"HeldEmpty", JfifWithIptc({Ds(4, ""), Ds(120, "A caption")}), "", true},
        {"None", JfifWithIptc({Ds(120, "A caption")}), "", false},
        {"Emptied", JfifWithIptc({Ds(4, "000:Current"), Ds(120, "A caption")}), "", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        WriteFile(dir.File("photo.jpg"), c.before);
        CIptcData record;
        ASSERT_TRUE(record.LoadFromFile(CString(dir.File("photo.jpg"))));
        record.m_strCaption = "Another caption";
        record.Text(RowOf("intellectualGenre")) = c.genre;
        const Saved s = SaveBytes(dir, c.before, record);
        ASSERT_TRUE(s.ok) << s.outcome.Message();
        EXPECT_EQ(s.after.find(Ds(4, "")) != Bytes::npos, c.kept);
        EXPECT_EQ(s.after.find(Ds(4, "000:Current")), Bytes::npos);
    }
}

// The more fields IIM holds are the record's: behind the sixteen, by
// number; a text field the user left keeps the old block's occurrences, one
// changed is written once, one emptied is gone, and a list is the record's.
TEST(Save, TheMoreFieldsIimHoldsAreTheRecords)
{
    const Bytes carried = Ds(26, "NOR-03");
    const Bytes before = JfifWithIptc({Ds(92, "Old"), Ds(12, "IPTC:15000000"), carried, Ds(100, "NOR"),
                                       Ds(92, "Bryggen"), Ds(120, "A caption")});
    struct Case {
        const char* name;
        std::function<void(CIptcData&)> edit;
        Bytes more; // the datasets behind the sixteen
    };
    const Case cases[] = {
        {"Unchanged", [](CIptcData&) {},
         Ds(12, "IPTC:15000000") + Ds(92, "Old") + Ds(92, "Bryggen") + Ds(100, "NOR")},
        {"Changed",
         [](CIptcData& r) {
             r.Text(RowOf("subLocation")) = "Fl\xC3\xA5m";
             r.Items(RowOf("subjectCodes")).Add("IPTC:15054000");
         },
         Ds(12, "IPTC:15000000") + Ds(12, "IPTC:15054000") + Ds(92, "Fl\xC3\xA5m") + Ds(100, "NOR")},
        {"EmptiedOrNew",
         [](CIptcData& r) {
             r.Text(RowOf("subLocation")).Empty();
             r.Items(RowOf("subjectCodes")).RemoveAll();
             r.Text(RowOf("intellectualGenre")) = "000:Current";
         },
         Ds(4, "000:Current") + Ds(100, "NOR")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        WriteFile(dir.File("photo.jpg"), before);
        CIptcData record;
        ASSERT_TRUE(record.LoadFromFile(CString(dir.File("photo.jpg"))));
        c.edit(record);
        const Saved s = SaveBytes(dir, before, record);
        ASSERT_TRUE(s.ok) << s.outcome.Message();
        CIptcData sixteen = record;
        for (std::size_t row = kFirstMoreRow; row < kFieldCount; ++row) {
            sixteen.Text(row).Empty();
            sixteen.Items(row).RemoveAll();
        }
        const bool utf8 = c.more.find("\xC3") != Bytes::npos;
        EXPECT_EQ(s.after, JfifWithIptc({utf8 ? Dataset(1, 90, "\x1B%G") : Bytes(), RecordDatasets(sixteen),
                                         c.more, carried}));
        // Saved again, the photo stays byte for byte.
        CIptcData again;
        ASSERT_TRUE(again.LoadFromFile(CString(dir.File("photo.jpg"))));
        EXPECT_EQ(SaveBytes(dir, s.after, again).after, s.after);
    }
}

// One character set in a block without 1:90: what the record's caption and
// the old block's carried datasets become.
TEST(Save, WritesOneCharacterSet)
{
    const Bytes declaration = Dataset(1, 90, "\x1B%G");
    const Bytes utf8 = "bl\xC3\xA5 \xE2\x80\x93";  // "blå –", which Windows-1252 has too
    const Bytes arrow = "bl\xC3\xA5 \xE2\x86\x92"; // "blå →": it has no arrow
    const Bytes latin1 = "bl\xE5";
    const Bytes undefined = "\x81x";               // a byte Windows-1252 leaves undefined stands for itself
    const Bytes preview = Ds(202, "\xFF\xD8\xE5"); // binary: never text
    struct Case {
        const char* name;
        Bytes oldDatasets; // carried behind the record's
        Bytes caption;
        Bytes captionAfter;
        Bytes carriedAfter;
        bool declared;
    };
    const Case cases[] = {
        {"AsciiOnly", "", "plain", "plain", "", false},
        {"Utf8Value", "", utf8, utf8, "", true},
        {"Latin1Value", "", latin1, latin1, "", false},
        {"Utf8InACarriedDataset", Ds(26, utf8), "plain", "plain", Ds(26, utf8), true},
        // A value in UTF-8 is never written in another character set: the
        // Latin-1 ones go to UTF-8, their text unchanged, and the block says so.
        {"Utf8WithLatin1TranscodesTheLatin1", Ds(26, latin1), utf8, utf8, Ds(26, "bl\xC3\xA5"), true},
        {"Latin1CarriedWithUtf8CarriedGoesToUtf8", Ds(26, latin1) + Ds(27, utf8), latin1, "bl\xC3\xA5",
         Ds(26, "bl\xC3\xA5") + Ds(27, utf8), true},
        {"Utf8Beyond1252TranscodesTheRest", Ds(26, latin1) + Ds(27, undefined), arrow, arrow,
         Ds(26, "bl\xC3\xA5") + Ds(27, "\xC2\x81x"), true},
        {"Utf8Beyond1252LeavesBinaryAlone", Ds(26, latin1) + preview, arrow, arrow,
         Ds(26, "bl\xC3\xA5") + preview, true},
        {"BinaryIsNoLatin1", preview, utf8, utf8, preview, false},
    };
    for (const auto& c : cases) {
        CIptcData record;
        record.m_strCaption = CString(c.caption);
        CIptcData written;
        written.m_strCaption = CString(c.captionAfter);
        TempDir dir;
        const Saved s = SaveBytes(dir, JfifWithIptc({c.oldDatasets}), record);
        ASSERT_TRUE(s.ok) << c.name << ": " << s.outcome.Message();
        const Bytes front = c.declared ? declaration : Bytes();
        EXPECT_EQ(s.after, JfifWithIptc({front, RecordDatasets(written), c.carriedAfter})) << c.name;
    }
}

TEST(Save, LeavesTheCharacterSetOfABlockThatDeclaresOne)
{
    for (const Bytes& declared : {Dataset(1, 90, "\x1B(B"), Dataset(1, 90, "\x1B%G")}) {
        CIptcData record;
        record.m_strCaption = "bl\xC3\xA5";
        TempDir dir;
        const Saved s = SaveBytes(dir, JfifWithIptc({declared, Ds(26, "bl\xE5")}), record);
        ASSERT_TRUE(s.ok) << s.outcome.Message();
        EXPECT_EQ(s.after, JfifWithIptc({declared, RecordDatasets(record), Ds(26, "bl\xE5")}));
    }
}

struct Refusal {
    const char* name;
    Bytes file;
    IptcStatus status;
    // The test calls this for each row, so the default has to be a function that does nothing; an
    // empty std::function would throw.
    std::function<void(CIptcData&)> edit = [](CIptcData&) {};
    // GoogleTest finds this by argument type and prints the row's name in place of a dump of the
    // file's bytes.
    friend void PrintTo(const Refusal& r, std::ostream* os) { *os << r.name; }
};

class SaveRefuses : public ::testing::TestWithParam<Refusal> {};

TEST_P(SaveRefuses, WithTheReasonAndTheFileByteForByte)
{
    CIptcData record;
    GetParam().edit(record);
    TempDir dir;
    const Saved s = SaveBytes(dir, GetParam().file, record);
    EXPECT_FALSE(s.ok);
    EXPECT_EQ(s.outcome.status, GetParam().status) << s.outcome.Message();
    // The message may say more than the status text, such as the system's reason, so it is
    // searched and not compared.
    EXPECT_NE(s.outcome.Message().find(StatusMessage(GetParam().status)), std::string::npos);
    EXPECT_EQ(s.after, GetParam().file);
}

// Each row is meant to fail for one reason only. In HighHalfOfTheSizeIsNotZero the low half is 7,
// the true length of the dataset, so reading that half alone would accept the file. A value of
// 32768 bytes is one more than a standard dataset can hold, because the top bit of its length
// marks the extended form.
INSTANTIATE_TEST_SUITE_P(
    Table, SaveRefuses,
    ::testing::Values(
        Refusal{"NoApp13BeforeSos", Jpeg({Jfif()}), IptcStatus::NoBlockToReplace},
        Refusal{"NoIptcResource", JfifApp13({Resource(0x03ED, "res")}), IptcStatus::NoBlockToReplace},
        Refusal{"OldDatasetsRunPastThePayload",
                Jpeg({Jfif(), Segment(0xED, Photoshop({SizedResource(0x0404, 40, Ds(5, "ab"))})),
                      Segment(0xDB, Bytes(64, 'q'))}),
                IptcStatus::BlockOverruns},
        Refusal{"BlockLengthPastTheImage",
                "\xFF\xD8" + Jfif() + "\xFF\xED" + Be16(2 + 14 + 10) +
                    Photoshop({SizedResource(0x0404, 0, "")}),
                IptcStatus::BlockOverruns},
        Refusal{"HighHalfOfTheSizeIsNotZero", JfifApp13({SizedResource(0x0404, 0x10000 + 7, Ds(5, "ab"))}),
                IptcStatus::ResourceTooLarge},
        Refusal{"ValueOf32768Bytes", JfifWithIptc({Ds(5, "a")}), IptcStatus::ValueTooLong,
                [](CIptcData& r) { r.m_strCaption = CString(std::string(32768, 'c')); }},
        Refusal{"DatasetsPast65535Bytes", JfifWithIptc({Ds(5, "a")}), IptcStatus::BlockTooLarge,
                [](CIptcData& r) {
                    // Each value is within the limit by itself; together, with two headers of five
                    // bytes, they come to 65544.
                    r.m_strCaption = CString(std::string(32767, 'c'));
                    r.m_strHeadline = CString(std::string(32767, 'h'));
                }},
        Refusal{"BrokenSegmentBeforeApp13", "\xFF\xD8" + Jfif() + "\x00\x01\x02\x03",
                IptcStatus::MalformedSegment}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Save, ABlockThatCannotBeMadeWholeIsNotWritten)
{
    const Bytes before = ReadFile(NORVANE_FIXTURES "/exif_iptc.jpg");
    // Every allocation in turn: the head, the new block's edit, the length
    // field's and the rest of the plan's. Any one refused ends the save
    // untouched.
    for (int nth = 1;; ++nth) {
        int count = 0;
        TempDir dir;
        Saved s{};
        {
            ScopedAllocHook hook([&](std::size_t) { return ++count == nth; });
            s = SaveBytes(dir, before, Captioned("memory"));
        }
        if (count < nth) {
            EXPECT_TRUE(s.ok);
            EXPECT_GT(nth, 3); // the head, the block, the length field
            break;
        }
        EXPECT_FALSE(s.ok) << "allocation " << nth;
        EXPECT_EQ(s.outcome.status, IptcStatus::OutOfMemory);
        EXPECT_EQ(s.after, before) << "allocation " << nth;
    }
}

TEST(Save, APathThatDoesNotExistGivesFalseAndCreatesNothing)
{
    TempDir dir;
    CIptcData record;
    IptcOutcome outcome;
    EXPECT_FALSE(record.SaveToFile(CString(dir.File("missing.jpg")), &outcome));
    EXPECT_EQ(outcome.status, IptcStatus::CannotOpen);
    EXPECT_EQ(outcome.osError, ENOENT);
    EXPECT_TRUE(ListDir(dir.Path()).empty());
}

TEST(Save, AFileThatCannotBeWrittenIsLeftAsItWas)
{
    const Bytes before = ReadFile(NORVANE_FIXTURES "/exif_iptc.jpg");
    TempDir dir;
    Saved s{};
    // Only the file is made read-only. Its directory still allows a new file to be renamed over
    // it, so the save has to respect the photo's own mode.
    if (::geteuid() != 0) {
        const std::string path = dir.File("photo.jpg");
        WriteFile(path, before);
        ::chmod(path.c_str(), 0444);
        CIptcData record;
        s.ok = record.SaveToFile(CString(path), &s.outcome);
        s.after = ReadFile(path);
    } else {
        // Root writes anything; the file layer's seam refuses instead.
        ScopedFileHook hook(
            [](file_faults::Op op, const CString&) { return op == file_faults::Op::OpenWrite ? EACCES : 0; });
        s = SaveBytes(dir, before, CIptcData{});
    }
    EXPECT_FALSE(s.ok);
    EXPECT_EQ(s.outcome.status, IptcStatus::ReadOnly);
    EXPECT_EQ(s.outcome.Message(), "the file is read-only: Permission denied");
    EXPECT_EQ(s.after, before);
}

TEST(Save, AWriteByAnotherProgramSinceTheReadIsNotLost)
{
    // Larger than the head's first read, so that the image data is copied.
    const Bytes before = "\xFF\xD8" + Jfif() + Segment(0xED, Photoshop({IptcResource({Ds(120, "old")})})) +
                         Segment(0xDA, Bytes("\x01\x01\x00\x00\x3F\x00", 6)) + Bytes(300000, '\x5A') +
                         "\xFF\xD9";
    // The other program writes once the save has read the file: before the
    // save opens it for writing, while the rest is copied from it, and
    // just before the replace (the new file's sync).
    for (const auto when : {file_faults::Op::OpenWrite, file_faults::Op::CopyRange, file_faults::Op::Flush}) {
        TempDir dir;
        const std::string path = dir.File("photo.jpg");
        WriteFile(path, before);
        bool written = false;
        ScopedFileHook hook([&](file_faults::Op op, const CString&) {
            if (op == when && !written) {
                // Set before the write, so the file is changed once even if the step is repeated.
                // Four extra bytes change its size as well as its time.
                written = true;
                WriteFile(path, before + "more");
            }
            return 0;
        });
        CIptcData record;
        IptcOutcome outcome;
        EXPECT_FALSE(record.SaveToFile(CString(path), &outcome));
        EXPECT_EQ(outcome.status, IptcStatus::FileChanged);
        EXPECT_EQ(ReadFile(path), before + "more");
        EXPECT_EQ(ListDir(dir.Path()), std::vector<std::string>{"photo.jpg"});
    }
}

TEST(Save, ReplacesTheTargetOfASymbolicLinkAndKeepsItsAttributes)
{
    TempDir dir;
    const std::string target = dir.File("photo.jpg");
    const std::string link = dir.File("link.jpg");
    WriteFile(target, ReadFile(NORVANE_FIXTURES "/exif_iptc.jpg"));
    ASSERT_EQ(::chmod(target.c_str(), 0640), 0);
    const bool root = ::geteuid() == 0;
    // Giving a file to another owner takes root, so ownership is checked only then.
    if (root) {
        ASSERT_EQ(::chown(target.c_str(), 1234, 5678), 0);
    }
    // A relative target, which is resolved from the link's directory and not from the working
    // directory.
    ASSERT_EQ(::symlink("photo.jpg", link.c_str()), 0);

    CIptcData record = Captioned("through the link");
    ASSERT_TRUE(record.SaveToFile(CString(link)));
    struct stat st {};
    // lstat looks at the link itself: a new file renamed onto the link's path would show up here
    // as a regular file.
    ASSERT_EQ(::lstat(link.c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    ASSERT_EQ(::stat(target.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    if (root) {
        EXPECT_EQ(st.st_uid, 1234u);
        EXPECT_EQ(st.st_gid, 5678u);
    }
    CIptcData loaded;
    ASSERT_TRUE(loaded.LoadFromFile(CString(target)));
    EXPECT_EQ(loaded.m_strCaption, "through the link");
    EXPECT_EQ(ListDir(dir.Path()), (std::vector<std::string>{"link.jpg", "photo.jpg"}));
}

// A replace by rename gives the path a new inode. Other hard links would go on showing the old
// photo, and without the right to create a sibling there is nothing to rename. In both cases the
// same inode must be rewritten.
TEST(Save, InPlaceWhenTheFileHasOtherLinksOrNoSiblingCanBeMade)
{
    for (const bool hardLink : {true, false}) {
        TempDir dir;
        const std::string path = dir.File("photo.jpg");
        WriteFile(path, ReadFile(NORVANE_FIXTURES "/exif_iptc.jpg"));
        const std::string other = dir.File("other.jpg");
        if (hardLink) {
            ASSERT_EQ(::link(path.c_str(), other.c_str()), 0);
        }
        struct stat st {};
        ASSERT_EQ(::stat(path.c_str(), &st), 0);
        const ino_t inode = st.st_ino;

        CIptcData record = Captioned("in place");
        BOOL ok = FALSE;
        IptcOutcome outcome;
        {
            // Only the run without a hard link refuses to create files; in the other the link
            // alone must lead to the save in place.
            ScopedFileHook hook([&](file_faults::Op op, const CString&) {
                return !hardLink && op == file_faults::Op::Create ? EACCES : 0;
            });
            ok = record.SaveToFile(CString(path), &outcome);
        }
        ASSERT_TRUE(ok);
        // Saved, and said to be saved in place, with the reason.
        EXPECT_EQ(outcome.status, IptcStatus::SavedInPlace);
        EXPECT_EQ(outcome.inPlace, hardLink ? InPlaceReason::HardLinks : InPlaceReason::DirectoryNotWritable);
        ASSERT_EQ(::stat(path.c_str(), &st), 0);
        EXPECT_EQ(st.st_ino, inode);
        CIptcData loaded;
        // Read through the second name where there is one, to show that both names still lead to
        // the same, new content.
        ASSERT_TRUE(loaded.LoadFromFile(CString(hardLink ? other : path)));
        EXPECT_EQ(loaded.m_strCaption, "in place");
        EXPECT_EQ(ListDir(dir.Path()).size(), hardLink ? 2u : 1u);
    }
}

TEST(Save, AFileOf4GiBOrMoreIsRefusedBeforeAnythingIsRead)
{
    TempDir dir;
    const std::string path = dir.File("huge.jpg");
    WriteFile(path, ReadFile(NORVANE_FIXTURES "/exif_iptc.jpg"));
    // Sparse: no disk is used for the hole.
    if (::truncate(path.c_str(), 0x100000000LL) != 0)
        GTEST_SKIP() << "no sparse file of 4 GiB on the file system of TMPDIR: the refusal is tested on one";
    CIptcData record;
    IptcOutcome outcome;
    EXPECT_FALSE(record.SaveToFile(CString(path), &outcome));
    EXPECT_EQ(outcome.status, IptcStatus::FileTooLarge);
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_size, 0x100000000LL);
}
