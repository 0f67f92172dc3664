// SPDX-License-Identifier: MIT
// WebP photos: the caption read from the XMP and EXIF chunks exiftool
// writes and saved into them, a simple file given its VP8X header, so that
// exiftool and exiv2 read the edit, exiftool -validate finds nothing, the
// RIFF size and padding are right, the pixels are the same and every image
// and animation chunk stands as it stood. Broken files are refused without
// a write.
#include <gtest/gtest.h>

#include <vector>

#include "iptc_data.h"
#include "iptc_status.h"
#include "jpeg_builder.h"
#include "save_support.h"
#include "skips.h"
#include "temp_dir.h"

using namespace fixture;

namespace {

// Makes WebP photos with ImageMagick and exiftool or builds them byte by byte, saves a caption
// through CIptcData and compares the file before and after. Chunks is the parser the save tests
// rest on: it splits a file into its RIFF chunks and checks sizes and padding on the way, and
// OtherChunks filters its result down to what a save must not touch. Riff and ChunkOf go the other
// way and build files from chunks. The parameterised save test takes its pixel signature, canvas
// size and chunks before the save, since the save overwrites the same path. The broken files go
// through a load and a save, and must come out byte for byte the same.
std::string Quoted(const std::string& s)
{
    return "'" + s + "'";
}

// Reads four bytes, lowest first: 40 00 00 00 gives 64. The cast to BYTE comes before widening
// because a plain char of 0x80 or more may be negative and would fill the upper bits. Nothing
// checks the range, so at + 3 must lie inside b.
std::uint32_t Le32(const Bytes& b, std::size_t at)
{
    return std::uint32_t{static_cast<BYTE>(b[at])} | (std::uint32_t{static_cast<BYTE>(b[at + 1])} << 8) |
           (std::uint32_t{static_cast<BYTE>(b[at + 2])} << 16) |
           (std::uint32_t{static_cast<BYTE>(b[at + 3])} << 24);
}

struct Chunk {
    std::string type;
    Bytes whole; // FourCC, size, data and padding
    Bytes data;
};

// The chunks of a WebP file, its RIFF size and every chunk's padding
// checked.
std::vector<Chunk> Chunks(const Bytes& file)
{
    std::vector<Chunk> out;
    EXPECT_EQ(file.substr(0, 4), "RIFF");
    // The size field leaves out the FourCC and itself, hence the 8: a file of only the 12 header
    // bytes stores 4.
    EXPECT_EQ(Le32(file, 4) + 8u, file.size()) << "the RIFF size counts the whole file";
    std::size_t p = 12;
    while (p + 8 <= file.size()) {
        const std::uint32_t n = Le32(file, p + 4);
        // The stored size leaves out the padding byte, so an odd chunk takes one more: n = 3 gives
        // 8 + 3 + 1 = 12.
        const std::size_t whole = 8 + n + (n & 1);
        EXPECT_LE(p + whole, file.size());
        // EXPECT_LE records the failure but does not stop, so the break keeps the padding check
        // and substr from running past the end.
        if (p + whole > file.size())
            break;
        if (n & 1) {
            EXPECT_EQ(file[p + 8 + n], '\0') << "padding";
        }
        out.push_back(Chunk{file.substr(p, 4), file.substr(p, whole), file.substr(p + 8, n)});
        p += whole;
    }
    // Fewer than 8 leftover bytes end the loop without a chunk; this is where they show up.
    EXPECT_EQ(p, file.size());
    return out;
}

// The chunks a save of the caption may change or add.
std::vector<Bytes> OtherChunks(const Bytes& file)
{
    // Whole chunks are kept in file order, so comparing two results also catches a reordered
    // chunk, a changed size field or lost padding.
    std::vector<Bytes> out;
    for (const Chunk& c : Chunks(file))
        if (c.type != "XMP " && c.type != "EXIF" && c.type != "VP8X")
            out.push_back(c.whole);
    return out;
}

// With -s3 exiftool prints the bare value and a newline, so expected values end in "\n"; a tag
// that is not there gives an empty string.
std::string Tag(const std::string& path, const std::string& tag)
{
    return fixture::Run("exiftool -s3 -" + tag + " " + Quoted(path) + " 2>/dev/null");
}

// The default argument is evaluated where NeedPeers is called, so NeedTools is handed the test's
// location and not this helper's.
bool NeedPeers(const std::source_location at = std::source_location::current())
{
    return NeedTools({"exiftool", "exiv2", "convert", "identify"},
                     "ImageMagick makes the photos and reads their pixels, exiftool and exiv2 read them back",
                     at);
}

struct WebpCase {
    const char* name;
    const char* make;     // the command that makes the photo OUT
    int imageFlags;       // VP8X's flags for the image itself, after the save
    // An empty string skips the exiftool step and leaves the photo as the make command wrote it.
    const char* exiftool; // what exiftool then writes into it
    const char* oldCaption;
    bool exif; // it has EXIF, whose description follows the caption
};

class WebpSave : public ::testing::TestWithParam<WebpCase> {};

TEST_P(WebpSave, PeersReadTheEditAndTheImageStays)
{
    if (!NeedPeers())
        return;
    const WebpCase& c = GetParam();
    TempDir dir;
    const std::string path = dir.File("photo.webp");
    int status = 0;
    std::string make = c.make;
    // Only the first OUT is replaced, and a command without one would make replace throw, so each
    // make string needs exactly one.
    make.replace(make.find("OUT"), 3, Quoted(path));
    // The command runs inside the temporary directory because the animated case writes its frames
    // a.png and b.png by relative name.
    fixture::Run("cd " + Quoted(dir.Path()) + " && " + make + " 2>&1", &status);
    ASSERT_EQ(status, 0) << make;
    if (c.exiftool[0]) {
        fixture::Run(std::string("exiftool -q -overwrite_original ") + c.exiftool + " " + Quoted(path) +
                         " 2>&1",
                     &status);
        ASSERT_EQ(status, 0) << c.exiftool;
    }
    const Bytes before = ReadFile(path);
    // The signature covers the decoded pixels, not the file, so it can be compared after the
    // metadata has changed.
    const std::string pixels = fixture::Run("identify -format %# " + Quoted(path) + " 2>/dev/null");
    const std::string size = Tag(path, "ImageSize");
    const std::vector<Chunk> old = Chunks(before);
    ASSERT_FALSE(old.empty());

    CIptcData record;
    IptcOutcome outcome;
    // A photo without metadata may fail to load with a "no IPTC block" status; that is accepted,
    // and the caption must then equal the empty oldCaption.
    ASSERT_TRUE(record.LoadFromFile(CString(path), &outcome) || IsNoIptcBlock(outcome.status))
        << outcome.Message();
    EXPECT_EQ(record.m_strCaption, CString(c.oldCaption));
    record.m_strCaption = "A harbour at dusk";
    record.m_strByline = "Ann";
    ASSERT_TRUE(record.SaveToFile(CString(path), &outcome, TRUE)) << outcome.Message();

    const Bytes after = ReadFile(path);
    EXPECT_EQ(OtherChunks(after), OtherChunks(before));
    const std::vector<Chunk> chunks = Chunks(after);
    ASSERT_FALSE(chunks.empty());
    ASSERT_EQ(chunks.front().type, "VP8X");
    const int flags = static_cast<BYTE>(chunks.front().data[0]);
    // 0x0C joins the XMP bit 0x04 and the EXIF bit 0x08, which are tested on their own below. The
    // animated case should hold 0x02 | 0x04 = 0x06, and the mask leaves 0x02.
    EXPECT_EQ(flags & ~0x0C, c.imageFlags) << "the image's own flags";
    EXPECT_TRUE(flags & 0x04) << "XMP";
    // The bit must also stay clear where the photo had no EXIF.
    EXPECT_EQ((flags & 0x08) != 0, c.exif) << "EXIF";
    int xmpChunks = 0;
    for (const Chunk& ch : chunks)
        xmpChunks += ch.type == "XMP ";
    EXPECT_EQ(xmpChunks, 1);

    EXPECT_EQ(Tag(path, "XMP-dc:Description"), "A harbour at dusk\n");
    EXPECT_EQ(Tag(path, "XMP-dc:Creator"), "Ann\n");
    EXPECT_EQ(Tag(path, "ImageSize"), size) << "the canvas the header gives";
    const std::string exiv2 = fixture::Run("exiv2 -q -pa " + Quoted(path) + " 2>/dev/null");
    EXPECT_NE(exiv2.find("lang=\"x-default\" A harbour at dusk"), std::string::npos) << exiv2;
    if (c.exif) {
        EXPECT_EQ(Tag(path, "IFD0:ImageDescription"), "A harbour at dusk\n");
        EXPECT_EQ(Tag(path, "IFD0:Copyright"), "C\n") << "the other Exif tags stay";
        EXPECT_NE(exiv2.find("Exif.Image.ImageDescription"), std::string::npos) << exiv2;
    }
    const std::string validation = fixture::Run("exiftool -validate -warning -a " + Quoted(path) + " 2>&1");
    EXPECT_NE(validation.find("Validate                        : OK"), std::string::npos) << validation;
    EXPECT_EQ(fixture::Run("identify -format %# " + Quoted(path) + " 2>/dev/null"), pixels);

    // A fresh record is loaded so that the values come from the file and not from the record that
    // was saved.
    CIptcData again;
    ASSERT_TRUE(again.LoadFromFile(CString(path), &outcome) || IsNoIptcBlock(outcome.status))
        << outcome.Message();
    EXPECT_EQ(again.m_strCaption, CString("A harbour at dusk"));
    EXPECT_EQ(again.m_strByline, CString("Ann"));
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, WebpSave,
    ::testing::Values(
        WebpCase{"Lossy", "convert -size 8x6 gradient:red-blue OUT", 0, "", "", false},
        WebpCase{"Lossless", "convert -size 7x5 gradient:red-blue -define webp:lossless=true OUT", 0, "", "",
                 false},
        WebpCase{"LosslessAlpha", "convert -size 9x3 gradient:red-none -define webp:lossless=true OUT", 0x10,
                 "", "", false},
        WebpCase{"Animated",
                 "convert -size 8x6 xc:red a.png && convert -size 8x6 xc:blue b.png && "
                 "img2webp -loop 0 -d 100 a.png b.png -o OUT",
                 0x02, "", "", false},
        WebpCase{"XmpAndExif", "convert -size 8x6 gradient:red-blue OUT", 0,
                 "-XMP-dc:Description=Old -XMP-xmp:Rating=4 -EXIF:ImageDescription=Old -EXIF:Copyright=C",
                 "Old", true}),
    [](const auto& info) { return std::string(info.param.name); });

// A photo built by hand: the RIFF header around its chunks.
Bytes Riff(const Bytes& chunks)
{
    Bytes out = "RIFF";
    // The 4 counts "WEBP", which stands inside the RIFF size; the loop then writes the size lowest
    // byte first.
    const std::uint32_t n = static_cast<std::uint32_t>(4 + chunks.size());
    for (int s = 0; s < 32; s += 8)
        out += static_cast<char>((n >> s) & 0xFF);
    return out + "WEBP" + chunks;
}

Bytes ChunkOf(const std::string& type, const Bytes& data)
{
    Bytes out = type;
    // The size is taken before padding, as the format stores it: "odd" gets size 3 and a chunk of
    // 12 bytes.
    const std::uint32_t n = static_cast<std::uint32_t>(data.size());
    for (int s = 0; s < 32; s += 8)
        out += static_cast<char>((n >> s) & 0xFF);
    out += data;
    if (n & 1)
        out += '\0';
    return out;
}

// A 1x1 lossless image.
const Bytes kVp8l = ChunkOf("VP8L", Bytes("\x2f\0\0\0\0\x88\x88\x08", 8));

TEST(WebpSave, OddChunksKeepTheirPaddingAndTheNewChunkIsPadded)
{
    const Bytes file = Riff(kVp8l + ChunkOf("ZZZZ", "odd"));
    TempDir dir;
    const std::string path = dir.File("built.WEBP");
    WriteFile(path, file);
    CIptcData record;
    IptcOutcome outcome;
    record.m_strCaption = "tiny"; // an odd number of packet bytes or not, the chunk is padded
    ASSERT_TRUE(record.SaveToFile(CString(path), &outcome, TRUE)) << outcome.Message();
    const std::vector<Chunk> chunks = Chunks(ReadFile(path));
    ASSERT_EQ(chunks.size(), 4u);
    EXPECT_EQ(chunks[0].type, "VP8X");
    // VP8X stores width and height less one, so a 1x1 canvas is all zeros after the flag byte.
    EXPECT_EQ(chunks[0].data, Bytes("\x04\0\0\0\0\0\0\0\0\0", 10)) << "XMP, a 1x1 canvas";
    EXPECT_EQ(chunks[1].whole, kVp8l);
    EXPECT_EQ(chunks[2].whole, ChunkOf("ZZZZ", "odd"));
    // The new XMP chunk goes last, behind even the chunk of unknown type.
    EXPECT_EQ(chunks[3].type, "XMP ");
    CIptcData again;
    ASSERT_TRUE(again.LoadFromFile(CString(path), &outcome) || IsNoIptcBlock(outcome.status))
        << outcome.Message();
    EXPECT_EQ(again.m_strCaption, CString("tiny"));
}

struct BrokenCase {
    const char* name;
    // Bytes and not a C string, because the files hold zero bytes that would cut it short.
    Bytes file;
};

class BrokenWebp : public ::testing::TestWithParam<BrokenCase> {};

TEST_P(BrokenWebp, IsRefusedAndLeftAlone)
{
    const BrokenCase& c = GetParam();
    TempDir dir;
    const std::string path = dir.File("broken.webp");
    WriteFile(path, c.file);
    CIptcData record;
    IptcOutcome outcome;
    EXPECT_FALSE(record.LoadFromFile(CString(path), &outcome));
    EXPECT_EQ(outcome.status, IptcStatus::MalformedSegment) << outcome.Message();
    record.m_strCaption = "new";
    EXPECT_FALSE(record.SaveToFile(CString(path), &outcome, TRUE));
    EXPECT_EQ(ReadFile(path), c.file);
}

// The first file claims 64 + 8 = 72 bytes but has 12 + 16 = 28. In the second the RIFF size is
// right, but the chunk claims 64 data bytes and 8 follow. The third is a correct header with no
// image behind it.
INSTANTIATE_TEST_SUITE_P(
    Files, BrokenWebp,
    ::testing::Values(BrokenCase{"RiffSizePastTheEnd", Bytes("RIFF\x40\0\0\0WEBP", 12) + kVp8l},
                      BrokenCase{"ChunkPastTheEnd", Riff(Bytes("VP8L\x40\0\0\0", 8) + kVp8l.substr(8))},
                      BrokenCase{"NoChunks", Riff("")}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
