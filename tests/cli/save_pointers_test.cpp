// SPDX-License-Identifier: MIT
// Offsets elsewhere in the file that a save moves the target of: the
// Multi-Picture Format's index of a phone photo's second image, and an AFCP
// trailer behind the image data. After a save that grows or shrinks the
// head, before or behind the index, each still leads to its bytes.
#include <gtest/gtest.h>

#include "jpeg_builder.h"
#include "run_tool.h"
#include "save_support.h"
#include "skips.h"
#include "temp_dir.h"

using namespace fixture;

namespace {

// Saves photos that carry offsets, then follows those offsets in the saved bytes and compares what
// they lead to. MpfPhoto and AfcpTrailer build the input, RunTool edits the caption, and Get32 and
// Entries read the result without the tool's help, so that an error in its offsets cannot hide
// itself. Where exiftool is at hand, it reads the result too. A last test gives an offset that
// cannot be carried along and expects the file untouched.
const Bytes kMpf("MPF\0", 4);

std::uint32_t Get32(const Bytes& b, std::size_t at, bool bigEndian = true)
{
    std::uint32_t v = 0;
    // A byte of 0x80 or more goes through unsigned char first, since a plain char may be signed
    // and would fill the higher bits with ones. The shifts run 24, 16, 8, 0 for big-endian and the
    // other way for little-endian: 00 00 01 2C reads as 300 or as 0x2C010000.
    for (int i = 0; i < 4; ++i)
        v |= static_cast<std::uint32_t>(static_cast<unsigned char>(b.at(at + i)))
             << (bigEndian ? 24 - 8 * i : 8 * i);
    return v;
}

Bytes Iptc(const Bytes& caption)
{
    return Segment(0xED, Photoshop({IptcResource({Ds(120, caption)})}));
}

// A phone photo: its own image, whose MPF index stands before or behind
// its IPTC segment (none when iptc is empty), and a second JPEG behind its
// EOI. With wrongOffset the index points the second image into the IPTC
// segment instead.
Bytes MpfPhoto(bool iptcFirst, const Bytes& iptc, const Bytes& second, bool wrongOffset = false)
{
    auto build = [&](std::uint32_t size0, std::uint32_t offset1) {
        const Bytes mpf = MpfApp2({{size0, 0}, {static_cast<std::uint32_t>(second.size()), offset1}});
        return "\xFF\xD8" + Jfif() + ExifApp1() + (iptcFirst ? iptc + mpf : mpf + iptc) + ScanTail();
    };
    // The index holds a size and an offset that are known only once the photo is laid out, so a
    // first build with zeros is measured and a second one gets the true numbers. This needs both
    // builds to be equally long, as they are with fields of a fixed width.
    Bytes first = build(0, 0);
    // MPF offsets count from the byte behind the MPF identifier, not from the start of the file.
    const std::size_t base = first.find(kMpf) + kMpf.size();
    // The wrong target is the caption's text, so the IPTC must hold "medium caption" and stand
    // behind the index; before it, target - base would wrap around.
    const std::size_t target = wrongOffset ? first.find("medium caption") : first.size();
    first = build(static_cast<std::uint32_t>(first.size()), static_cast<std::uint32_t>(target - base));
    return first + second;
}

// The MP Entry table of the file's index, read apart from the core: each
// image's size and offset.
std::vector<MpImage> Entries(const Bytes& file, std::size_t& base)
{
    base = file.find(kMpf) + kMpf.size();
    // Behind base come 8 header bytes, a 2-byte entry count and two 12-byte entries; the third
    // entry has its value 8 bytes in. That is base + 42, and it holds the table's own offset from
    // base.
    const std::size_t table = base + Get32(file, base + 8 + 2 + 2 * 12 + 8);
    std::vector<MpImage> images;
    for (std::size_t i = 0; i < 2; ++i)
        images.push_back({Get32(file, table + 16 * i + 4), Get32(file, table + 16 * i + 8)});
    return images;
}

TEST(SavePointers, TheSecondImageOfAnMpfPhotoIsFoundByteForByte)
{
    const Bytes second = Jpeg({Jfif(), Segment(0xDB, Bytes(65, 'q'))});
    const Bytes longCaption(300, 'L');
    const struct {
        const char* name;
        Bytes photo;
        std::string args;
    } cases[] = {
        {"the IPTC behind the index grows", MpfPhoto(false, Iptc("medium caption"), second),
         "--caption='a caption much longer than the one that stood there before it'"},
        {"the IPTC behind the index shrinks", MpfPhoto(false, Iptc("medium caption"), second), "--caption=x"},
        {"the IPTC before the index grows", MpfPhoto(true, Iptc("medium caption"), second),
         "--caption='a caption much longer than the one that stood there before it'"},
        {"the IPTC before the index shrinks", MpfPhoto(true, Iptc("medium caption"), second), "--caption=m"},
        {"a block created behind the index", MpfPhoto(false, "", second), "--create --keyword=new"},
        {"several segments' worth", MpfPhoto(false, Iptc("medium caption"), second),
         "--caption=" + std::string(32000, 'c') + " --special-instructions=" + std::string(32000, 's')},
    };
    for (const auto& c : cases) {
        TempDir dir;
        WriteFile(dir.File("a.jpg"), c.photo);
        const ToolRun r = RunTool(dir.Path(), "set -q " + c.args + " a.jpg");
        EXPECT_EQ(r.status, 0) << c.name << ": " << r.err;
        const Bytes after = ReadFile(dir.File("a.jpg"));
        // Without this a save that wrote nothing would pass, as the old offsets would still be
        // right.
        EXPECT_NE(after, c.photo) << c.name;
        ASSERT_EQ(after.substr(after.size() - second.size()), second) << c.name;
        std::size_t base = 0;
        const std::vector<MpImage> images = Entries(after, base);
        // Counted from the file's start, while the index counts from base, hence the subtraction
        // below. As nothing stands between the two images, the same number is also the first
        // image's size.
        const std::size_t secondAt = after.size() - second.size();
        EXPECT_EQ(images[0].size, secondAt) << c.name; // the first image, SOI to EOI
        EXPECT_EQ(images[1].offset, secondAt - base) << c.name;
        EXPECT_EQ(images[1].size, second.size()) << c.name;
        if (NeedTool("exiftool", "it reads the second image and its warnings back")) {
            EXPECT_EQ(fixture::Run("exiftool -b -MPImage2 " + Quoted(dir.File("a.jpg"))), second) << c.name;
            EXPECT_EQ(fixture::Run("exiftool -s3 -Warning " + Quoted(dir.File("a.jpg"))), "") << c.name;
        }
    }
}

TEST(SavePointers, AnAfcpTrailerFollowsTheHead)
{
    const Bytes thumb = Jpeg({Jfif()});
    const struct {
        const char* name;
        const char* caption;
        bool bigEndian;
    } cases[] = {
        {"the head grows, big-endian", "a caption much longer than the one that stood there before it", true},
        {"the head shrinks, big-endian", "x", true},
        {"the head grows, little-endian", "a caption much longer than the one that stood there before it",
         false},
        {"the head shrinks, little-endian", "m", false},
    };
    for (const auto& c : cases) {
        const Bytes jpeg = JfifWithIptc({Ds(120, "medium caption")});
        const std::vector<std::pair<Bytes, Bytes>> entries = {{"IPTC", Ds(120, "in the trailer")},
                                                              {"Nail", thumb}};
        // AFCP offsets count from the start of the file, so the trailer is built with the length
        // of the JPEG before it.
        const Bytes trailer = AfcpTrailer(jpeg.size(), entries, c.bigEndian);
        TempDir dir;
        WriteFile(dir.File("a.jpg"), jpeg + trailer);
        const ToolRun r =
            RunTool(dir.Path(), std::string("set -q --caption=") + Quoted(c.caption) + " a.jpg");
        EXPECT_EQ(r.status, 0) << c.name << ": " << r.err;
        const Bytes after = ReadFile(dir.File("a.jpg"));
        ASSERT_GE(after.size(), trailer.size()) << c.name;
        const std::size_t at = after.size() - trailer.size();
        EXPECT_EQ(after.substr(0, 2), "\xFF\xD8") << c.name;
        // The end record leads to the header, each entry to its data.
        EXPECT_EQ(Get32(after, after.size() - 8, c.bigEndian), at) << c.name;
        EXPECT_EQ(after.substr(at, 3), "AXS") << c.name;
        // A 12-byte header is followed by 12-byte entries, each with a 4-byte tag first and the
        // data's offset at 8. The second entry thus starts at + 24.
        for (std::size_t i = 0; i < entries.size(); ++i) {
            const std::size_t entry = at + 12 + 12 * i;
            EXPECT_EQ(after.substr(entry, 4), entries[i].first) << c.name;
            EXPECT_EQ(after.substr(Get32(after, entry + 8, c.bigEndian), entries[i].second.size()),
                      entries[i].second)
                << c.name;
        }
        if (NeedTool("exiftool", "it reads the saved photo's warnings back")) {
            EXPECT_EQ(fixture::Run("exiftool -s3 -Warning " + Quoted(dir.File("a.jpg"))), "") << c.name;
        }
    }
}

TEST(SavePointers, AnOffsetThatCannotFollowRefusesTheSave)
{
    const Bytes second = Jpeg({Jfif()});
    // The second image's offset leads into the caption, whose bytes this edit replaces, so there
    // is no new place it could point to. The save must then fail with status 1 and leave the file
    // as it was.
    const Bytes photo = MpfPhoto(false, Iptc("medium caption"), second, true);
    TempDir dir;
    WriteFile(dir.File("a.jpg"), photo);
    const ToolRun r = RunTool(dir.Path(), "set --caption=other a.jpg");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err,
              "norvane-iptc: a.jpg: the file holds offsets to its other images (MPF) or its trailer (AFCP) "
              "that the save cannot move with them\n");
    EXPECT_EQ(ReadFile(dir.File("a.jpg")), photo);
}

} // namespace
