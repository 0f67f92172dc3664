// SPDX-License-Identifier: MIT
// Hostile files: every input gives a result and a clear reason, never hangs
// and never crashes, and a load that fails leaves the record as it was. The
// rows complement the format tables of read_test.cpp: limits of the length
// fields, nested offsets past the end, odd file kinds and paths, and every
// cut of the real fixtures through the real file path.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>
#include <functional>

#include "iptc_data.h"
#include "jpeg_builder.h"
#include "save_support.h"
#include "temp_dir.h"

using namespace fixture;

namespace {

void Prefill(CIptcData& r)
{
    r.m_strCity = "Before";
    r.m_saKeywords.Add("old");
}

bool Untouched(const CIptcData& r)
{
    CIptcData fresh;
    Prefill(fresh);
    return r.m_strCity == fresh.m_strCity && r.m_strByline.IsEmpty() && r.m_strCaption.IsEmpty() &&
           r.m_saKeywords == fresh.m_saKeywords && r.m_saSupplementalCategories.IsEmpty();
}

struct Loaded {
    BOOL ok = FALSE;
    IptcOutcome outcome;
    CIptcData record;
};

Loaded LoadPath(const std::string& path)
{
    Loaded l;
    Prefill(l.record);
    l.ok = l.record.LoadFromFile(CString(path), &l.outcome);
    return l;
}

// An APP13 segment whose Photoshop payload is given whole.
Bytes App13(const Bytes& payload)
{
    return Segment(0xED, payload);
}

Bytes Header()
{
    return "\xFF\xD8" + Jfif();
}

Bytes Ps(const Bytes& resources)
{
    return Bytes("Photoshop 3.0", 14) + resources;
}

} // namespace

struct HostileBytes {
    const char* name;
    Bytes image;
    IptcStatus status;
    const char* city;        // after the load; "Before" when it was not set
    std::size_t captionSize; // bytes of m_strCaption after the load
    friend void PrintTo(const HostileBytes& c, std::ostream* os) { *os << c.name; }
};

class HostileLoad : public ::testing::TestWithParam<HostileBytes> {
protected:
    TempDir dir;
};

TEST_P(HostileLoad, GivesAResultAndAReasonThroughTheFilePath)
{
    const auto& row = GetParam();
    const std::string path = dir.File("hostile.jpg");
    WriteFile(path, row.image);
    const Loaded l = LoadPath(path);
    EXPECT_EQ(l.outcome.status, row.status) << l.outcome.Message();
    EXPECT_EQ(!!l.ok, row.status == IptcStatus::Loaded || row.status == IptcStatus::NoIptcData);
    EXPECT_NE(l.outcome.Message().find(StatusMessage(row.status)), std::string::npos);
    if (!l.ok) {
        EXPECT_TRUE(Untouched(l.record));
    }
    EXPECT_EQ(l.record.m_strCity.Str(), row.city);
    EXPECT_EQ(l.record.m_strCaption.Size(), row.captionSize);
}

namespace {

const Bytes kCity = Ds(90, "Oslo");

std::vector<HostileBytes> HostileRows()
{
    using S = IptcStatus;
    const Bytes filler(70000, 'f');
    std::vector<HostileBytes> rows = {
        // Segment lengths at their limits.
        {"SegmentLength2", Jpeg({Jfif(), Segment(0xE1, ""), App13(Ps(IptcResource({kCity})))}), S::Loaded,
         "Oslo", 0},
        {"App13Length0xFFFF",
         Jpeg({Jfif(), App13(Ps(IptcResource({kCity}) + Resource(0x0425, Bytes(65485, 'p'), "", false)))}),
         S::Loaded, "Oslo", 0},
        {"App13Length0xFFFFPastTheEnd", Header() + "\xFF\xED\xFF\xFF" + Ps(IptcResource({kCity})),
         S::MalformedSegment, "Before", 0},
        {"ManyEmptySegments",
         [] {
             Bytes b = Header();
             for (int i = 0; i < 20000; ++i)
                 b += Segment(0xE5, "");
             return b + App13(Ps(IptcResource({kCity}))) + ScanTail();
         }(),
         S::Loaded, "Oslo", 0},
        {"FillBytesPastTheFirstRead",
         Header() + Bytes(300000, '\xFF') + App13(Ps(IptcResource({kCity}))) + ScanTail(), S::Loaded, "Oslo",
         0},
        {"FillBytesToTheEnd", Header() + Bytes(300000, '\xFF'), S::MalformedSegment, "Before", 0},
        // The block's own length at its limits.
        {"BlockLength0", Jpeg({Jfif(), App13(Ps(SizedResource(0x0404, 0, kCity)))}), S::Loaded, "Before", 0},
        {"BlockLength1", Jpeg({Jfif(), App13(Ps(SizedResource(0x0404, 1, kCity)))}), S::Loaded, "Before", 0},
        {"BlockLength0xFFFFPastTheSegment", Jpeg({Jfif(), App13(Ps(SizedResource(0x0404, 0xFFFF, kCity)))}),
         S::Loaded, "Oslo", 0},
        {"BlockLength0xFFFFToTheEnd", Header() + App13(Ps(SizedResource(0x0404, 0xFFFF, kCity))), S::Loaded,
         "Oslo", 0},
        // Only the low half of the resource size counts: 65,536 + k is a
        // block of k bytes.
        {"ResourceSize65536", Jpeg({Jfif(), App13(Ps(SizedResource(0x0404, 0x10000, kCity)))}), S::Loaded,
         "Before", 0},
        {"ResourceSize65536Plus7", Jpeg({Jfif(), App13(Ps(SizedResource(0x0404, 0x10007, kCity + kCity)))}),
         S::Loaded, "Oslo", 0},
        {"ResourceSize0xFFFFFFFF", Jpeg({Jfif(), App13(Ps(SizedResource(0x0404, 0xFFFFFFFF, kCity)))}),
         S::Loaded, "Oslo", 0},
        // Dataset lengths at their limits. The data of a dataset never runs
        // past the Photoshop data into the rest of the image.
        {"DatasetLength0xFFFFInsideTheImage",
         Header() + App13(Ps(SizedResource(0x0404, 0xFFFF, kCity + Bytes("\x1C\x02\x78\xFF\xFF", 5)))) +
             filler,
         S::Loaded, "Oslo", 0},
        {"DatasetLength0xFFFFOverSegments",
         Header() + PhotoshopSegments(SizedResource(0x0404, 0xFFFF, kCity + Bytes("\x1C\x02\x78\xFF\xFF", 5) + filler.substr(0, 0xFFFF)), {100, 40000}) + ScanTail(),
         S::Loaded, "Oslo", 0xFFFF},
        {"DatasetLength0xFFFFPastTheImage",
         Header() + App13(Ps(SizedResource(0x0404, 0xFFFF, kCity + Bytes("\x1C\x02\x78\xFF\xFF", 5)))) +
             filler.substr(0, 1000),
         S::Loaded, "Oslo", 0},
        {"DatasetLength0x8000", JfifWithIptc({kCity, Ds(120, Bytes(0x8000, 'c'))}), S::Loaded, "Oslo",
         0x8000},
        {"DatasetHeaderCutByTheEnd", Header() + App13(Ps(SizedResource(0x0404, 20, kCity + "\x1C\x02"))),
         S::Loaded, "Oslo", 0},
        // Nested offsets past the end.
        {"NameLength255", Jpeg({Jfif(), App13(Ps(Resource(0x0404, kCity, Bytes(255, 'n'))))}), S::Loaded,
         "Oslo", 0},
        {"NameLength255PastTheEnd", Header() + App13(Ps(Bytes("8BIM\x04\x04\xFF", 7) + "abc")), S::Loaded,
         "Before", 0},
        {"SizeFieldCutByTheEnd", Header() + App13(Ps(SizedResource(0x0404, 0, "").substr(0, 9))), S::Loaded,
         "Before", 0},
        {"BlockLengthByteAtTheEnd", Header() + App13(Ps(SizedResource(0x0404, 0, "").substr(0, 11))),
         S::Loaded, "Before", 0},
        // The resource header never reaches past the Photoshop data: bytes
        // behind the segment that would be its id and size are not read.
        {"ResourceHeaderBehindThePayload",
         Header() + App13(Ps("8BIM")) + SizedResource(0x0404, 9, kCity).substr(4), S::NoIptcResource, "Before",
         0},
        {"ResourceHeaderInTheNextSegment",
         Jpeg({Jfif(), PhotoshopSegments(SizedResource(0x0404, 9, kCity), {4})}), S::Loaded, "Oslo", 0},
        // Photoshop data over many segments, and segments cut short behind
        // the first one: the walk ends there with what it found.
        {"EveryByteInASegmentOfItsOwn",
         [] {
             const Bytes data = IptcResource({kCity, Ds(120, Bytes(3000, 'c'))});
             Bytes b = Header();
             for (const char ch : data)
                 b += App13(Ps(Bytes(1, ch)));
             return b + ScanTail();
         }(),
         S::Loaded, "Oslo", 3000},
        {"ManySignatureOnlySegments",
         [] {
             Bytes b = Header();
             for (int i = 0; i < 20000; ++i)
                 b += App13(Ps(""));
             return b + App13(Ps(IptcResource({kCity}))) + ScanTail();
         }(),
         S::Loaded, "Oslo", 0},
        {"SecondSegmentPastTheEnd",
         Header() + App13(Ps(SizedResource(0x0404, 0xFFFF, kCity))) + "\xFF\xED\xFF\xFF" + Ps(Ds(120, "cap")),
         S::Loaded, "Oslo", 0},
        {"SecondSegmentLength1", Header() + App13(Ps(SizedResource(0x0404, 0xFFFF, kCity))) + "\xFF\xED\x00\x01",
         S::Loaded, "Oslo", 0},
        {"SecondSegmentWithoutMarker", Header() + App13(Ps(SizedResource(0x0404, 0xFFFF, kCity))) + "junk",
         S::Loaded, "Oslo", 0},
        {"ResourceIdCutByTheEnd", Header() + App13(Ps(SizedResource(0x0404, 0, "").substr(0, 5))),
         S::NoIptcResource, "Before", 0},
        {"SignatureCutByTheEnd", Header() + App13("Photoshop 3."), S::NotPhotoshop, "Before", 0},
    };
    return rows;
}

} // namespace

INSTANTIATE_TEST_SUITE_P(Table, HostileLoad, ::testing::ValuesIn(HostileRows()),
                         [](const auto& info) { return std::string(info.param.name); });

// Every cut of each real file, loaded through the file path: up to the
// point where the walk has what it needs the file is malformed, from there
// on the answer is the whole file's.
TEST(HostileLoadCuts, EveryCutOfARealFileGivesTheWholeAnswerOrMalformed)
{
    const struct {
        const char* file;
        std::size_t enough; // the first cut that holds what the walk needs
        IptcStatus status;
    } rows[] = {
        {"exif_iptc.jpg", 418, IptcStatus::Loaded},     // the end of its APP13 segment
        {"exif_base.jpg", 505, IptcStatus::NoIptcData}, // its SOS marker
        {"plain_jfif.jpg", 277, IptcStatus::NoIptcData},
    };
    TempDir dir;
    const std::string path = dir.File("cut.jpg");
    for (const auto& row : rows) {
        const Bytes whole = ReadFile(std::string(NORVANE_FIXTURES "/") + row.file);
        const Loaded full = LoadPath(std::string(NORVANE_FIXTURES "/") + row.file);
        ASSERT_EQ(full.outcome.status, row.status) << row.file;
        for (std::size_t len = 0; len <= whole.size(); ++len) {
            WriteFile(path, whole.substr(0, len));
            const Loaded l = LoadPath(path);
            const IptcStatus want = len < 3            ? IptcStatus::NotJpeg
                                    : len < row.enough ? IptcStatus::MalformedSegment
                                                       : row.status;
            ASSERT_EQ(l.outcome.status, want) << row.file << " cut at " << len;
            if (l.ok) {
                EXPECT_EQ(l.record.m_strCity, full.record.m_strCity) << len;
                EXPECT_EQ(l.record.m_saKeywords, full.record.m_saKeywords) << len;
            } else {
                EXPECT_TRUE(Untouched(l.record)) << len;
            }
        }
    }
}

// Odd file kinds and paths. Each row makes its path in a fresh directory.
struct HostilePath {
    const char* name;
    std::function<std::string(const TempDir&)> make;
    IptcStatus status;
    int osError; // the system's error the outcome carries, 0 for none
    friend void PrintTo(const HostilePath& c, std::ostream* os) { *os << c.name; }
};

class HostileLoadPath : public ::testing::TestWithParam<HostilePath> {
protected:
    TempDir dir;
};

TEST_P(HostileLoadPath, GivesAResultAndAReasonAtOnce)
{
    const std::string path = GetParam().make(dir);
    const Loaded l = LoadPath(path);
    EXPECT_EQ(l.outcome.status, GetParam().status) << l.outcome.Message();
    EXPECT_EQ(l.outcome.osError, GetParam().osError) << l.outcome.Message();
    EXPECT_NE(l.outcome.Message().find(StatusMessage(GetParam().status)), std::string::npos);
    if (l.ok) {
        EXPECT_EQ(l.record.m_strCity.Str(), "Oslo");
    } else {
        EXPECT_TRUE(Untouched(l.record));
    }
}

namespace {

std::string Captioned(const TempDir& d, const std::string& name)
{
    const std::string path = d.File(name);
    WriteFile(path, JfifWithIptc({kCity}));
    return path;
}

std::string Sparse(const TempDir& d, const Bytes& head, long long size)
{
    const std::string path = d.File("sparse.jpg");
    WriteFile(path, head);
    if (::truncate(path.c_str(), size) != 0)
        ADD_FAILURE() << "cannot make a sparse file of " << size << " bytes";
    return path;
}

std::vector<HostilePath> PathRows()
{
    using S = IptcStatus;
    return {
        {"EmptyFile",
         [](const TempDir& d) {
             WriteFile(d.File("empty.jpg"), "");
             return d.File("empty.jpg");
         },
         S::NotJpeg, 0},
        // SOI with no marker behind it: the load and the save say the same.
        {"SoiThenNoMarker",
         [](const TempDir& d) {
             WriteFile(d.File("soi.jpg"), Bytes("\xFF\xD8\x00\x00\x00\x00\x00\x00", 8));
             return d.File("soi.jpg");
         },
         S::NotJpeg, 0},
        {"SoiAlone",
         [](const TempDir& d) {
             WriteFile(d.File("soi.jpg"), "\xFF\xD8");
             return d.File("soi.jpg");
         },
         S::NotJpeg, 0},
        {"SymlinkLoop",
         [](const TempDir& d) {
             (void)::symlink(d.File("b").c_str(), d.File("a").c_str());
             (void)::symlink(d.File("a").c_str(), d.File("b").c_str());
             return d.File("a");
         },
         S::CannotOpen, ELOOP},
        {"DanglingSymlink",
         [](const TempDir& d) {
             (void)::symlink(d.File("gone").c_str(), d.File("link").c_str());
             return d.File("link");
         },
         S::CannotOpen, ENOENT},
        {"SymlinkToADirectory",
         [](const TempDir& d) {
             ::mkdir(d.File("dir").c_str(), 0700);
             (void)::symlink(d.File("dir").c_str(), d.File("link").c_str());
             return d.File("link");
         },
         S::NotRegularFile, 0},
        {"SymlinkToAFifo",
         [](const TempDir& d) {
             ::mkfifo(d.File("fifo").c_str(), 0600);
             (void)::symlink(d.File("fifo").c_str(), d.File("link").c_str());
             return d.File("link");
         },
         S::NotRegularFile, 0},
        {"Socket",
         [](const TempDir& d) {
             const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
             sockaddr_un addr{};
             addr.sun_family = AF_UNIX;
             const std::string p = d.File("sock");
             p.copy(addr.sun_path, sizeof addr.sun_path - 1);
             (void)::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
             ::close(fd);
             return p;
         },
         S::NotRegularFile, 0},
        {"CharacterDevice", [](const TempDir&) { return std::string("/dev/null"); }, S::NotRegularFile, 0},
        {"FileUsedAsADirectory", [](const TempDir& d) { return Captioned(d, "photo.jpg") + "/"; },
         S::CannotOpen, ENOTDIR},
        {"PathTooLong", [](const TempDir& d) { return d.File(std::string(5000, 'x')); }, S::CannotOpen,
         ENAMETOOLONG},
        {"NameWithSpaces", [](const TempDir& d) { return Captioned(d, "my holiday photo .jpg"); }, S::Loaded,
         0},
        {"NameWithNewlines", [](const TempDir& d) { return Captioned(d, "line\none\r\n.jpg"); }, S::Loaded,
         0},
        {"NameNotUtf8", [](const TempDir& d) { return Captioned(d, "\xFF\xFE\xC3(\x80.jpg"); }, S::Loaded, 0},
        {"NameOf255Bytes", [](const TempDir& d) { return Captioned(d, std::string(251, 'n') + ".jpg"); },
         S::Loaded, 0},
        {"NameStartingWithADash", [](const TempDir& d) { return Captioned(d, "-rf.jpg"); }, S::Loaded, 0},
        // Sparse files: a large file is answered from its beginning.
        {"SparseJustBelow4GiB",
         [](const TempDir& d) { return Sparse(d, JfifWithIptc({kCity}), 0xFFFFFFFFLL); }, S::Loaded, 0},
        {"SparseJustBelow4GiBOfZeros", [](const TempDir& d) { return Sparse(d, Header(), 0xFFFFFFFFLL); },
         S::MalformedSegment, 0},
        {"Sparse5GiB", [](const TempDir& d) { return Sparse(d, JfifWithIptc({kCity}), 5LL << 30); },
         S::FileTooLarge, 0},
    };
}

} // namespace

INSTANTIATE_TEST_SUITE_P(Table, HostileLoadPath, ::testing::ValuesIn(PathRows()),
                         [](const auto& info) { return std::string(info.param.name); });

// The save over the same hostile images: either it refuses, with a reason,
// and the file is byte for byte as it was, or it saves and the file reads
// back with what was saved. Nothing else is left in the directory.
class HostileSave : public ::testing::TestWithParam<HostileBytes> {
protected:
    TempDir dir;
};

namespace {

CIptcData Edited()
{
    CIptcData r;
    r.m_strCaption = "saved caption";
    r.m_saKeywords.Add("k1");
    r.m_saKeywords.Add("k2");
    return r;
}

// Saves into a copy of the bytes; checks the rule above and gives the status.
IptcStatus SaveChecked(const TempDir& dir, const Bytes& image, const std::string& name = "hostile.jpg")
{
    const std::string path = dir.File(name);
    WriteFile(path, image);
    CIptcData record = Edited();
    IptcOutcome outcome;
    const BOOL ok = record.SaveToFile(CString(path), &outcome);
    EXPECT_EQ(ListDir(dir.Path()), std::vector<std::string>{name});
    EXPECT_STRNE(StatusMessage(outcome.status), "");
    if (!ok) {
        EXPECT_NE(outcome.status, IptcStatus::Saved);
        EXPECT_EQ(ReadFile(path), image) << outcome.Message();
        return outcome.status;
    }
    EXPECT_EQ(outcome.status, IptcStatus::Saved);
    const Loaded back = LoadPath(path);
    if (back.outcome.status == IptcStatus::Loaded) {
        EXPECT_EQ(back.record.m_strCaption.Str(), "saved caption");
        EXPECT_EQ(back.record.m_saKeywords.GetSize(), 3); // the prefilled one, then k2, k1
    }
    return outcome.status;
}

} // namespace

TEST_P(HostileSave, RefusesLeavingTheFileOrSavesWhatReadsBack)
{
    SaveChecked(dir, GetParam().image);
}

INSTANTIATE_TEST_SUITE_P(Table, HostileSave, ::testing::ValuesIn(HostileRows()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(HostileSaveCuts, EveryCutOfARealFileIsRefusedUntouchedOrSaved)
{
    const Bytes whole = ReadFile(NORVANE_FIXTURES "/exif_iptc.jpg");
    for (std::size_t len = 0; len <= whole.size(); ++len) {
        TempDir dir;
        const IptcStatus status = SaveChecked(dir, whole.substr(0, len));
        // Up to the end of its APP13 segment the file is malformed; without
        // SOI and a marker's first byte it is no JPEG, as to the load.
        EXPECT_EQ(status, len < 3     ? IptcStatus::NotJpeg
                          : len < 418 ? IptcStatus::MalformedSegment
                                      : IptcStatus::Saved)
            << len;
    }
}

TEST(HostileSaveCuts, EveryCutOfAFileOfSeveralPhotoshopSegmentsIsRefusedUntouchedOrSaved)
{
    const Bytes data = Resource(0x03ED, Bytes(16, 'r')) + IptcResource({kCity, Ds(120, "old caption")}) +
                       Resource(0x0409, Bytes(40, 't'));
    const Bytes whole = Jpeg({Jfif(), PhotoshopSegments(data, {30, 50}), Segment(0xDB, Bytes(8, 'q'))});
    for (std::size_t len = 0; len <= whole.size(); ++len) {
        TempDir dir;
        const IptcStatus status = SaveChecked(dir, whole.substr(0, len));
        // Once the first segment is whole the block is found: the cut-off
        // data behind it is carried as it is, or refused.
        if (len >= 2 + 18 + 4 + 14 + 30) {
            EXPECT_TRUE(status == IptcStatus::Saved || status == IptcStatus::BlockOverruns ||
                        status == IptcStatus::DatasetOverruns || status == IptcStatus::NoBlockToReplace)
                << len << ": " << StatusMessage(status);
        }
    }
}

TEST(HostileSaveBlock, ADatasetCutOffByTheBlocksEndIsRefused)
{
    // The copyright's length runs past the block into the bytes behind it;
    // carried into a new block it would read back in place of the value
    // just written.
    const Bytes datasets = kCity + Bytes("\x1C\x02\x74\x00\x20", 5);
    const Bytes image = Jpeg({Jfif(), App13(Ps(SizedResource(0x0404, 9 + 5, datasets) + Bytes(40, 'z')))});
    TempDir dir;
    EXPECT_EQ(SaveChecked(dir, image), IptcStatus::DatasetOverruns);
}

// Odd file kinds and paths for the save: a reason, nothing created, and a
// regular file left as it was.
class HostileSavePath : public ::testing::TestWithParam<HostilePath> {
protected:
    TempDir dir;
};

TEST_P(HostileSavePath, RefusesWithAReasonAndCreatesNothing)
{
    const std::string path = GetParam().make(dir);
    const auto before = ListDir(dir.Path());
    struct stat st {};
    const bool regular = ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
    const Bytes content = regular && st.st_size < (1 << 20) ? ReadFile(path) : Bytes();
    CIptcData record = Edited();
    IptcOutcome outcome;
    EXPECT_FALSE(record.SaveToFile(CString(path), &outcome));
    EXPECT_EQ(outcome.status, GetParam().status) << outcome.Message();
    EXPECT_EQ(outcome.osError, GetParam().osError) << outcome.Message();
    EXPECT_EQ(ListDir(dir.Path()), before);
    if (regular && st.st_size < (1 << 20)) {
        EXPECT_EQ(ReadFile(path), content);
    }
}

namespace {

std::vector<HostilePath> SavePathRows()
{
    using S = IptcStatus;
    std::vector<HostilePath> rows;
    for (const char* name :
         {"EmptyFile", "SoiThenNoMarker", "SoiAlone", "SymlinkLoop", "DanglingSymlink", "SymlinkToADirectory",
          "SymlinkToAFifo", "Socket", "CharacterDevice", "FileUsedAsADirectory", "PathTooLong", "Sparse5GiB"})
        for (const auto& row : PathRows())
            if (std::string(row.name) == name)
                rows.push_back(row);
    rows.push_back({"Directory",
                    [](const TempDir& d) {
                        ::mkdir(d.File("dir").c_str(), 0700);
                        return d.File("dir");
                    },
                    S::NotRegularFile, 0});
    rows.push_back({"Fifo",
                    [](const TempDir& d) {
                        ::mkfifo(d.File("fifo").c_str(), 0600);
                        return d.File("fifo");
                    },
                    S::NotRegularFile, 0});
    rows.push_back({"Sparse4GiB",
                    [](const TempDir& d) { return Sparse(d, JfifWithIptc({kCity}), 0x100000000LL); },
                    S::FileTooLarge, 0});
    return rows;
}

} // namespace

INSTANTIATE_TEST_SUITE_P(Table, HostileSavePath, ::testing::ValuesIn(SavePathRows()),
                         [](const auto& info) { return std::string(info.param.name); });

// Names that are hard on the temporary file beside the original.
TEST(HostileSaveNames, OddNamesSaveAndLeaveNoTemporaryFile)
{
    for (const std::string& name :
         std::vector<std::string>{"my holiday photo .jpg", "line\none\r\n.jpg", "\xFF\xFE\xC3(\x80.jpg",
                                  "-rf.jpg", std::string(251, 'n') + ".jpg"}) {
        TempDir dir;
        EXPECT_EQ(SaveChecked(dir, JfifWithIptc({kCity}), name), IptcStatus::Saved) << name;
    }
}

// What another program does to the file between the save's read and its
// write: the save refuses, and what the other program left stays.
TEST(HostileSaveRace, AFileChangedBetweenTheReadAndTheWriteIsNotOverwritten)
{
    const Bytes before = JfifWithIptc({kCity});
    const struct {
        const char* name;
        std::function<void(const std::string&)> change;
        IptcStatus status;
    } rows[] = {
        {"ReplacedByADirectory",
         [](const std::string& p) {
             ::unlink(p.c_str());
             ::mkdir(p.c_str(), 0700);
         },
         IptcStatus::CannotOpen},
        {"ReplacedByAFifo",
         [](const std::string& p) {
             ::unlink(p.c_str());
             ::mkfifo(p.c_str(), 0600);
         },
         IptcStatus::CannotOpen},
        {"Removed", [](const std::string& p) { ::unlink(p.c_str()); }, IptcStatus::CannotOpen},
        {"ReplacedByRenameSameSize",
         [&](const std::string& p) {
             Bytes other = before;
             other[other.size() - 3] ^= 1;
             WriteFile(p + ".new", other);
             ::rename((p + ".new").c_str(), p.c_str());
         },
         IptcStatus::FileChanged},
        {"RewrittenInPlaceSameSize",
         [&](const std::string& p) {
             const int fd = ::open(p.c_str(), O_WRONLY);
             (void)!::pwrite(fd, "Z", 1, static_cast<off_t>(before.size() - 3));
             struct timespec later[2] = {{0, UTIME_OMIT}, {0, 0}};
             ::clock_gettime(CLOCK_REALTIME, &later[1]);
             later[1].tv_sec += 5; // a clock tick the save can see
             ::futimens(fd, later);
             ::close(fd);
         },
         IptcStatus::FileChanged},
    };
    for (const auto& row : rows) {
        TempDir dir;
        const std::string path = dir.File("photo.jpg");
        WriteFile(path, before);
        bool done = false;
        ScopedFileHook hook([&](file_faults::Op op, const CString&) {
            if (op == file_faults::Op::OpenWrite && !done) {
                done = true;
                row.change(path);
            }
            return 0;
        });
        struct stat st {};
        CIptcData record = Edited();
        IptcOutcome outcome;
        EXPECT_FALSE(record.SaveToFile(CString(path), &outcome)) << row.name;
        EXPECT_EQ(outcome.status, row.status) << row.name << ": " << outcome.Message();
        EXPECT_TRUE(done) << row.name;
        EXPECT_EQ(ListDir(dir.Path()),
                  (::lstat(path.c_str(), &st) == 0 ? std::vector<std::string>{"photo.jpg"}
                                                   : std::vector<std::string>{}))
            << row.name;
        if (::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
            EXPECT_NE(ReadFile(path), before) << row.name; // the other program's bytes
            EXPECT_EQ(ReadFile(path).size(), before.size()) << row.name;
        }
    }
}
