// SPDX-License-Identifier: MIT
// The head read by segment headers: every byte it holds is the file's, the
// payloads the walks look into are there whole, and a load over the head
// comes to the same result as a load over the whole file.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <vector>

#include "fault_hooks.h"
#include "file_head.h"
#include "iptc_data.h"
#include "jpeg_builder.h"
#include "load_reads.h"
#include "temp_dir.h"

using namespace fixture;

namespace {

// APP1 payloads the test's walk would look into: XMP. And every APP13.
const Bytes kXmpSignature("http://ns.adobe.com/xap/1.0/", 29);
bool Want(BYTE code, const BYTE* first, std::size_t n)
{
    return code == 0xED ||
           (code == 0xE1 && n >= kXmpSignature.size() &&
            Bytes(reinterpret_cast<const char*>(first), kXmpSignature.size()) == kXmpSignature);
}

// Extended-XMP-like APP1 segments of the largest size, `total` bytes in all.
Bytes LargeApp1s(std::size_t total)
{
    Bytes out;
    for (unsigned k = 0; out.size() < total; ++k)
        out += Segment(0xE1, "http://ns.adobe.com/xmp/extension/" +
                                 Bytes(65533 - 34, static_cast<char>('a' + k % 26)));
    return out;
}

// Scan data behind SOS: n bytes with no marker among them, then EOI.
Bytes Scan(std::size_t n)
{
    Bytes b = Segment(0xDA, Bytes("\x01\x01\x00\x00\x3F\x00", 6));
    for (std::size_t i = 0; i < n; ++i)
        b += static_cast<char>(i * 7 % 251);
    return b + "\xFF\xD9";
}

const Bytes kIptc = Segment(0xED, Photoshop({IptcResource({Ds(120, "caption"), Ds(25, "kw")})}));
// An APP13 larger than a header's read: a 20 KB thumbnail resource first.
const Bytes kThumbnailIptc = Segment(
    0xED, Photoshop({Resource(0x0409, Bytes(20000, '\3')), IptcResource({Ds(120, "far"), Ds(25, "k2")})}));

struct HeadCase {
    const char* name;
    Bytes bytes;
    std::size_t mostRead;    // the head reads at most this many bytes of the file
    bool reachesIptc = true; // the walk gets as far as the IPTC segment
    bool needsAll = false;   // the walk over the head asks for the whole file
};

Bytes XmpSegment()
{
    return Segment(0xE1, kXmpSignature + Bytes(60000, 'x'));
}

std::vector<HeadCase> Cases()
{
    const Bytes xmp = XmpSegment();
    const Bytes ps2 = Segment(0xED, Photoshop({Resource(0x03ED, Bytes(16, '\1'))}));
    return {
        {"IPTC early", "\xFF\xD8" + Jfif() + kIptc + Segment(0xDB, Bytes(64, '\2')) + Scan(300000), 65536},
        {"IPTC behind 10 MB of APP1",
         "\xFF\xD8" + Jfif() + ExifApp1() + LargeApp1s(10 << 20) + kIptc + Scan(100000),
         65536 + 161 * 4096 + 4096},
        {"several Photoshop segments", "\xFF\xD8" + Jfif() + LargeApp1s(200000) + ps2 + kIptc + Scan(100000),
         65536 + 4 * 4096 + 4096},
        {"a thumbnail ahead of the IPTC resource",
         "\xFF\xD8" + Jfif() + LargeApp1s(100000) + kThumbnailIptc + Scan(1000),
         65536 + 2 * 4096 + kThumbnailIptc.size() + 4096},
        {"XMP and Exif read",
         "\xFF\xD8" + Jfif() + ExifApp1() + LargeApp1s(100000) + xmp + kIptc + Scan(1000),
         65536 + 2 * 4096 + 60000 + 4096},
        {"fill bytes before markers",
         "\xFF\xD8\xFF\xFF" + Jfif().substr(1) + LargeApp1s(100000) + "\xFF\xFF" + kIptc.substr(1) +
             Scan(1000),
         65536 + 2 * 4096 + 4096},
        {"a segment runs past the end",
         "\xFF\xD8" + Jfif() + LargeApp1s(100000) + Bytes("\xFF\xED\xFF\xF0", 4), 200000, false, true},
        // The Photoshop data ends where the head does: a segment further on
        // could hold another IPTC resource, which the load reads too.
        {"no SOS", "\xFF\xD8" + Jfif() + LargeApp1s(100000) + kIptc, 200000, true, true},
        {"no marker where one should be", "\xFF\xD8" + Jfif() + LargeApp1s(100000) + "xx" + kIptc,
         65536 + 2 * 4096, false},
        {"smaller than the first read", "\xFF\xD8" + Jfif() + kIptc + Scan(100), 65536},
    };
}

TEST(FileHead, HoldsTheFileWhereItReadAndLoadsAsTheWholeFile)
{
    const Bytes xmp = XmpSegment();
    for (const auto& c : Cases()) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const std::string path = dir.File("photo.jpg");
        WriteFile(path, c.bytes);
        CFile file;
        ASSERT_TRUE(file.Open(CString(path), CFile::modeRead));
        FileHead head;
        ASSERT_TRUE(head.Read(file, file.GetLength(), Want).Ok());

        const ImageView view = head.View();
        std::size_t read = view.size;
        for (const auto& h : head.Holes()) {
            ASSERT_LE(h.end, view.size);
            read -= h.end - h.begin;
        }
        EXPECT_LE(read, c.mostRead);
        auto held = [&](std::size_t at, std::size_t n) {
            const BYTE* p = head.Held(at, n);
            return p ? Bytes(reinterpret_cast<const char*>(p), n) : Bytes("(not held)");
        };
        std::size_t from = 0; // each run between the holes is the file's
        for (const auto& h : head.Holes()) {
            EXPECT_EQ(held(from, h.begin - from), c.bytes.substr(from, h.begin - from));
            from = h.end;
        }
        EXPECT_EQ(held(from, view.size - from), c.bytes.substr(from, view.size - from));
        EXPECT_EQ(view.complete, head.Holes().empty() && view.size == c.bytes.size());

        // What a walk would look into was read whole (the walk does not get
        // past a missing marker).
        if (const auto at = c.bytes.find(kIptc); at != Bytes::npos && c.reachesIptc) {
            EXPECT_TRUE(head.Filled(at, kIptc.size()));
        }
        if (const auto at = c.bytes.find(xmp); at != Bytes::npos) {
            EXPECT_TRUE(head.Filled(at, xmp.size()));
        }

        CIptcData fromHead, fromFile;
        IptcOutcome headOutcome, fileOutcome;
        BOOL headOk = fromHead.LoadFromImage(view, &headOutcome);
        // A broken file needs all of it to tell what is broken.
        EXPECT_EQ(headOutcome.status == IptcStatus::NeedMore, c.needsAll) << headOutcome.Message();
        if (headOutcome.status == IptcStatus::NeedMore) {
            ASSERT_TRUE(head.ReadAll(file).Ok());
            headOk = fromHead.LoadFromImage(head.View(), &headOutcome);
        }
        const BOOL fileOk = fromFile.LoadFromFile(CString(path), &fileOutcome);
        EXPECT_EQ(headOk, fileOk);
        EXPECT_EQ(headOutcome.status, fileOutcome.status) << headOutcome.Message();
        EXPECT_EQ(headOutcome.offset, fileOutcome.offset);
        EXPECT_EQ(fromHead.m_strCaption, fromFile.m_strCaption);
        EXPECT_EQ(fromHead.m_saKeywords.GetSize(), fromFile.m_saKeywords.GetSize());
    }
}

bool WantNothing(BYTE, const BYTE*, std::size_t)
{
    return false;
}

struct Loaded {
    BOOL ok = FALSE;
    IptcOutcome outcome;
    CIptcData record;
};

// A head without the payloads the walk looks into: the walk meets a hole
// and concludes nothing, leaving the record as it was; once the head is
// read whole, the load is the whole file's.
TEST(FileHead, AWalkThatMeetsAHoleConcludesNothing)
{
    int metHole = 0;
    for (const auto& c : Cases()) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const std::string path = dir.File("photo.jpg");
        WriteFile(path, c.bytes);
        Loaded whole;
        whole.ok = whole.record.LoadFromFile(CString(path), &whole.outcome);

        CFile file;
        ASSERT_TRUE(file.Open(CString(path), CFile::modeRead));
        FileHead head;
        ASSERT_TRUE(head.Read(file, file.GetLength(), WantNothing).Ok());
        Loaded fromHead;
        fromHead.record.m_strCity = "kept";
        const ImageView view = head.View();
        fromHead.ok = fromHead.record.LoadFromImage(view, &fromHead.outcome);
        if (fromHead.outcome.status == IptcStatus::NeedMore) {
            EXPECT_FALSE(view.complete);
            metHole += head.MetHole() ? 1 : 0;
            EXPECT_EQ(fromHead.record.m_strCity, "kept");
            EXPECT_EQ(fromHead.record.m_saKeywords.GetSize(), 0);
        } else {
            EXPECT_FALSE(head.MetHole());
            EXPECT_EQ(fromHead.outcome.status, whole.outcome.status);
        }

        ASSERT_TRUE(head.ReadAll(file).Ok());
        EXPECT_TRUE(head.Holes().empty());
        ASSERT_EQ(head.Size(), c.bytes.size());
        EXPECT_EQ(Bytes(reinterpret_cast<const char*>(head.Data()), head.Size()), c.bytes);
        Loaded all;
        all.ok = all.record.LoadFromImage(head.View(), &all.outcome);
        EXPECT_EQ(all.ok, whole.ok);
        EXPECT_EQ(all.outcome.status, whole.outcome.status) << all.outcome.Message();
        EXPECT_EQ(all.record.m_strCaption, whole.record.m_strCaption);
        EXPECT_EQ(all.record.m_saKeywords.GetSize(), whole.record.m_saKeywords.GetSize());
    }
    EXPECT_GT(metHole, 0);
}

} // namespace

// What the load and the save read of a head: every APP13 payload, Exif and
// XMP; not an extended XMP part, an ICC profile or another APP1.
TEST(FileHead, TheWalksReadAPP13ExifAndXmpPayloads)
{
    const struct {
        BYTE code;
        Bytes first;
        bool read;
    } cases[] = {
        {0xED, "Photoshop 3.0", true},
        {0xED, "Adobe_CM", true},
        {0xE1, Bytes("Exif\0\0MM", 8), true},
        {0xE1, Bytes("Exif\0", 5), false},
        {0xE1, Bytes("http://ns.adobe.com/xap/1.0/\0<?xpacket", 38), true},
        {0xE1, Bytes("http://ns.adobe.com/xmp/extension/\0", 35), false},
        {0xE2, Bytes("ICC_PROFILE\0", 12), false},
        {0xE1, "", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(WalksLookInto(c.code, reinterpret_cast<const BYTE*>(c.first.data()), c.first.size()),
                  c.read)
            << c.first;
}

// A photo whose IPTC stands behind `front` bytes of APP1 segments that are
// neither Exif nor XMP, each of the largest size. Their payloads are left
// unwritten (the file is sparse there), as the head never reads them.
void WriteFarIptc(const std::string& path, std::size_t front, std::size_t& segments)
{
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(fd, 0);
    auto put = [&](const Bytes& b, std::size_t at) {
        ASSERT_EQ(::pwrite(fd, b.data(), b.size(), static_cast<off_t>(at)), static_cast<ssize_t>(b.size()));
    };
    const Bytes start = "\xFF\xD8" + Jfif() + ExifApp1();
    put(start, 0);
    std::size_t at = start.size();
    segments = 0;
    for (; at - start.size() < front; at += 2 + 0xFFFF, ++segments)
        put(Bytes("\xFF\xE1\xFF\xFF", 4), at);
    put(kIptc + Scan(1000), at);
    ::close(fd);
}

// The head of a photo with 100 MB in front of its block holds the headers
// it walked, not the file: its memory and its reads grow with the number
// of segments (a small read at each), never with their size.
TEST(FileHead, HoldsLittleOfAHundredMegabytesInFrontOfTheBlock)
{
    TempDir dir;
    const std::string path = dir.File("far.jpg");
    std::size_t segments = 0;
    WriteFarIptc(path, 100u << 20, segments);
    ASSERT_GT(segments, 1500u);

    int reads = 0;
    ScopedFileHook hook([&](file_faults::Op op, const CString&) {
        reads += op == file_faults::Op::Read;
        return 0;
    });
    CFile file;
    ASSERT_TRUE(file.Open(CString(path), CFile::modeRead));
    FileHead head;
    ASSERT_TRUE(head.Read(file, file.GetLength(), WalksLookInto).Ok());
    EXPECT_GT(file.GetLength(), 100u << 20);
    // The first read, and for each segment its header and first bytes.
    EXPECT_LE(head.HeldBytes(), kLoadFirstRead + segments * 256);
    EXPECT_LE(reads, static_cast<int>(segments) + 4);
    const auto at = static_cast<std::size_t>(file.GetLength()) - Scan(1000).size() - kIptc.size();
    EXPECT_TRUE(head.Filled(at, kIptc.size()));

    // The load reads the head so, and finds the block behind it.
    reads = 0;
    CIptcData record;
    IptcOutcome outcome;
    EXPECT_TRUE(record.LoadFromFile(CString(path), &outcome)) << outcome.Message();
    EXPECT_EQ(outcome.status, IptcStatus::Loaded);
    EXPECT_EQ(record.m_strCaption, "caption");
    EXPECT_LE(reads, static_cast<int>(segments) + 4);
}
