// SPDX-License-Identifier: MIT
// Exif IFD0's text tags over small TIFF data in both byte orders: what is
// read, where an update goes, that nothing else moves, and what is refused.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "exif_ifd0.h"

using meta::ExifIfd0;
using meta::ExifTextTag;
using meta::MetaStatus;

namespace {

// Builds small Exif payloads byte by byte, lets ExifIfd0 walk, read and update them, and walks the
// result again with a second object to see what another reader would find. Walk has to succeed
// before Update will work, and Payload then gives the changed bytes. An update may reuse the old
// value's bytes or the entry itself, or else append at the end; the tests check which happened and
// that the rest stayed in place. Offsets in the TIFF part count from the byte order mark, six
// bytes into the payload.
constexpr std::uint16_t kDesc = 0x010E, kArtist = 0x013B, kCopyright = 0x8298, kMake = 0x010F,
                        kOrientation = 0x0112;

struct Entry {
    std::uint16_t tag;
    // The TIFF type code: 2 is ASCII text and 3 is SHORT. Text values in these tests mostly carry
    // their closing NUL, which TIFF includes in the count.
    std::uint16_t type;
    std::string value; // the count is its size
};

// For 0x010E the big-endian result is 01 0E and the little-endian one 0E 01. Bits above the low 16
// are dropped.
std::string U16(bool big, unsigned v)
{
    const char hi = static_cast<char>((v >> 8) & 0xFF), lo = static_cast<char>(v & 0xFF);
    return big ? std::string{hi, lo} : std::string{lo, hi};
}

// Both the order of the halves and the order inside them depend on the byte order: 8 becomes 00 00
// 00 08 or 08 00 00 00.
std::string U32(bool big, std::uint32_t v)
{
    return big ? U16(big, v >> 16) + U16(big, v & 0xFFFF) : U16(big, v & 0xFFFF) + U16(big, v >> 16);
}

// "Exif\0\0", the TIFF header, IFD0 at offset 8, the values of more than
// four bytes behind it, then `tail` (standing for maker notes and the
// thumbnail, which nothing may move).
std::string Exif(bool big, const std::vector<Entry>& entries, const std::string& tail = "TAILDATA")
{
    std::string tiff = big ? "MM" : "II";
    tiff += U16(big, 42) + U32(big, 8);
    // Where values start, counted from the TIFF header: 8 for the header, 2 for the entry count,
    // 12 for each entry and 4 for the link to the next IFD. Four entries give 62.
    std::size_t data = 8 + 2 + 12 * entries.size() + 4;
    std::string ifd = U16(big, static_cast<unsigned>(entries.size())), values;
    for (const Entry& e : entries) {
        ifd += U16(big, e.tag) + U16(big, e.type) + U32(big, static_cast<std::uint32_t>(e.value.size()));
        // TIFF keeps a value of up to four bytes in the entry's own value field, filled up with
        // zeros. A longer one is stored outside and the field holds its offset.
        if (e.value.size() <= 4) {
            ifd += e.value + std::string(4 - e.value.size(), '\0');
        } else {
            ifd += U32(big, static_cast<std::uint32_t>(data + values.size()));
            values += e.value;
            // The start is even, so padding odd values keeps each later one on a word boundary.
            // The count in the entry does not include the pad byte.
            if (values.size() % 2)
                values += '\0';
        }
    }
    ifd += U32(big, 0);
    return std::string("Exif\0\0", 6) + tiff + ifd + values + tail;
}

std::vector<Entry> Typical()
{
    return {{kDesc, 2, std::string("Old caption text\0", 17)},
            {kMake, 2, std::string("Cam\0", 4)},
            {kArtist, 2, std::string("Ann\0", 4)},
            {kCopyright, 2, std::string("(c) Photographer\0(c) Editor\0", 28)}};
}

TEST(ExifIfd0Test, ReadsTheTextTagsInBothByteOrders)
{
    for (bool big : {false, true}) {
        ExifIfd0 exif;
        ASSERT_EQ(exif.Walk(Exif(big, Typical())), MetaStatus::Ok);
        EXPECT_EQ(exif.Read(ExifTextTag::ImageDescription).value, "Old caption text");
        EXPECT_EQ(exif.Read(ExifTextTag::Artist).value, "Ann");
        const auto copyright = exif.Read(ExifTextTag::Copyright);
        EXPECT_TRUE(copyright.present);
        EXPECT_EQ(copyright.value, "(c) Photographer");
        EXPECT_EQ(copyright.editor, "(c) Editor");

        // The same object walks a second payload, and the Artist of the first must be gone: a walk
        // replaces the earlier state.
        ASSERT_EQ(exif.Walk(Exif(big, {{kMake, 2, "Cam"}})), MetaStatus::Ok);
        EXPECT_FALSE(exif.Read(ExifTextTag::Artist).present);
    }
}

struct UpdateCase {
    const char* name;
    ExifTextTag tag;
    std::string value;
    bool appended; // else in place (in the old value's bytes or the entry)
};

void PrintTo(const UpdateCase& c, std::ostream* os)
{
    *os << c.name;
}

// Pairs each update with a flag for the byte order, true being big-endian.
class ExifUpdate : public testing::TestWithParam<std::tuple<UpdateCase, bool>> {};

TEST_P(ExifUpdate, WritesTheValueAndMovesNothingElse)
{
    const auto& [c, big] = GetParam();
    const std::string before = Exif(big, Typical());
    ExifIfd0 exif;
    ASSERT_EQ(exif.Walk(before), MetaStatus::Ok);
    // Taken before the update, since afterwards the object no longer holds the original payload.
    const std::string oldEditor = exif.Read(ExifTextTag::Copyright).editor;
    ASSERT_EQ(exif.Update(c.tag, c.value), MetaStatus::Ok);
    const std::string after = exif.Payload();

    // What a reader of the new data sees.
    ExifIfd0 again;
    ASSERT_EQ(again.Walk(after), MetaStatus::Ok);
    EXPECT_EQ(again.Read(c.tag).value, c.value);
    if (c.tag == ExifTextTag::Copyright) {
        EXPECT_EQ(again.Read(c.tag).editor, oldEditor);
    }
    for (auto other : {ExifTextTag::ImageDescription, ExifTextTag::Artist, ExifTextTag::Copyright}) {
        if (other != c.tag) {
            // This compares a fresh walk with the updated object's own view of the other tags, so
            // the two must not drift apart.
            EXPECT_EQ(again.Read(other).value, exif.Read(other).value);
        }
    }

    // The old bytes stay where they were, apart from the entry's type,
    // count and value, and the old value (cleared when it moved); the tail
    // did not move.
    ASSERT_GE(after.size(), before.size());
    // The payload grows exactly when the value was appended; a value written in place leaves the
    // size alone, even if it is shorter.
    EXPECT_EQ(after.size() > before.size(), c.appended);
    EXPECT_EQ(after.substr(before.size() - 8, 8), c.appended ? before.substr(before.size() - 8) : "TAILDATA");
    EXPECT_EQ(before.substr(before.size() - 8), "TAILDATA");
    std::size_t differing = 0;
    for (std::size_t i = 0; i < before.size(); ++i)
        differing += before[i] != after[i];
    // An entry's type, count and value fields make 10 bytes, and the longest old value has 28.
    // More differences than that would mean bytes were touched that do not belong to the tag.
    EXPECT_LE(differing, 10u + 28u);
    if (c.appended) {
        const std::size_t at = after.find(c.value, before.size());
        ASSERT_NE(at, std::string::npos);
        // Six is taken off because alignment counts from the TIFF header, not from the "Exif"
        // signature.
        EXPECT_EQ((at - 6) % 2, 0u) << "the appended value starts on a word boundary";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Updates, ExifUpdate,
    testing::Combine(
        testing::Values(UpdateCase{"shorterInPlace", ExifTextTag::ImageDescription, "New one", false},
                        UpdateCase{"sameLengthInPlace", ExifTextTag::ImageDescription, "New caption text",
                                   false},
                        UpdateCase{"longerAppended", ExifTextTag::ImageDescription,
                                   "A caption longer than the old one", true},
                        UpdateCase{"outOfLineToEntry", ExifTextTag::ImageDescription, "Hi", false},
                        UpdateCase{"inEntry", ExifTextTag::Artist, "Bo", false},
                        UpdateCase{"entryToAppended", ExifTextTag::Artist, "Zoë Ångström", true},
                        UpdateCase{"copyrightKeepsEditor", ExifTextTag::Copyright, "(c) Carl", false},
                        UpdateCase{"copyrightLongerKeepsEditor", ExifTextTag::Copyright,
                                   "(c) A photographer with a long name", true}),
        testing::Bool()),
    [](const auto& info) {
        return std::string(std::get<0>(info.param).name) + (std::get<1>(info.param) ? "_MM" : "_II");
    });

TEST(ExifIfd0Test, ClearsTheBytesOfAValueThatMoved)
{
    ExifIfd0 exif;
    ASSERT_EQ(exif.Walk(Exif(false, Typical())), MetaStatus::Ok);
    ASSERT_EQ(exif.Update(ExifTextTag::ImageDescription, "A caption longer than the old one"),
              MetaStatus::Ok);
    // Searching the whole payload shows that the old text is gone, not merely that no entry points
    // to it.
    EXPECT_EQ(exif.Payload().find("Old caption"), std::string::npos);
}

// A value whose bytes are not its own alone is never written over or
// cleared: the new one goes to the end.
TEST(ExifIfd0Test, LeavesSharedBytesAlone)
{
    for (bool big : {false, true}) {
        // Make's value pointed at the caption's bytes.
        std::string shared = Exif(big, {{kDesc, 2, std::string("Shared text here\0", 17)},
                                        {kMake, 2, std::string("Cam make text\0", 14)}});
        // The first entry's value field: 6 for the signature, 8 for the header, 2 for the count,
        // then 8 for the entry's tag, type and count. The second entry's field lies 12 further on.
        const std::size_t descValue = 6 + 8 + 2 + 8;
        shared.replace(6 + 8 + 2 + 12 + 8, 4, shared.substr(descValue, 4));
        // The caption's value pointing at the TIFF header.
        std::string header = Exif(big, {{kDesc, 2, std::string("Header text here\0", 17)}});
        // Offset 0 makes the caption cover the header and the start of IFD0. Writing there would
        // destroy the structure itself.
        header.replace(descValue, 4, U32(big, 0));
        for (const std::string& before : {shared, header}) {
            ExifIfd0 exif;
            ASSERT_EQ(exif.Walk(before), MetaStatus::Ok);
            const std::string old = exif.Read(ExifTextTag::ImageDescription).value;
            // "Short" with its NUL needs 6 bytes and would fit into the old 17, so the growth
            // checked below comes from the sharing and not from a lack of room.
            ASSERT_EQ(exif.Update(ExifTextTag::ImageDescription, "Short"), MetaStatus::Ok);
            const std::string& after = exif.Payload();
            EXPECT_GT(after.size(), before.size());
            // These 14 bytes are the signature and the TIFF header, which an in-place write in the
            // second case would have overwritten.
            EXPECT_EQ(after.substr(0, 14), before.substr(0, 14));
            ExifIfd0 again;
            ASSERT_EQ(again.Walk(after), MetaStatus::Ok);
            EXPECT_EQ(again.Read(ExifTextTag::ImageDescription).value, "Short");
            EXPECT_NE(after.find(old), std::string::npos) << "the shared bytes are not cleared";
        }
    }
}

TEST(ExifIfd0Test, RefusesWhatItCannotWalk)
{
    const std::string good = Exif(true, Typical());
    // The replaced positions are 6 for the byte order, 8 for the magic number, 10 for the offset
    // of IFD0 and 14 for its entry count. A bad signature or header gives ExifNotTiff; a sound
    // header with an IFD or value outside the data gives ExifUnwalkable. In valuePastTheEnd 20 of
    // the 40 value bytes are left.
    const struct {
        const char* name;
        std::string bytes;
        MetaStatus expected;
    } cases[] = {
        {"noSignature", good.substr(6), MetaStatus::ExifNotTiff},
        {"empty", "", MetaStatus::ExifNotTiff},
        {"badByteOrder", std::string(good).replace(6, 2, "XX"), MetaStatus::ExifNotTiff},
        {"badMagic", std::string(good).replace(8, 2, U16(true, 43)), MetaStatus::ExifNotTiff},
        {"headerCut", good.substr(0, 11), MetaStatus::ExifNotTiff},
        {"ifd0PastTheEnd", std::string(good).replace(10, 4, U32(true, 100000)), MetaStatus::ExifUnwalkable},
        {"ifd0InTheHeader", std::string(good).replace(10, 4, U32(true, 4)), MetaStatus::ExifUnwalkable},
        {"entriesCut", good.substr(0, 6 + 8 + 2 + 12 * 2 + 5), MetaStatus::ExifUnwalkable},
        {"countTooLarge", std::string(good).replace(14, 2, U16(true, 0xFFFF)), MetaStatus::ExifUnwalkable},
        {"valuePastTheEnd", Exif(true, {{kDesc, 2, std::string(40, 'x')}}, "").substr(0, 6 + 8 + 18 + 20),
         MetaStatus::ExifUnwalkable},
    };
    for (const auto& c : cases) {
        ExifIfd0 exif;
        EXPECT_EQ(exif.Walk(c.bytes), c.expected) << c.name;
        // After a failed walk an update is turned down before the tag is even looked up, so
        // damaged data is not written to.
        EXPECT_EQ(exif.Update(ExifTextTag::ImageDescription, "x"), MetaStatus::ExifNotWalked) << c.name;
    }
}

TEST(ExifIfd0Test, RefusesUpdatesItMustNotMake)
{
    const std::string before = Exif(
        false,
        {{kMake, 2, "Cam"}, {kOrientation, 3, std::string("\1\0", 2)}, {kDesc, 2, std::string("Old\0", 4)}});
    ExifIfd0 exif;
    ASSERT_EQ(exif.Walk(before), MetaStatus::Ok);
    EXPECT_EQ(exif.Update(ExifTextTag::Artist, "Ann"), MetaStatus::ExifTagAbsent);
    EXPECT_EQ(exif.Update(ExifTextTag::ImageDescription, std::string("a\0b", 3)),
              MetaStatus::ExifValueHasNul);
    EXPECT_EQ(exif.Update(ExifTextTag::ImageDescription, std::string(meta::kMaxExifPayload, 'x')),
              MetaStatus::ExifTooLarge);
    // Byte for byte the same after three refusals, so checks have to come before the first write.
    EXPECT_EQ(exif.Payload(), before);

    // The largest value that still fits makes a payload of exactly the limit.
    const std::size_t room = meta::kMaxExifPayload - before.size() - (before.size() % 2) - 1;
    ASSERT_EQ(exif.Update(ExifTextTag::ImageDescription, std::string(room, 'x')), MetaStatus::Ok);
    EXPECT_EQ(exif.Payload().size(), meta::kMaxExifPayload);

    ExifIfd0 notText;
    ASSERT_EQ(notText.Walk(Exif(true, {{kDesc, 3, std::string("\0\1", 2)}})), MetaStatus::Ok);
    // A tag of another type counts as present but reads as empty text, and updating it is refused.
    // Callers must not take an empty value to mean that the tag is missing.
    EXPECT_TRUE(notText.Read(ExifTextTag::ImageDescription).present);
    EXPECT_EQ(notText.Read(ExifTextTag::ImageDescription).value, "");
    EXPECT_EQ(notText.Update(ExifTextTag::ImageDescription, "x"), MetaStatus::ExifNotText);
}

TEST(ExifIfd0Test, BlankIsEmptyOrSpaces)
{
    EXPECT_TRUE(meta::IsBlank(""));
    EXPECT_TRUE(meta::IsBlank("   "));
    EXPECT_FALSE(meta::IsBlank(" a "));
}

} // namespace
