// SPDX-License-Identifier: MIT
// The save that plans on the file's head and copies the rest: for heads of
// every shape over a large tail, the file written is byte for byte what the
// plan gives applied to the whole file in memory; a load's photo is not
// read again by the save; a killed save of a 1 GB photo leaves the old or
// the new file and nothing else.
#include <csignal>
#include <cstdint>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <random>
#include <sys/wait.h>
#include <unistd.h>

#include "iptc_data.h"
#include "jpeg_builder.h"
#include "save.h"
#include "save_support.h"
#include "skips.h"
#include "temp_dir.h"

using namespace fixture;
using file_faults::Op;

namespace {

// Scan data as a camera writes it: noise, any FF stuffed with 00; then EOI.
Bytes ScanData(std::size_t n)
{
    Bytes b = Segment(0xDA, Bytes("\x01\x01\x00\x00\x3F\x00", 6));
    b.reserve(b.size() + n + n / 128 + 2);
    std::uint32_t x = 0x2545F491u;
    while (b.size() < n) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        b += static_cast<char>(x);
        if (static_cast<BYTE>(x) == 0xFF)
            b += '\0';
    }
    return b + "\xFF\xD9";
}

// APP segments of the largest size, `total` bytes in all.
Bytes LargeSegments(BYTE code, const Bytes& signature, std::size_t total)
{
    Bytes out;
    for (unsigned k = 0; out.size() < total; ++k)
        out += Segment(code, signature + Bytes(65533 - signature.size(), static_cast<char>('a' + k % 26)));
    return out;
}

const Bytes kXmpExtension("http://ns.adobe.com/xmp/extension/", 35);
const Bytes kXmp =
    Segment(0xE1, Bytes("http://ns.adobe.com/xap/1.0/", 29) +
                      "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF "
                      "xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\"/></x:xmpmeta>");
const Bytes kTables = Segment(0xDB, Bytes(65, '\x01'));

Bytes Iptc(const char* caption)
{
    return Segment(0xED, Photoshop({Resource(0x03ED, Bytes(16, '\x02')),
                                    IptcResource({Ds(0, Be16(4)), Ds(120, caption), Ds(25, "old")})}));
}

CIptcData NewRecord()
{
    CIptcData r;
    r.m_strCaption = "Streamed caption";
    r.m_strCity = "Tromso";
    r.m_saKeywords.Add("aurora");
    return r;
}

// The plan made on the whole file in memory, applied there.
Bytes InMemory(const CIptcData& record, const Bytes& before, BOOL create)
{
    SavePlan plan;
    ULONGLONG offset = 0;
    EXPECT_TRUE(PlanSave(record, View(before), create != FALSE, plan, offset).Ok());
    return plan.edits.Apply(before);
}

TEST(StreamedSave, EveryHeadOverALargeTailGivesTheInMemoryPlansFile)
{
    const Bytes tail = ScanData(8 << 20);
    const Bytes soi = "\xFF\xD8";
    const struct {
        const char* name;
        Bytes bytes;
        BOOL create;
    } cases[] = {
        {"IPTC early", soi + Jfif() + ExifApp1() + Iptc("early") + kTables + tail, FALSE},
        {"IPTC behind 10 MB of APP1",
         soi + Jfif() + ExifApp1() + LargeSegments(0xE1, kXmpExtension, 10 << 20) + Iptc("far") + kTables +
             tail,
         FALSE},
        {"a large APP2 behind the IPTC",
         soi + Jfif() + Iptc("before") + LargeSegments(0xE2, Bytes("MPF", 4), 2 << 20) + kTables + tail,
         FALSE},
        {"several Photoshop segments",
         soi + Jfif() + Segment(0xED, Photoshop({Resource(0x03ED, Bytes(16, '\x02'))})) + Iptc("second") +
             kTables + tail,
         TRUE},
        {"XMP and Exif", soi + Jfif() + ExifApp1() + kXmp + Iptc("with XMP") + kTables + tail, FALSE},
        {"a block created behind 3 MB of APP1",
         soi + Jfif() + LargeSegments(0xE1, kXmpExtension, 3 << 20) + kTables + tail, TRUE},
    };
    const CIptcData record = NewRecord();
    for (const auto& c : cases) {
        for (const bool handOver : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (handOver ? ", the load's photo" : ", read by the save"));
            TempDir dir;
            const std::string path = dir.File("photo.jpg");
            WriteFile(path, c.bytes);
            CLoadedPhoto photo;
            CIptcData loaded;
            if (handOver)
                loaded.LoadFromFile(CString(path), nullptr, photo);
            IptcOutcome outcome;
            CIptcData r = record;
            const BOOL ok = handOver ? r.SaveToFile(CString(path), &outcome, c.create, photo)
                                     : r.SaveToFile(CString(path), &outcome, c.create);
            ASSERT_TRUE(ok) << outcome.Message();
            EXPECT_EQ(outcome.status, IptcStatus::Saved);
            const Bytes after = ReadFile(path);
            const Bytes expected = InMemory(record, c.bytes, c.create);
            ASSERT_EQ(after.size(), expected.size());
            EXPECT_TRUE(after == expected) << "the saved file differs from the plan's";
            EXPECT_EQ(ListDir(dir.Path()), std::vector<std::string>{"photo.jpg"});
            if (!handOver && NeedTool("exiv2", "it reads the streamed caption back")) {
                const std::string peer = fixture::Run("exiv2 -q -pi '" + path + "' 2>/dev/null");
                EXPECT_NE(peer.find("Streamed caption"), std::string::npos) << peer;
            }
        }
    }
}

// The save takes the load's photo as it is, reading nothing more of it;
// a photo changed since the load is not saved into.
TEST(StreamedSave, TheLoadsPhotoIsNotReadAgain)
{
    const Bytes before = "\xFF\xD8" + Jfif() + Iptc("old") + kTables + ScanData(1 << 20);
    TempDir dir;
    const std::string path = dir.File("photo.jpg");
    WriteFile(path, before);
    CIptcData record;
    CLoadedPhoto photo;
    ASSERT_TRUE(record.LoadFromFile(CString(path), nullptr, photo));
    ASSERT_TRUE(photo.IsValid());
    record.m_strCaption = "new";
    int reads = 0;
    {
        ScopedFileHook hook([&](Op op, const CString&) {
            reads += op == Op::Read ? 1 : 0;
            return 0;
        });
        ASSERT_TRUE(record.SaveToFile(CString(path), nullptr, FALSE, photo));
    }
    EXPECT_EQ(reads, 0);
    EXPECT_FALSE(photo.IsValid()) << "a photo once saved is used up";
    EXPECT_EQ(ReadFile(path), InMemory(record, before, FALSE));

    // Another program writes to the photo between the load and the save.
    ASSERT_TRUE(record.LoadFromFile(CString(path), nullptr, photo));
    const Bytes changed = ReadFile(path) + "later";
    WriteFile(path, changed);
    IptcOutcome outcome;
    EXPECT_FALSE(record.SaveToFile(CString(path), &outcome, FALSE, photo));
    EXPECT_EQ(outcome.status, IptcStatus::FileChanged);
    EXPECT_EQ(ReadFile(path), changed);
    EXPECT_FALSE(photo.IsValid());
}

// A child saves a sparse photo of 1 GB and is killed at a random moment of
// the save: the photo is then the old file or the new one, and no other
// file is left.
TEST(StreamedSave, AKilledSaveOfA1GBPhotoLeavesTheOldOrTheNewFile)
{
    constexpr off_t kSize = off_t{1} << 30;
    const Bytes head =
        "\xFF\xD8" + Jfif() + Iptc("old") + kTables + Segment(0xDA, Bytes("\x01\x01\x00\x00\x3F\x00", 6));
    // On tmpfs where there is one: what is tested is the replace, and there
    // the gigabyte costs no disk writes.
    TempDir dir(::access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "");
    const std::string path = dir.File("big.jpg");
    auto writeOld = [&] {
        WriteFile(path, head);
        ASSERT_EQ(::truncate(path.c_str(), kSize - 2), 0);
        const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::write(fd, "\xFF\xD9", 2), 2);
        ::close(fd);
    };
    // What the old and the new file begin and end with.
    auto probe = [&](Bytes& start, Bytes& end, off_t& size) {
        const int fd = ::open(path.c_str(), O_RDONLY);
        ASSERT_GE(fd, 0);
        struct stat st {};
        ::fstat(fd, &st);
        size = st.st_size;
        start.assign(4096, '\0');
        start.resize(static_cast<std::size_t>(::pread(fd, start.data(), start.size(), 0)));
        end.assign(64, '\0');
        end.resize(static_cast<std::size_t>(::pread(fd, end.data(), end.size(), size > 64 ? size - 64 : 0)));
        ::close(fd);
    };
    writeOld();
    Bytes oldStart, oldEnd, newStart, newEnd;
    off_t oldSize = 0, newSize = 0;
    probe(oldStart, oldEnd, oldSize);
    const auto t0 = std::chrono::steady_clock::now();
    CIptcData r = NewRecord();
    ASSERT_TRUE(r.SaveToFile(CString(path)));
    const auto took = std::chrono::steady_clock::now() - t0;
    probe(newStart, newEnd, newSize);
    ASSERT_NE(newStart, oldStart);

    std::mt19937 rng(2026);
    // Over the save and a little past it, so that some runs end after it.
    const auto span = std::chrono::duration_cast<std::chrono::microseconds>(took).count() * 6 / 5;
    std::uniform_int_distribution<long long> delay(0, span);
    int olds = 0, news = 0, leftovers = 0;
    for (int i = 0; i < 4; ++i) {
        writeOld();
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            CIptcData c = NewRecord();
            c.SaveToFile(CString(path));
            ::_exit(0);
        }
        ::usleep(static_cast<useconds_t>(delay(rng)));
        ::kill(child, SIGKILL);
        int wstatus = 0;
        ::waitpid(child, &wstatus, 0);
        Bytes start, end;
        off_t size = 0;
        probe(start, end, size);
        const bool isOld = start == oldStart && end == oldEnd && size == oldSize;
        const bool isNew = start == newStart && end == newEnd && size == newSize;
        EXPECT_TRUE(isOld || isNew) << "run " << i << ": a torn file";
        olds += isOld;
        news += isNew;
        for (const auto& name : ListDir(dir.Path()))
            if (name != "big.jpg") {
                ADD_FAILURE() << "run " << i << " left " << name;
                ++leftovers;
                ::unlink(dir.File(name).c_str());
            }
    }
    std::cout << "[ figures  ] 1 GB kill runs: old=" << olds << " new=" << news << " left=" << leftovers
              << " (save took " << std::chrono::duration_cast<std::chrono::milliseconds>(took).count()
              << " ms)\n";
}

} // namespace
