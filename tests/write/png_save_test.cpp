// SPDX-License-Identifier: MIT
// PNG photos: the caption read from the XMP chunk and eXIf that exiftool
// writes, and saved into them so that exiftool and exiv2 read the edit,
// exiftool -validate finds nothing, the pixels are the same and every other
// chunk stands as it stood, byte for byte and in order. Broken files are
// refused without a write.
#include <gtest/gtest.h>

#include <vector>

#include "crc32.h"
#include "iptc_data.h"
#include "iptc_status.h"
#include "jpeg_builder.h"
#include "save_support.h"
#include "skips.h"
#include "temp_dir.h"

using namespace fixture;

namespace {

// Wraps a path for the shell command line. Nothing is escaped, so the string must hold no single
// quote of its own.
std::string Quoted(const std::string& s)
{
    return "'" + s + "'";
}

struct Chunk {
    std::string type;
    Bytes whole; // length, type, data and CRC
    Bytes data;
};

// Each byte goes through BYTE before it is widened: where char is signed, 0x89 would otherwise
// become 0xFFFFFF89 and spoil the bits above it. The caller makes sure that four bytes stand at
// the offset.
std::uint32_t Be32(const Bytes& b, std::size_t at)
{
    return (std::uint32_t{static_cast<BYTE>(b[at])} << 24) |
           (std::uint32_t{static_cast<BYTE>(b[at + 1])} << 16) |
           (std::uint32_t{static_cast<BYTE>(b[at + 2])} << 8) | std::uint32_t{static_cast<BYTE>(b[at + 3])};
}

// The chunks of a PNG file, each checked against its CRC.
std::vector<Chunk> Chunks(const Bytes& file)
{
    std::vector<Chunk> out;
    // The walk starts behind the 8-byte PNG signature, which is not checked here.
    std::size_t p = 8;
    // Twelve bytes are the smallest chunk: length, type and CRC of four bytes each, around no
    // data.
    while (p + 12 <= file.size()) {
        const std::uint32_t n = Be32(file, p);
        EXPECT_LE(p + 12 + n, file.size());
        // EXPECT_LE only records the failure and runs on, so this break keeps the reads below
        // inside the file.
        if (p + 12 + n > file.size())
            break;
        Chunk c{file.substr(p + 4, 4), file.substr(p, 12 + n), file.substr(p + 8, n)};
        // The CRC covers type and data but not the length field, hence 4 + n bytes from p + 4.
        EXPECT_EQ(Be32(file, p + 8 + n), Crc32(file.substr(p + 4, 4 + n))) << c.type;
        out.push_back(c);
        p += 12 + n;
    }
    // Falls short of the file size when the loop broke off, or when fewer than twelve bytes trail
    // the last chunk.
    EXPECT_EQ(p, file.size());
    return out;
}

bool IsXmpChunk(const Chunk& c)
{
    // The explicit 18 counts the 17 letters of the keyword and the NUL that ends it; without a
    // length the string would stop at the NUL and a longer keyword would match too. rfind from
    // position 0 tests the start only.
    return c.type == "iTXt" && c.data.rfind(std::string("XML:com.adobe.xmp\0", 18), 0) == 0;
}

// The chunks a save of the caption may change: the XMP chunk and eXIf.
std::vector<Bytes> OtherChunks(const Bytes& file)
{
    // Whole chunks are kept in file order, so comparing the lists of two files checks both their
    // bytes and their sequence.
    std::vector<Bytes> out;
    for (const Chunk& c : Chunks(file))
        if (!IsXmpChunk(c) && c.type != "eXIf")
            out.push_back(c.whole);
    return out;
}

// With -s3 exiftool prints the bare value and a newline, which is why the expected values end in
// one. A tag that is absent gives an empty string, as errors are dropped.
std::string Tag(const std::string& path, const std::string& tag)
{
    return Run("exiftool -s3 -" + tag + " " + Quoted(path) + " 2>/dev/null");
}

std::string Exiv2(const std::string& path)
{
    return Run("exiv2 -q -pa " + Quoted(path) + " 2>/dev/null");
}

// The format %# prints ImageMagick's signature of the pixel data, so a change of metadata alone
// leaves the result the same.
std::string Pixels(const std::string& path)
{
    return Run("identify -format %# " + Quoted(path) + " 2>/dev/null");
}

// The default argument is evaluated where NeedPeers is called, so the location handed on is the
// test's and not this helper's.
bool NeedPeers(const std::source_location at = std::source_location::current())
{
    return NeedTools({"exiftool", "exiv2", "convert", "identify"},
                     "ImageMagick makes the photos and reads their pixels, exiftool and exiv2 read them back",
                     at);
}

// A photo from ImageMagick, with what exiftool then writes into it.
std::string Make(const TempDir& dir, const std::string& exiftoolArgs)
{
    const std::string path = dir.File("photo.png");
    int status = 0;
    Run("convert -size 8x6 gradient:red-blue -define png:exclude-chunks=date,time " + Quoted(path) + " 2>&1",
        &status);
    EXPECT_EQ(status, 0);
    // Without arguments the photo stays as convert made it, which is the Bare case.
    if (!exiftoolArgs.empty()) {
        Run("exiftool -q -overwrite_original " + exiftoolArgs + " " + Quoted(path) + " 2>&1", &status);
        EXPECT_EQ(status, 0) << exiftoolArgs;
    }
    return path;
}

struct PngCase {
    const char* name;
    const char* exiftool; // what the photo holds before the save
    const char* oldCaption;
    bool exif;                // it has eXIf, whose description follows the caption
    const char* keptXmpTag;   // a property the save must keep
    const char* keptXmpValue; // and its value
};

class PngSave : public ::testing::TestWithParam<PngCase> {};

TEST_P(PngSave, PeersReadTheEditAndNothingElseChanges)
{
    if (!NeedPeers())
        return;
    const PngCase& c = GetParam();
    TempDir dir;
    const std::string path = Make(dir, c.exiftool);
    const Bytes before = ReadFile(path);
    const std::string pixels = Pixels(path);
    // Two failed runs of identify would both give an empty string and compare equal at the end, so
    // the first must have worked.
    ASSERT_FALSE(pixels.empty());

    CIptcData record;
    IptcOutcome outcome;
    // A load that returns false still counts when its status only says that there is no IPTC
    // block; the caption is checked all the same.
    ASSERT_TRUE(record.LoadFromFile(CString(path), &outcome) || IsNoIptcBlock(outcome.status))
        << outcome.Message();
    EXPECT_EQ(record.m_strCaption, CString(c.oldCaption));
    record.m_strCaption = "A harbour at dusk";
    record.m_strByline = "Ann";
    ASSERT_TRUE(record.SaveToFile(CString(path), &outcome, TRUE)) << outcome.Message();

    const Bytes after = ReadFile(path);
    EXPECT_EQ(OtherChunks(after), OtherChunks(before));
    int xmpChunks = 0;
    // Zero stands for "no IDAT yet". That works because IHDR takes index 0 in a PNG, so an IDAT is
    // never found there.
    std::size_t idat = 0;
    const std::vector<Chunk> chunks = Chunks(after);
    for (std::size_t i = 0; i < chunks.size(); ++i) {
        if (IsXmpChunk(chunks[i])) {
            ++xmpChunks;
            // Index 18 is the byte right behind the keyword and its NUL, the compression flag of
            // iTXt.
            EXPECT_EQ(chunks[i].data[18], '\0') << "the packet is written uncompressed";
            EXPECT_TRUE(idat == 0) << "the XMP chunk stands before the image data";
        }
        if (chunks[i].type == "IDAT" && idat == 0)
            idat = i;
    }
    // Where the photo already had a packet, the edit has to replace it; a second one would make
    // this two.
    EXPECT_EQ(xmpChunks, 1);

    EXPECT_EQ(Tag(path, "XMP-dc:Description"), "A harbour at dusk\n");
    EXPECT_EQ(Tag(path, "XMP-dc:Creator"), "Ann\n");
    const std::string exiv2 = Exiv2(path);
    EXPECT_NE(exiv2.find("Xmp.dc.description"), std::string::npos) << exiv2;
    EXPECT_NE(exiv2.find("lang=\"x-default\" A harbour at dusk"), std::string::npos) << exiv2;
    // The spaces are exiv2's own column layout and are matched exactly, as are those in the
    // exiftool validation line below.
    EXPECT_NE(exiv2.find("Xmp.dc.creator                               XmpSeq      1  Ann"),
              std::string::npos)
        << exiv2;
    if (c.keptXmpTag[0]) {
        EXPECT_EQ(Tag(path, c.keptXmpTag), std::string(c.keptXmpValue) + "\n");
    }
    if (c.exif) {
        EXPECT_EQ(Tag(path, "IFD0:ImageDescription"), "A harbour at dusk\n");
        EXPECT_NE(exiv2.find("Exif.Image.ImageDescription"), std::string::npos) << exiv2;
        // No case sets XResolution by name: exiftool adds it when it creates the Exif block.
        EXPECT_EQ(Tag(path, "IFD0:XResolution"), "72\n") << "the other Exif tags stay";
    } else {
        EXPECT_EQ(Tag(path, "IFD0:ImageDescription"), "") << "no Exif is made where there was none";
    }
    const std::string validation = fixture::Run("exiftool -validate -warning -a " + Quoted(path) + " 2>&1");
    EXPECT_NE(validation.find("Validate                        : OK"), std::string::npos) << validation;
    EXPECT_EQ(Pixels(path), pixels);

    // Our own reading of what we wrote.
    CIptcData again;
    ASSERT_TRUE(again.LoadFromFile(CString(path), &outcome) || IsNoIptcBlock(outcome.status))
        << outcome.Message();
    EXPECT_EQ(again.m_strCaption, CString("A harbour at dusk"));
    EXPECT_EQ(again.m_strByline, CString("Ann"));
}

// The ExifOnly case names an IFD0 tag in keptXmpTag. Tag hands the name to exiftool as it stands,
// so a tag of another group serves as well.
INSTANTIATE_TEST_SUITE_P(
    Kinds, PngSave,
    ::testing::Values(
        PngCase{"Bare", "", "", false, "", ""},
        PngCase{"Xmp", "-XMP-dc:Description=Old -XMP-xmp:Rating=4", "Old", false, "XMP-xmp:Rating", "4"},
        PngCase{"XmpAndExif",
                "-XMP-dc:Description=Old '-XMP-dc:Description-de=Alt' -EXIF:ImageDescription=Old "
                "-EXIF:Artist=Bob",
                "Old", true, "XMP-dc:Description-de", "Alt"},
        PngCase{"ExifOnly", "-EXIF:ImageDescription=Old -EXIF:Copyright=C", "Old", true, "IFD0:Copyright",
                "C"}),
    [](const auto& info) { return std::string(info.param.name); });

// A 1x1 grey photo, built chunk by chunk.
Bytes ChunkOf(const std::string& type, const Bytes& data)
{
    // Length and CRC are written high byte first: a length of 13 becomes 00 00 00 0D. The length
    // counts the data alone, while the CRC runs over type and data, the same range that Chunks
    // checks.
    Bytes out;
    const std::uint32_t n = static_cast<std::uint32_t>(data.size());
    for (int s = 24; s >= 0; s -= 8)
        out += static_cast<char>((n >> s) & 0xFF);
    out += type + data;
    const std::uint32_t crc = Crc32(type + data);
    for (int s = 24; s >= 0; s -= 8)
        out += static_cast<char>((crc >> s) & 0xFF);
    return out;
}

// The argument goes in as it is, so it must be made of complete chunks, as from ChunkOf. Without
// it the signature and IHDR fill bytes 0 to 32, IDAT 33 to 54 and IEND 55 to 66; the broken files
// below are cut at these offsets. The literals need explicit lengths because they contain NULs.
Bytes TinyPng(const Bytes& beforeIdat = {})
{
    return Bytes("\x89PNG\r\n\x1a\n", 8) + ChunkOf("IHDR", Bytes("\0\0\0\1\0\0\0\1\x08\0\0\0\0", 13)) +
           beforeIdat + ChunkOf("IDAT", Bytes("\x78\x9c\x63\xa8\x07\x00\x00\x81\x00\x80", 10)) +
           ChunkOf("IEND", "");
}

struct BrokenCase {
    const char* name;
    Bytes file;
    IptcStatus load; // what the load says
};

class BrokenPng : public ::testing::TestWithParam<BrokenCase> {};

TEST_P(BrokenPng, IsRefusedAndLeftAlone)
{
    const BrokenCase& c = GetParam();
    TempDir dir;
    const std::string path = dir.File("broken.png");
    WriteFile(path, c.file);
    CIptcData record;
    IptcOutcome outcome;
    EXPECT_FALSE(record.LoadFromFile(CString(path), &outcome));
    EXPECT_EQ(outcome.status, c.load) << outcome.Message();
    record.m_strCaption = "new";
    // The save follows a failed load on purpose: it has to refuse the file by itself, even with
    // creating allowed.
    EXPECT_FALSE(record.SaveToFile(CString(path), &outcome, TRUE));
    EXPECT_EQ(ReadFile(path), c.file);
}

// The cut at 40 leaves seven bytes of the IDAT chunk, its length and three letters of its type.
// NoEnd drops the 12 bytes of IEND. The last case swaps the eight bytes at 33 for a length of
// 0x7F000000 and the same type, and goes on with the old bytes from 41.
INSTANTIATE_TEST_SUITE_P(
    Files, BrokenPng,
    ::testing::Values(BrokenCase{"CutInAChunk", TinyPng().substr(0, 40), IptcStatus::MalformedSegment},
                      BrokenCase{"NoEnd", TinyPng().substr(0, TinyPng().size() - 12),
                                 IptcStatus::MalformedSegment},
                      BrokenCase{"LengthPastTheEnd",
                                 TinyPng().substr(0, 33) + Bytes("\x7f\0\0\0IDAT", 8) + TinyPng().substr(41),
                                 IptcStatus::MalformedSegment}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PngSave, BuiltPhotoGainsOneXmpChunkBehindIhdr)
{
    TempDir dir;
    // The upper-case extension checks that the save takes the file under that spelling too.
    const std::string path = dir.File("tiny.PNG");
    WriteFile(path, TinyPng());
    CIptcData record;
    IptcOutcome outcome;
    record.m_strCaption = "tiny";
    ASSERT_TRUE(record.SaveToFile(CString(path), &outcome, TRUE)) << outcome.Message();
    const std::vector<Chunk> chunks = Chunks(ReadFile(path));
    // The three chunks of the built photo and the new one, so the old IDAT moves from index 1 to
    // index 2.
    ASSERT_EQ(chunks.size(), 4u);
    EXPECT_EQ(chunks[0].type, "IHDR");
    EXPECT_TRUE(IsXmpChunk(chunks[1]));
    EXPECT_EQ(chunks[2].whole, Chunks(TinyPng())[1].whole);
    CIptcData again;
    ASSERT_TRUE(again.LoadFromFile(CString(path), &outcome) || IsNoIptcBlock(outcome.status))
        << outcome.Message();
    EXPECT_EQ(again.m_strCaption, CString("tiny"));
}

TEST(PngSave, CompressedXmpIsNotJoinedByASecondPacket)
{
    // A packet this save cannot read stands: a second beside it would leave
    // readers to choose.
    const Bytes file =
        TinyPng(ChunkOf("iTXt", Bytes("XML:com.adobe.xmp\0\1\0\0\0\x78\x9c\x03\0\0\0\0\1", 28)));
    TempDir dir;
    const std::string path = dir.File("zipped.png");
    WriteFile(path, file);
    CIptcData record;
    IptcOutcome outcome;
    record.m_strCaption = "new";
    // The refusal must hold although the third argument allows creating, and the file must keep
    // its bytes.
    EXPECT_FALSE(record.SaveToFile(CString(path), &outcome, TRUE));
    EXPECT_EQ(outcome.status, IptcStatus::XmpNotWritten) << outcome.Message();
    EXPECT_EQ(ReadFile(path), file);
}

} // namespace
