// SPDX-License-Identifier: MIT
// The plan of the XMP and Exif side of a save: what changed goes
// everywhere, what did not stays as readers saw it, and the digest is made
// current only when XMP and the new IIM read alike.
#include <gtest/gtest.h>

#include "exif_ifd0.h"
#include "meta_support.h"
#include "mwg_sync.h"

using namespace fixture;
using meta::ExifIfd0;
using meta::ExifTextTag;
using meta::MetaStatus;
using meta::MwgField;
using meta::PlanMwgSync;
using meta::XmpForm;
using meta::XmpPacket;

namespace {

const meta::XmpProperty kRights{kDc, "rights", XmpForm::LangAlt};

using Items = std::vector<std::string>;

// The fields of a small record: caption, by-line, copyright, city, date,
// keywords; `before` and `after` as given.
std::vector<MwgField> Fields(const Items& caption, const Items& captionAfter,
                             const Items& keywords = {"one", "two"},
                             const Items& keywordsAfter = {"one", "two"})
{
    // Each row is name, XMP property, whether the field is a list, the IIM value before and the
    // value after. The order matters: DatesMapToTheXmpForm reaches the date as fields[4], so a row
    // put in front of it would make that test change another field.
    return {
        {"Caption", kDescription, false, caption, captionAfter},
        {"Byline", kCreator, false, {"Ann"}, {"Ann"}},
        {"Copyright", kRights, false, {}, {}},
        {"City", kCity, false, {"Paris"}, {"Paris"}},
        {"DateCreated", kDateCreated, false, {"20240506"}, {"20240506"}},
        {"Keywords", kSubject, true, keywords, keywordsAfter},
    };
}

// Alike with the defaults of Fields without being identical: the keywords stand in the other order
// and the date carries a time that 20240506 lacks. Tests that expect a current digest rely on both
// differences being passed over. The German text and the rating have no field in the plan.
const std::string kAgreeing = Packet(R"(
<dc:description><rdf:Alt><rdf:li xml:lang='x-default'>Old caption</rdf:li><rdf:li xml:lang='de'>Alt</rdf:li></rdf:Alt></dc:description>
<dc:creator><rdf:Seq><rdf:li>Ann</rdf:li></rdf:Seq></dc:creator>
<dc:subject><rdf:Bag><rdf:li>two</rdf:li><rdf:li>one</rdf:li></rdf:Bag></dc:subject>
<photoshop:City>Paris</photoshop:City>
<photoshop:DateCreated>2024-05-06T10:20:30</photoshop:DateCreated>
<xmp:Rating>5</xmp:Rating>)");

// The plan for a file with one packet or none.
meta::MwgResult PlanMwgSync(std::optional<std::string_view> packet, std::optional<std::string_view> exif,
                            const std::vector<MwgField>& fields)
{
    // The list holds views only, so the caller's packet has to live through the call. No packet
    // gives an empty list, which is not the same as one empty packet.
    std::vector<std::string_view> packets;
    if (packet)
        packets.push_back(*packet);
    return meta::PlanMwgSync(packets, exif, fields);
}

// What the plan does with a file's one packet.
const meta::XmpPacketPlan& OnlyPacket(const meta::MwgResult& r)
{
    // Static because the function returns a reference. Any count of packets but one ends here, so
    // a wrong count fails the caller's checks instead of reading past the vector. Otherwise the
    // reference points into r, which must outlive it.
    static const meta::XmpPacketPlan kNone;
    return r.packets.size() == 1 ? r.packets.front() : kNone;
}

XmpPacket Parsed(const std::string& text)
{
    // EXPECT and not ASSERT, since ASSERT returns without a value and cannot stand in a function
    // that gives one. After a failed parse the test goes on with an unparsed packet and is marked
    // as failed.
    XmpPacket p;
    EXPECT_EQ(p.Parse(text), MetaStatus::Ok);
    return p;
}

// The caption differs between before and after, so it is written to XMP. Both sides then read "New
// caption", which is what lets the digest become current.
TEST(MwgSyncTest, ChangedFieldGoesIntoXmpAndTheDigestBecomesCurrent)
{
    const auto r = PlanMwgSync(kAgreeing, std::nullopt, Fields({"Old caption"}, {"New caption"}));
    ASSERT_EQ(r.refusal, MetaStatus::Ok);
    ASSERT_TRUE(OnlyPacket(r).changed);
    EXPECT_TRUE(r.digestCurrent);
    EXPECT_TRUE(r.disagreeing.empty());
    XmpPacket after = Parsed(OnlyPacket(r).bytes);
    EXPECT_EQ(after.Read(kDescription).text, "New caption");
    EXPECT_EQ(after.Read(kRating).text, "5");
    // Rewriting the date from the IIM value 20240506 would leave 2024-05-06 and lose the time.
    EXPECT_EQ(after.Read(kDateCreated).text, "2024-05-06T10:20:30") << "an unchanged date keeps its time";
}

TEST(MwgSyncTest, NothingChangedLeavesXmpAlone)
{
    const auto r = PlanMwgSync(kAgreeing, std::nullopt, Fields({"Old caption"}, {"Old caption"}));
    EXPECT_FALSE(OnlyPacket(r).changed);
    // The digest does not depend on a write: it is current because the two sides already read
    // alike.
    EXPECT_TRUE(r.digestCurrent);
}

// A caption that lives only in XMP is not removed because the IIM box was
// empty; XMP and IIM then still differ, so the digest is left as it was.
TEST(MwgSyncTest, AnXmpOnlyValueStaysAndKeepsTheDigestAsItWas)
{
    // The added keyword forces a rewrite of the packet, so the caption is shown to survive a real
    // edit and not just an untouched file.
    const auto r =
        PlanMwgSync(kAgreeing, std::nullopt, Fields({}, {}, {"one", "two"}, {"one", "two", "three"}));
    ASSERT_TRUE(OnlyPacket(r).changed);
    XmpPacket after = Parsed(OnlyPacket(r).bytes);
    EXPECT_EQ(after.Read(kDescription).text, "Old caption");
    // The packet had "two" before "one"; once the field changes, the list is written in the order
    // of the new IIM value.
    EXPECT_EQ(after.Read(kSubject).items, (Items{"one", "two", "three"}));
    EXPECT_FALSE(r.digestCurrent);
    EXPECT_EQ(r.disagreeing, std::vector<const char*>{"Caption"});
}

// The counterpart of the XMP-only caption: here the field held something before and is empty
// after, which is a change, so the property goes. Empty before and after would have left it.
TEST(MwgSyncTest, AnEmptiedFieldRemovesItsProperty)
{
    const auto r = PlanMwgSync(kAgreeing, std::nullopt, Fields({"Old caption"}, {}, {"one", "two"}, {}));
    ASSERT_TRUE(OnlyPacket(r).changed);
    XmpPacket after = Parsed(OnlyPacket(r).bytes);
    // The whole property is gone, the German alternative included, not just its x-default text.
    EXPECT_FALSE(after.Has(kDescription));
    EXPECT_FALSE(after.Has(kSubject));
    EXPECT_TRUE(r.digestCurrent);
}

// A member goes into the packet whose structure holds the other members,
// though a later packet is where a new property would go.
TEST(MwgSyncTest, AMemberGoesIntoThePacketOfItsStructure)
{
    // The path names the structure, a slash, and the member with its prefix. The namespace given
    // first is that of the structure.
    const meta::XmpProperty email{"http://iptc.org/std/Iptc4xmpCore/1.0/xmlns/",
                                  "CreatorContactInfo/Iptc4xmpCore:CiEmailWork", XmpForm::Text};
    const meta::XmpProperty city{"http://iptc.org/std/Iptc4xmpCore/1.0/xmlns/",
                                 "CreatorContactInfo/Iptc4xmpCore:CiAdrCity", XmpForm::Text};
    // The structure declares its own prefix, because Packet declares dc, photoshop and xmp only.
    const std::string first =
        Packet("<Iptc4xmpCore:CreatorContactInfo xmlns:Iptc4xmpCore='http://iptc.org/std/Iptc4xmpCore/1.0/"
               "xmlns/' rdf:parseType='Resource'><Iptc4xmpCore:CiAdrCity>Oslo</Iptc4xmpCore:CiAdrCity>"
               "</Iptc4xmpCore:CreatorContactInfo>");
    const std::string second = Packet("<xmp:Rating>5</xmp:Rating>");
    // Called with its namespace because the helper above takes one packet at most. The email is
    // empty before and filled after, so it is a new value that needs a place.
    const auto r = meta::PlanMwgSync(std::vector<std::string_view>{first, second}, std::nullopt,
                                     {{"Creator Email", email, false, {}, {"kari@example.no"}}});
    ASSERT_EQ(r.refusal, MetaStatus::Ok);
    // The size is asserted before the packets are indexed; the plans stand in the order in which
    // the packets were given.
    ASSERT_EQ(r.packets.size(), 2u);
    ASSERT_TRUE(r.packets[0].changed);
    EXPECT_FALSE(r.packets[1].changed);
    XmpPacket after = Parsed(r.packets[0].bytes);
    EXPECT_EQ(after.Read(email).text, "kari@example.no");
    // The member that was there before is still read, so the structure was extended and not
    // replaced.
    EXPECT_EQ(after.Read(city).text, "Oslo");
}

TEST(MwgSyncTest, DigestWithoutXmpOrWithUnreadableXmp)
{
    // Without a packet there is nothing that could disagree with the new IIM, so the digest may be
    // current although the caption changed.
    const auto none = PlanMwgSync(std::nullopt, std::nullopt, Fields({"a"}, {"b"}));
    EXPECT_TRUE(none.digestCurrent);
    EXPECT_FALSE(OnlyPacket(none).changed);

    // A start tag that does not close. This does not refuse the save: the packet stays as it is
    // with its own status, and since its values cannot be compared, the digest is not made
    // current.
    const auto broken = PlanMwgSync(std::string_view("<x:xmpmeta"), std::nullopt, Fields({"a"}, {"b"}));
    EXPECT_EQ(broken.refusal, MetaStatus::Ok);
    EXPECT_EQ(OnlyPacket(broken).status, MetaStatus::XmpUnparsable);
    EXPECT_FALSE(OnlyPacket(broken).changed);
    EXPECT_FALSE(broken.digestCurrent);
}

TEST(MwgSyncTest, DatesMapToTheXmpForm)
{
    EXPECT_EQ(meta::IimDateToXmp("20240506"), "2024-05-06");
    // A value that is not eight digits long, here a year alone, passes through without dashes.
    EXPECT_EQ(meta::IimDateToXmp("2024"), "2024");
    std::vector<MwgField> fields = Fields({"Old caption"}, {"Old caption"});
    // Index 4 is DateCreated in the order Fields gives. A changed date replaces the XMP value
    // whole, so the old time 10:20:30 goes with the old day.
    fields[4].after = {"20251231"};
    const auto r = PlanMwgSync(kAgreeing, std::nullopt, fields);
    ASSERT_TRUE(OnlyPacket(r).changed);
    EXPECT_EQ(Parsed(OnlyPacket(r).bytes).Read(kDateCreated).text, "2025-12-31");
    EXPECT_TRUE(r.digestCurrent);
}

TEST(MwgSyncTest, APacketThatNoLongerFitsRefusesTheSave)
{
    // The caption alone is as long as the limit, so with its markup the packet is too large even
    // without padding. The refusal is that of the whole plan.
    const auto r = PlanMwgSync(kAgreeing, std::nullopt,
                               Fields({"Old caption"}, {std::string(meta::kMaxXmpPacket, 'c')}));
    EXPECT_EQ(r.refusal, MetaStatus::XmpTooLarge);
}

// IFD0 of a small TIFF with the three text tags (big-endian).
std::string ExifWith(const std::string& desc, const std::string& artist)
{
    // High byte first, to match the "MM" in the header. be32 is built from two of these: 38
    // becomes 00 00 00 26.
    auto be16 = [](unsigned v) {
        return std::string{static_cast<char>(v >> 8), static_cast<char>(v & 0xFF)};
    };
    auto be32 = [&](std::uint32_t v) { return be16(v >> 16) + be16(v & 0xFFFF); };
    std::string values;
    // The entry count. The loop below must write exactly this many, in ascending tag order as TIFF
    // asks.
    std::string ifd = be16(2);
    // Where values outside the entries begin, counted from the "MM" and not from "Exif": 8 bytes
    // of header, 2 of count, two entries of 12, and 4 for the next-IFD offset, so 38.
    const std::size_t data = 8 + 2 + 24 + 4;
    for (auto [tag, text] : {std::pair<unsigned, std::string>{0x010E, desc}, {0x013B, artist}}) {
        const std::string v = text + '\0';
        // Type 2 is ASCII, whose count includes the closing NUL: "Old caption" counts 12.
        ifd += be16(tag) + be16(2) + be32(static_cast<std::uint32_t>(v.size()));
        // Up to four bytes stand in the entry itself in place of an offset. "Ann" with its NUL is
        // exactly four; "Old caption" goes to offset 38.
        if (v.size() <= 4) {
            ifd += v + std::string(4 - v.size(), '\0');
        } else {
            ifd += be32(static_cast<std::uint32_t>(data + values.size()));
            values += v;
            // TIFF wants values at even offsets, so one of odd size is followed by a filler byte
            // that its count leaves out.
            if (values.size() % 2)
                values += '\0';
        }
    }
    // The length 14 is given because the literal contains NULs: 6 bytes of "Exif" prefix and 8 of
    // TIFF header, which points to the IFD at offset 8. The zero after the entries says that no
    // further IFD follows.
    return std::string("Exif\0\0MM\0\x2A\0\0\0\x08", 14) + ifd + be32(0) + values;
}

TEST(MwgSyncTest, ExifFollowsChangedFieldsWhereItHoldsSomethingElse)
{
    // The tag is rewritten only if the caption changed, the tag holds more than blanks, and it
    // does not already hold the new text. Each false row breaks one of these conditions.
    const struct {
        const char* name;
        std::string desc;
        Items captionBefore, captionAfter;
        bool updated;
    } cases[] = {
        {"changedAndDiffering", "Old caption", {"Old caption"}, {"New caption"}, true},
        {"changedToEmpty", "Old caption", {"Old caption"}, {}, true},
        {"unchanged", "Camera text", {"Old caption"}, {"Old caption"}, false},
        {"blankTag", "   ", {"Old caption"}, {"New caption"}, false},
        {"alreadyTheNewValue", "New caption", {"Old caption"}, {"New caption"}, false},
    };
    for (const auto& c : cases) {
        const std::string exif = ExifWith(c.desc, "Ann");
        // No packet is given, so the outcome rests on the Exif block alone. The artist equals the
        // unchanged by-line and must come through as it was.
        const auto r = PlanMwgSync(std::nullopt, exif, Fields(c.captionBefore, c.captionAfter));
        ASSERT_EQ(r.refusal, MetaStatus::Ok) << c.name;
        EXPECT_EQ(r.exifChanged, c.updated) << c.name;
        // The bytes of r.exif are looked at only where the plan says they changed.
        if (!c.updated)
            continue;
        ExifIfd0 after;
        ASSERT_EQ(after.Walk(r.exif), MetaStatus::Ok) << c.name;
        EXPECT_EQ(after.Read(ExifTextTag::ImageDescription).value,
                  c.captionAfter.empty() ? "" : c.captionAfter.front())
            << c.name;
        EXPECT_EQ(after.Read(ExifTextTag::Artist).value, "Ann") << c.name;
    }
    // "XX" is neither of the TIFF byte orders "II" and "MM". As with an unreadable packet, the
    // save goes on and the block is left alone.
    const auto unwalkable =
        PlanMwgSync(std::nullopt, std::string_view("Exif\0\0XX", 8), Fields({"a"}, {"b"}));
    EXPECT_EQ(unwalkable.refusal, MetaStatus::Ok);
    EXPECT_EQ(unwalkable.exifStatus, MetaStatus::ExifNotTiff);
    EXPECT_FALSE(unwalkable.exifChanged);
}

} // namespace
