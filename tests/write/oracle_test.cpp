// SPDX-License-Identifier: MIT
// Files we save, read back by other tools: exiftool and exiv2 see the values
// we wrote and every other dataset and Exif tag as before; djpeg decodes
// the same pixels. Files written by those tools lose nothing in our save.
#include <gtest/gtest.h>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>

#include "app1_splice.h"
#include "iptc_data.h"
#include "iptc_fields.h"
#include "jpeg_builder.h"
#include "save_support.h"
#include "skips.h"
#include "temp_dir.h"

using namespace fixture;
using nlohmann::json;

namespace {

bool NeedOracles(const std::source_location at = std::source_location::current())
{
    return NeedTools({"exiftool", "exiv2", "djpeg"},
                     "they read the saved photo back, and djpeg decodes its picture", at);
}

// exiftool's reading: every tag by group, without the file system's.
json ExifTool(const std::string& path)
{
    // -a keeps duplicate tags, -G1 puts the group before the name as in "IPTC:City", -n gives raw
    // values and -e leaves out the composite tags that exiftool calculates from others.
    const std::string out = Run("exiftool -j -a -G1 -n -e -struct '" + path + "' 2>/dev/null");
    // The output is an array with one object per file. If exiftool printed nothing, parse throws
    // and the test fails here rather than comparing two empty readings.
    json j = json::parse(out).at(0);
    json kept = json::object();
    for (auto it = j.begin(); it != j.end(); ++it) {
        const std::string& key = it.key();
        // A save rewrites the file, so its size and times may differ. rfind with position 0
        // matches at the start of the key alone, which makes it a prefix test.
        if (key == "SourceFile" || key.rfind("System:", 0) == 0 || key.rfind("File:", 0) == 0)
            continue;
        kept[key] = it.value();
    }
    return kept;
}

// exiv2's reading, one line per tag.
std::multiset<std::string> Exiv2(const std::string& path)
{
    // A multiset keeps equal lines apart, so a repeated dataset that loses one of two identical
    // copies shows up as a changed count.
    std::multiset<std::string> lines;
    std::istringstream in(Run("exiv2 -q -pa '" + path + "' 2>/dev/null"));
    for (std::string line; std::getline(in, line);)
        lines.insert(line);
    return lines;
}

// exiv2 prints type and count columns between the tag name and the value, so the name is matched
// at the start of a line and the value at its end. The size test comes first because l.size() -
// value.size() would wrap around for a line shorter than the value.
bool HasLine(const std::multiset<std::string>& lines, const std::string& prefix, const std::string& value)
{
    for (const auto& l : lines)
        if (l.rfind(prefix, 0) == 0 && l.size() >= value.size() &&
            l.compare(l.size() - value.size(), value.size(), value) == 0)
            return true;
    return false;
}

// Checks the exit status and that there is output, since two failed decodes would otherwise
// compare as equal pictures.
std::string Pixels(const std::string& path)
{
    int status = 0;
    std::string out = Run("djpeg -pnm '" + path + "' 2>/dev/null", &status);
    EXPECT_EQ(status, 0) << path;
    EXPECT_FALSE(out.empty()) << path;
    return out;
}

// The segments before the scan other than Photoshop APP13 and the XMP
// packet (whose changed properties the tags show), each whole.
std::vector<Bytes> OtherSegments(const Bytes& file)
{
    std::vector<Bytes> out;
    const Bytes rest = WithoutPhotoshop(file);
    // Starts after the two bytes of SOI. At p lie the marker's two bytes, then a big-endian length
    // that counts itself but not the marker. With length bytes 00 10 the segment takes 2 + 16 = 18
    // bytes, and the next one begins at 20. The walk ends at SOS (DA), where compressed data
    // follows.
    std::size_t p = 2;
    while (p + 4 <= rest.size() && static_cast<BYTE>(rest[p + 1]) != 0xDA) {
        const std::size_t len = (static_cast<BYTE>(rest[p + 2]) << 8) | static_cast<BYTE>(rest[p + 3]);
        // Exif is in an APP1 (E1) segment as well, so the signature after the length decides. Exif
        // segments stay in the result and are compared byte for byte.
        const bool xmp = static_cast<BYTE>(rest[p + 1]) == 0xE1 &&
                         rest.compare(p + 4, kXmpSignature.size(), kXmpSignature) == 0;
        if (!xmp)
            out.push_back(rest.substr(p, 2 + len));
        p += 2 + len;
    }
    return out;
}

// What exiv2 says on its error stream: warnings and errors.
std::string Exiv2Complaints(const std::string& path)
{
    // The order of the redirections matters: the error stream goes to the pipe first, and then
    // standard output alone is dropped. There is no -q here, because it would silence the very
    // messages wanted.
    return Run("exiv2 -pa '" + path + "' 2>&1 >/dev/null");
}

// The Photoshop resources other than IPTC's, each whole, in order.
std::vector<Bytes> OtherResources(const Bytes& file)
{
    // Works on the joined data of all Photoshop segments, so a resource compares equal even if the
    // save cuts the data at another place.
    std::vector<Bytes> out;
    for (const auto& [id, bytes] : Resources(JoinedPhotoshop(file)))
        if (id != 0x0404)
            out.push_back(bytes);
    return out;
}

// The saves here change the caption, the keywords and (when creating) the
// by-line; where the file has XMP, their properties follow, and the
// packet names its new toolkit.
bool IsChangedField(const std::string& key)
{
    // The by-line's IIM key is not listed: a file that had a by-line must show the same one after
    // the save. IPTC:CodedCharacterSet is not listed either, so a mark that was there has to stay
    // as it was.
    return key == "IPTC:Caption-Abstract" || key == "IPTC:Keywords" || key == "XMP-dc:Description" ||
           key == "XMP-dc:Subject" || key == "XMP-dc:Creator" || key == "XMP-x:XMPToolkit";
}

bool IsChangedLine(const std::string& line)
{
    // The space that ends each prefix keeps a longer tag name with the same beginning from
    // matching. The character set line is exempt because the save states UTF-8 in it.
    return line.rfind("Iptc.Application2.Caption ", 0) == 0 ||
           line.rfind("Iptc.Application2.Keywords ", 0) == 0 ||
           line.rfind("Iptc.Envelope.CharacterSet ", 0) == 0;
}

// exiftool gives a single keyword as a string and several as an array, so both forms become a set,
// and null becomes an empty one. Order and duplicates are lost on purpose. An item that is not a
// string makes get throw.
std::set<std::string> AsSet(const json& v)
{
    std::set<std::string> s;
    if (v.is_array()) {
        for (const auto& i : v)
            s.insert(i.get<std::string>());
    } else if (!v.is_null()) {
        s.insert(v.get<std::string>());
    }
    return s;
}

// One reading of a file by every tool, taken before and after a save and compared by
// ExpectUnchangedBesides().
struct Seen {
    json tags;
    std::multiset<std::string> lines;
    std::string pixels;
    std::vector<Bytes> segments;
};

Seen Look(const std::string& path)
{
    return {ExifTool(path), Exiv2(path), Pixels(path), OtherSegments(ReadFile(path))};
}

// The comparison runs from before to after: everything that was there must still be there, while
// tags and lines that the save added are accepted. Callers check the added values themselves.
void ExpectUnchangedBesides(const Seen& before, const Seen& after)
{
    EXPECT_EQ(after.pixels, before.pixels) << "djpeg decodes other pixels";
    EXPECT_EQ(after.segments, before.segments) << "a segment other than APP13 changed";
    for (auto it = before.tags.begin(); it != before.tags.end(); ++it) {
        if (IsChangedField(it.key()))
            continue;
        // ASSERT leaves this helper at the first lost tag, skipping the checks below it, but the
        // calling test goes on. It also guards the lookup on the next line, which needs the key to
        // exist.
        ASSERT_TRUE(after.tags.contains(it.key())) << it.key() << " was lost";
        EXPECT_EQ(after.tags[it.key()], it.value()) << it.key();
    }
    for (const auto& line : before.lines) {
        if (IsChangedLine(line))
            continue;
        // Compares counts rather than presence, so a line that was there twice must be there twice
        // again.
        EXPECT_EQ(after.lines.count(line), before.lines.count(line)) << line;
    }
    // exiftool reports its warnings as tags, so a key containing "Warning" means it objected to
    // the saved file. This holds even if the warning was there before the save.
    for (auto it = after.tags.begin(); it != after.tags.end(); ++it)
        EXPECT_EQ(it.key().find("Warning"), std::string::npos) << it.key() << ": " << it.value();
}

} // namespace

// The parameter is the name of a file in the fixtures directory.
class RoundTrip : public ::testing::TestWithParam<const char*> {};

TEST_P(RoundTrip, OtherToolsReadOurValuesAndEverythingElseAsBefore)
{
    if (!NeedOracles())
        return;
    TempDir dir;
    const std::string path = dir.File("photo.jpg");
    WriteFile(path, ReadFile(std::string(NORVANE_FIXTURES "/") + GetParam()));
    const Seen before = Look(path);

    CIptcData record;
    ASSERT_TRUE(record.LoadFromFile(CString(path)));
    const std::string caption = "Saved by us: fjord \xE2\x80\x93 bl\xC3\xA5";
    record.m_strCaption = CString(caption);
    record.m_saKeywords.Add("norvane");
    IptcOutcome outcome;
    ASSERT_TRUE(record.SaveToFile(CString(path), &outcome)) << outcome.Message();

    const Seen after = Look(path);
    EXPECT_EQ(after.tags["IPTC:Caption-Abstract"], caption);
    EXPECT_EQ(after.tags["IPTC:CodedCharacterSet"], "\x1B%G"); // added, or kept as it was
    std::set<std::string> keywords = AsSet(before.tags.value("IPTC:Keywords", json()));
    keywords.insert("norvane");
    EXPECT_EQ(AsSet(after.tags["IPTC:Keywords"]), keywords);
    EXPECT_TRUE(HasLine(after.lines, "Iptc.Application2.Caption ", caption));
    if (before.tags.contains("XMP-x:XMPToolkit")) {
        EXPECT_EQ(after.tags["XMP-dc:Description"], caption);
        std::set<std::string> xmpKeywords = AsSet(before.tags.value("XMP-dc:Subject", json()));
        xmpKeywords.insert("norvane");
        EXPECT_EQ(AsSet(after.tags["XMP-dc:Subject"]), xmpKeywords);
    }
    ExpectUnchangedBesides(before, after);
}

// exif_iptc.jpg: exiftool, without 1:90; exiftool_utf8.jpg: exiftool, with
// 1:90 UTF-8 and datasets the record has no place for; exiv2_iptc.jpg:
// exiv2, with 1:00 and 2:00.
INSTANTIATE_TEST_SUITE_P(Fixtures, RoundTrip,
                         ::testing::Values("exif_iptc.jpg", "exiftool_utf8.jpg", "exiv2_iptc.jpg"),
                         [](const auto& info) {
                             // gtest allows letters, digits and underscores in a parameter's name,
                             // so the extension goes: "exif_iptc.jpg" becomes "exif_iptc".
                             std::string n = info.param;
                             return n.substr(0, n.find('.'));
                         });

struct CreateOracleCase {
    const char* name;
    Bytes file;
    // Without this gtest would print the parameter's bytes, here a whole JPEG, in its messages.
    friend void PrintTo(const CreateOracleCase& c, std::ostream* os) { *os << c.name; }
};

class CreateRoundTrip : public ::testing::TestWithParam<CreateOracleCase> {};

TEST_P(CreateRoundTrip, OtherToolsReadTheCreatedBlockWithoutAWarning)
{
    if (!NeedOracles())
        return;
    TempDir dir;
    const std::string path = dir.File("photo.jpg");
    WriteFile(path, GetParam().file);
    const Seen before = Look(path);

    // As every caller does: the record as the file's readers see it, then
    // the edits.
    CIptcData record;
    record.LoadFromFile(CString(path));
    const std::string caption = "Nytt bilde \xE2\x80\x93 bl\xC3\xA5 time";
    record.m_strCaption = CString(caption);
    record.m_strByline = "\xC3\x85se Lie";
    record.m_saKeywords.Add("fjord");
    IptcOutcome outcome;
    ASSERT_TRUE(record.SaveToFile(CString(path), &outcome, TRUE)) << outcome.Message();

    const Seen after = Look(path);
    EXPECT_EQ(after.tags["IPTC:Caption-Abstract"], caption);
    EXPECT_EQ(after.tags["IPTC:By-line"], "\xC3\x85se Lie");
    EXPECT_EQ(after.tags["IPTC:ApplicationRecordVersion"], 4);
    EXPECT_EQ(after.tags["IPTC:CodedCharacterSet"], "\x1B%G");
    EXPECT_EQ(AsSet(after.tags["IPTC:Keywords"]), std::set<std::string>{"fjord"});
    EXPECT_TRUE(HasLine(after.lines, "Iptc.Application2.Caption ", caption));
    // Where the file has XMP, every field set goes there too.
    if (before.tags.contains("XMP-x:XMPToolkit")) {
        EXPECT_EQ(after.tags["XMP-dc:Description"], caption);
        EXPECT_EQ(AsSet(after.tags["XMP-dc:Creator"]), std::set<std::string>{"\xC3\x85se Lie"});
        EXPECT_EQ(AsSet(after.tags["XMP-dc:Subject"]), std::set<std::string>{"fjord"});
    }
    ExpectUnchangedBesides(before, after);
}

namespace {
// Byte 20 is the end of SOI (2 bytes) and of a JFIF APP0 without thumbnail (2 + 16 bytes), so the
// new segments go right behind APP0. A fixture with an APP0 of another size would be cut inside a
// segment.
Bytes JfifWith(const Bytes& segments)
{
    const Bytes jfif = ReadFile(NORVANE_FIXTURES "/plain_jfif.jpg");
    return jfif.substr(0, 20) + segments + jfif.substr(20);
}
} // namespace

// The literals with zero bytes pass their length, 12, because a string built from the pointer
// alone would end at the first zero: "Adobe_CM" is 8 bytes and 4 more follow.
INSTANTIATE_TEST_SUITE_P(
    Layouts, CreateRoundTrip,
    ::testing::Values(
        CreateOracleCase{"Jfif", ReadFile(NORVANE_FIXTURES "/plain_jfif.jpg")},
        CreateOracleCase{"ExifFirstWithThumbnailXmpAndIcc", ReadFile(NORVANE_FIXTURES "/camera_exif.jpg")},
        CreateOracleCase{"App14", JfifWith(Segment(0xEE, Bytes("Adobe\x00\x64\x00\x00\x00\x00\x01", 12)))},
        CreateOracleCase{"PhotoshopWithoutIptc",
                         JfifWith(Segment(0xED, Photoshop({Resource(0x03ED, Bytes(16, '\0'))})))},
        CreateOracleCase{"FirstApp13IsNotPhotoshop",
                         JfifWith(Segment(0xED, Bytes("Adobe_CM\0\x01\x02\x03", 12)))}),
    [](const auto& info) { return std::string(info.param.name); });

// Photoshop data over several APP13 segments, as other writers continue it:
// after our save both peers read the values, warn of nothing, and every
// other Photoshop resource and segment is as it was.
struct SegmentsOracleCase {
    std::string name;
    Bytes file;
    // True for a file without IPTC data: loading it must then fail, and the save is told to create
    // the block.
    bool create = false;
    std::size_t captionBytes = 0; // 0: a short caption
    friend void PrintTo(const SegmentsOracleCase& c, std::ostream* os) { *os << c.name; }
};

class SegmentsRoundTrip : public ::testing::TestWithParam<SegmentsOracleCase> {};

TEST_P(SegmentsRoundTrip, PeersReadTheValuesWithoutAWarningAndTheOtherResourcesAsBefore)
{
    if (!NeedOracles())
        return;
    const auto& row = GetParam();
    TempDir dir;
    const std::string path = dir.File("photo.jpg");
    WriteFile(path, row.file);
    const Seen before = Look(path);
    const std::vector<Bytes> resources = OtherResources(row.file);

    CIptcData record;
    IptcOutcome outcome;
    EXPECT_EQ(!!record.LoadFromFile(CString(path), &outcome), !row.create) << outcome.Message();
    const std::string caption = row.captionBytes ? std::string(row.captionBytes, 'c') : "Saved by us";
    record.m_strCaption = CString(caption);
    record.m_saKeywords.Add("norvane");
    ASSERT_TRUE(record.SaveToFile(CString(path), &outcome, row.create)) << outcome.Message();

    const Seen after = Look(path);
    EXPECT_EQ(after.tags["IPTC:Caption-Abstract"], caption);
    EXPECT_TRUE(AsSet(after.tags["IPTC:Keywords"]).count("norvane"));
    EXPECT_TRUE(HasLine(after.lines, "Iptc.Application2.Caption ", caption.substr(0, 40)));
    EXPECT_TRUE(HasLine(after.lines, "Iptc.Application2.Keywords ", "norvane"));
    if (!row.create) {
        EXPECT_EQ(after.tags["IPTC:By-line"], "Jens Tr\xC3\xBC"
                                              "biger");
        EXPECT_EQ(after.tags["IPTC:City"], "Oslo");
        EXPECT_TRUE(HasLine(after.lines, "Iptc.Application2.City ", "Oslo"));
    }
    EXPECT_EQ(Exiv2Complaints(path), "");
    EXPECT_EQ(OtherResources(ReadFile(path)), resources);
    ExpectUnchangedBesides(before, after);
}

namespace {

const Bytes kResolution =
    Resource(0x03ED, Bytes("\x00\x48\x00\x00\x00\x01\x00\x01\x00\x48\x00\x00\x00\x01\x00\x01", 16));

// Fills the data with a pattern instead of one repeated byte, so that lost or moved bytes show.
// The cast keeps the low byte: i = 37 gives 259, stored as 3.
Bytes Thumbnail(std::size_t n)
{
    Bytes data(n, '\0');
    for (std::size_t i = 0; i < n; ++i)
        data[i] = static_cast<char>(i * 7);
    return Resource(0x0409, data);
}

// No 1:90 dataset is given, and the by-line holds FC, which is not valid UTF-8. The save therefore
// has to convert a value the test did not touch.
Bytes SegmentsIptc()
{
    return IptcResource({Ds(0, Be16(4)),
                         Ds(80, "Jens Tr\xFC"
                                "biger"),
                         Ds(90, "Oslo"), Ds(25, "fjord")});
}

std::vector<SegmentsOracleCase> SegmentsCases()
{
    const Bytes iptc = SegmentsIptc();
    const Bytes thumbnail = Thumbnail(3000);
    const Bytes data = kResolution + iptc + thumbnail;
    // Offset of the IPTC resource in data, from which the cuts below are counted.
    const std::size_t at = kResolution.size();
    std::vector<SegmentsOracleCase> rows;
    // Cuts through the resource header (type, id, name, size, block length)
    // and through the By-line dataset (tag, number, length, value).
    for (const std::size_t k : {1u, 4u, 7u, 9u, 11u, 12u + 7u + 1u, 12u + 7u + 4u, 12u + 7u + 5u + 6u}) {
        // The resource header takes 12 bytes and the first dataset 5 + 2 = 7, so the By-line
        // starts at 19. A cut at 20 falls after its tag byte, one at 23 between its two length
        // bytes, and one at 30 after "Jens T" in its value.
        rows.push_back({"SplitAt" + std::to_string(k), JfifWith(PhotoshopSegments(data, {at + k}))});
    }
    // The cut falls 1000 bytes into the thumbnail, which comes first here, so the whole IPTC
    // resource lies in the second segment.
    rows.push_back(
        {"IptcInTheContinuation", JfifWith(PhotoshopSegments(kResolution + thumbnail + iptc, {at + 1000}))});
    rows.push_back({"AdobeCmFirst", JfifWith(Segment(0xED, Bytes("Adobe_CM\0\x01\x02\x03", 12)) +
                                             Segment(0xED, Photoshop({kResolution, iptc})))});
    // Here no resource is cut: both APP13 segments hold complete ones, and the APP14 between them
    // must survive as it was.
    rows.push_back({"SeparateSegmentsAnotherBetween",
                    JfifWith(Segment(0xED, Photoshop({kResolution})) +
                             Segment(0xEE, Bytes("Adobe\x00\x64\x00\x00\x00\x00\x01", 12)) +
                             Segment(0xED, Photoshop({iptc})))});
    // A 50000-byte thumbnail and a 20000-byte caption make more than the 65535 bytes a segment's
    // length can state, so data that came in one segment has to be saved in two.
    rows.push_back({"BlockNeedsASecondSegment",
                    JfifWith(Segment(0xED, Photoshop({kResolution, iptc, Thumbnail(50000)}))), false, 20000});
    // There is no IPTC resource, and the thumbnail is cut 500 bytes in, so the new block must be
    // added without damaging a resource that continues in the next segment.
    rows.push_back({"CreateAfterAContinuedResource",
                    JfifWith(PhotoshopSegments(kResolution + thumbnail, {at + 500})), true});
    return rows;
}

} // namespace

INSTANTIATE_TEST_SUITE_P(Layouts, SegmentsRoundTrip, ::testing::ValuesIn(SegmentsCases()),
                         [](const auto& info) { return info.param.name; });

// The field table's names and limits for other tools, checked against
// exiftool's own tag tables: its IIM tag names and lengths, and the XMP
// properties with the form each takes.
namespace {

using TagAttributes = std::map<std::string, std::string>;
using TagTable = std::map<std::string, TagAttributes>; // by tag id

// The tables of `exiftool -listx ARGS` that are wanted, each tag by its id.
std::map<std::string, TagTable> ExifToolTables(const std::string& args, const std::set<std::string>& wanted,
                                               const std::string& config = "")
{
    std::map<std::string, TagTable> tables;
    // -config is only taken as exiftool's first argument.
    const std::string configArg = config.empty() ? "" : "-config " + config + " ";
    std::istringstream in(Run("exiftool " + configArg + "-listx " + args + " 2>/dev/null"));
    TagTable* table = nullptr;
    const auto attributes = [](const std::string& line) {
        TagAttributes a;
        for (std::size_t p = line.find("='"); p != std::string::npos; p = line.find("='", p)) {
            const std::size_t nameStart = line.rfind(' ', p) + 1;
            const std::size_t end = line.find('\'', p + 2);
            a[line.substr(nameStart, p - nameStart)] = line.substr(p + 2, end - p - 2);
            p = end;
        }
        return a;
    };
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("<table ", 0) == 0) {
            const std::string name = attributes(line)["name"];
            table = wanted.count(name) ? &tables[name] : nullptr;
        } else if (table && line.rfind(" <tag ", 0) == 0) {
            TagAttributes a = attributes(line);
            (*table)[a["id"]] = a;
        }
    }
    return tables;
}

// Another namespace gives an empty name, for which no table was read, so the property check in
// ExpectAgreesWithExifTool() fails instead of passing unnoticed.
std::string XmpTable(const XmpProperty& p)
{
    return std::string(p.ns) == kXmpDc          ? "XMP::dc"
           : std::string(p.ns) == kXmpPhotoshop ? "XMP::photoshop"
                                                : "";
}

// exiftool's description of a property agrees with the form the table gives.
bool SameForm(const TagAttributes& tag, XmpForm form)
{
    // A missing attribute counts as empty text. It then matches no type and no flag, so the form
    // is refused.
    const std::string type = tag.count("type") ? tag.at("type") : "";
    const std::string flags = tag.count("flags") ? tag.at("flags") : "";
    // Text and Date take one value, so a property that exiftool marks as a list does not agree
    // with them even if its type does.
    const bool list = flags.find("List") != std::string::npos;
    switch (form) {
    case XmpForm::Text: return type == "string" && !list;
    case XmpForm::LangAlt: return type == "lang-alt";
    case XmpForm::Date: return type == "date" && !list;
    case XmpForm::Seq: return flags.find("Seq") != std::string::npos;
    case XmpForm::Bag: return flags.find("Bag") != std::string::npos;
    }
    // A form without a case above ends here and fails the test until it gets one.
    return false;
}

void ExpectAgreesWithExifTool(const IptcField& f, std::map<std::string, TagTable>& iptc,
                              std::map<std::string, TagTable>& xmp)
{
    SCOPED_TRACE(std::string(f.key));
    const TagAttributes& tag = iptc["IPTC::ApplicationRecord"][std::to_string(f.dataset)];
    EXPECT_EQ(f.ExifToolGroup(), "IPTC");
    EXPECT_EQ(tag.count("name") ? tag.at("name") : "(none)", f.ExifToolTag());
    EXPECT_EQ(tag.count("count") ? tag.at("count") : "(none)", std::to_string(f.maxBytes));
    const TagTable& properties = xmp[XmpTable(f.xmp)];
    ASSERT_TRUE(properties.count(f.xmp.name))
        << f.xmp.ns << f.xmp.name << " is not a property exiftool knows";
    EXPECT_TRUE(SameForm(properties.at(f.xmp.name), f.xmp.form)) << f.xmp.name;
}

// exiftool's table of an XMP group ("XMP-iptcCore" is "XMP::iptcCore").
std::string XmpTableOfGroup(const std::string& group)
{
    return group == "XMP-plus" ? "PLUS::XMP" : "XMP::" + group.substr(4);
}

// A row of more fields: its IIM tag and limit where it has a dataset, and
// the tag exiftool gives its property or member, of the same form.
void ExpectMoreFieldAgrees(const IptcField& f, std::map<std::string, TagTable>& iptc,
                           std::map<std::string, TagTable>& xmp)
{
    SCOPED_TRACE(std::string(f.key));
    const std::string tagName(f.exiftool);
    const std::string group = tagName.substr(0, tagName.find(':'));
    const std::string name = tagName.substr(tagName.find(':') + 1);
    if (f.dataset != 0) {
        EXPECT_EQ(group, "IPTC");
        const TagAttributes& tag = iptc["IPTC::ApplicationRecord"][std::to_string(f.dataset)];
        EXPECT_EQ(tag.count("name") ? tag.at("name") : "(none)", name);
        EXPECT_EQ(tag.count("count") ? tag.at("count") : "(none)", std::to_string(f.maxBytes));
    }
    const std::string table = f.dataset != 0 ? (std::string(f.xmp.ns) == kXmpIptcCore ? "XMP::iptcCore" : "")
                                             : XmpTableOfGroup(group);
    const std::string id = std::string(f.xmp.name) + (f.member ? f.member : "");
    const TagTable& properties = xmp[table];
    ASSERT_TRUE(properties.count(id)) << id << " is not a tag of exiftool's " << table;
    const TagAttributes& tag = properties.at(id);
    if (f.dataset == 0) {
        EXPECT_EQ(tag.at("name"), name);
    }
    if (f.values == FieldValues::WholeNumber || f.values == FieldValues::Rating) {
        // A number is a simple value of exiftool's integer or real type.
        EXPECT_EQ(f.xmp.form, XmpForm::Text) << id;
        EXPECT_EQ(tag.at("type"), f.values == FieldValues::Rating ? "real" : "integer") << id;
    } else if (f.place == XmpPlace::Property) {
        EXPECT_TRUE(SameForm(tag, f.xmp.form)) << id;
    } else {
        EXPECT_EQ(tag.at("type"), "string") << id;
        const bool inBag = tag.count("flags") && tag.at("flags").find("List") != std::string::npos;
        EXPECT_EQ(inBag, f.place == XmpPlace::MemberOfFirstItem) << id;
    }
}

} // namespace

TEST(FieldTable, NamesAndLimitsAgreeWithExifTool)
{
    if (!NeedTool("exiftool", "its tables are the names and limits compared"))
        return;
    auto iptc = ExifToolTables("-IPTC:All", {"IPTC::ApplicationRecord"});
    auto xmp = ExifToolTables("-f -XMP:All", {"XMP::dc", "XMP::photoshop"});
    ASSERT_FALSE(iptc["IPTC::ApplicationRecord"].empty());
    for (std::size_t row = 0; row < kFirstMoreRow; ++row)
        ExpectAgreesWithExifTool(kFields[row], iptc, xmp);

    // The AI properties and data mining are defined by a small config where
    // this exiftool does not know them yet; the rest are exiftool's own.
    auto more = ExifToolTables("-f -XMP:All",
                               {"XMP::iptcCore", "XMP::iptcExt", "XMP::xmpRights", "XMP::xmp", "PLUS::XMP"},
                               NORVANE_FIXTURES "/../support/exiftool-ai.config");
    for (const auto& f : kMoreFields)
        ExpectMoreFieldAgrees(f, iptc, more);
}
