// SPDX-License-Identifier: MIT
// Saves of photos that carry the caption in IIM, XMP and Exif, made by
// exiftool in each state, read back by a reader that follows the Metadata
// Working Group's rules (exiftool -use MWG): what the user changed shows
// the new value, what the user did not change shows what it showed
// before. The IPTC digest is current exactly when XMP and IIM agree,
// exiftool -validate finds nothing new, exiv2 reads the same XMP, and every
// other XMP property, Exif tag and pixel stays.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>

#include "app1_splice.h"
#include "iptc_data.h"
#include "jpeg_builder.h"
#include "save_support.h"
#include "skips.h"
#include "temp_dir.h"
#include "xmp_fields.h"

using namespace fixture;
using nlohmann::json;

namespace {

bool NeedOracles(const std::source_location at = std::source_location::current())
{
    return NeedTools({"exiftool", "exiv2", "djpeg"},
                     "they read the saved photo back, and djpeg decodes its picture", at);
}

// IIM and XMP holding the same values, another language of the caption and
// an XMP property the record has no field for.
const std::string kAgreeing = "'-IPTC:Caption-Abstract=Old caption' -IPTC:By-line=Ann -IPTC:Keywords=one "
                              "-IPTC:Keywords=two -IPTC:City=Paris '-IPTC:CopyrightNotice=(c) Ann' "
                              "'-XMP-dc:Description=Old caption' '-XMP-dc:Description-de=Alte Beschriftung' "
                              "-XMP-dc:Creator=Ann -XMP-dc:Subject=one -XMP-dc:Subject=two "
                              "-XMP-photoshop:City=Paris '-XMP-dc:Rights=(c) Ann' -XMP-xmp:Rating=4 ";

// exif_base.jpg as exiftool leaves it after these arguments, and after a
// second run with `later` (an IIM edit by itself leaves the digest stale).
std::string Make(const TempDir& dir, const std::string& args, const std::string& later = "")
{
    const std::string path = dir.File("photo.jpg");
    WriteFile(path, ReadFile(std::string(NORVANE_FIXTURES) + "/exif_base.jpg"));
    for (const std::string& a : {args, later}) {
        if (a.empty())
            continue;
        int status = 0;
        Run("exiftool -q -overwrite_original " + a + " '" + path + "' 2>&1", &status);
        EXPECT_EQ(status, 0) << a;
    }
    return path;
}

std::set<std::string> AsSet(const json& v)
{
    std::set<std::string> s;
    if (v.is_array())
        for (const auto& i : v)
            s.insert(i.get<std::string>());
    else if (v.is_string())
        s.insert(v.get<std::string>());
    return s;
}

json Tags(const std::string& path, const std::string& args)
{
    const json j = json::parse(Run("exiftool -j " + args + " '" + path + "' 2>/dev/null"), nullptr, false);
    if (!j.is_array() || j.empty())
        return json::object();
    json out = j[0];
    out.erase("SourceFile");
    return out;
}

// What an MWG reader shows; keywords as a set (a bag), an empty value as
// none (the save writes every field's dataset, empty ones too).
json Mwg(const std::string& path)
{
    json j = Tags(path, "-use MWG -MWG:Description -MWG:Creator -MWG:Keywords -MWG:Copyright -MWG:City");
    for (const char* k : {"Description", "Creator", "Copyright", "City"})
        if (j.contains(k) && j[k] == "")
            j.erase(k);
    if (j.contains("Keywords")) {
        std::set<std::string> s;
        if (j["Keywords"].is_array())
            for (const auto& k : j["Keywords"])
                s.insert(k.get<std::string>());
        else
            s.insert(j["Keywords"].get<std::string>());
        j["Keywords"] = s;
    }
    return j;
}

// Every tag but the ones a save of these fields may change.
json Others(const std::string& path)
{
    json j = Tags(path, "-a -G1 -struct -XMP:all -EXIF:all");
    for (const char* k :
         {"XMP-x:XMPToolkit", "XMP-dc:Description", "XMP-dc:Creator", "XMP-dc:Subject", "XMP-dc:Rights",
          "XMP-photoshop:City", "IFD0:ImageDescription", "IFD0:Artist", "IFD0:Copyright"})
        j.erase(k);
    return j;
}

// exiftool -validate's warnings, but for its count and the empty 2:55
// that the save writes with every other field's dataset.
std::set<std::string> Warnings(const std::string& path)
{
    std::set<std::string> w;
    std::istringstream in(Run("exiftool -validate -warning -a -s3 '" + path + "' 2>/dev/null"));
    for (std::string line; std::getline(in, line);)
        if (line.find(" Warnings") == std::string::npos &&
            line.find("IPTC DateCreated too short (0 bytes") == std::string::npos)
            w.insert(line);
    return w;
}

std::string Digest(const std::string& path, const char* tag)
{
    return Tags(path, std::string("-") + tag).value(tag, "");
}

struct Edit {
    const char* caption = nullptr;
    const char* byline = nullptr;
    const char* copyright = nullptr;
    const char* addKeyword = nullptr;
};

// The window's way: load, change the fields, save.
IptcOutcome Save(const std::string& path, const Edit& e)
{
    CIptcData record;
    IptcOutcome outcome;
    EXPECT_TRUE(record.LoadFromFile(CString(path), &outcome)) << outcome.Message();
    if (e.caption)
        record.m_strCaption = e.caption;
    if (e.byline)
        record.m_strByline = e.byline;
    if (e.copyright)
        record.m_strCopyright = e.copyright;
    if (e.addKeyword)
        record.m_saKeywords.Add(e.addKeyword);
    record.SaveToFile(CString(path), &outcome);
    return outcome;
}

enum class DigestAfter { Current, Absent, Stale };

struct MwgCase {
    const char* name;
    std::string args;
    std::string later;
    Edit edit;
    json shown; // what the MWG reader shows afterwards, where it changes
    DigestAfter digest;
    std::vector<IptcStatus> notes = {};
    friend void PrintTo(const MwgCase& c, std::ostream* os) { *os << c.name; }
};

class MwgSave : public ::testing::TestWithParam<MwgCase> {};

TEST_P(MwgSave, EveryReaderSeesTheEdit)
{
    if (!NeedOracles())
        return;
    const MwgCase& c = GetParam();
    TempDir dir;
    const std::string path = Make(dir, c.args, c.later);
    const json before = Mwg(path), others = Others(path);
    const std::set<std::string> warnings = Warnings(path);
    const std::string pixels = fixture::Run("djpeg -pnm '" + path + "'");
    const std::string oldXmp = App1Payload(ReadFile(path), kXmpSignature);

    const IptcOutcome outcome = Save(path, c.edit);
    ASSERT_EQ(outcome.status, IptcStatus::Saved) << outcome.Message();
    EXPECT_EQ(outcome.notes, c.notes);

    json expected = before;
    for (auto it = c.shown.begin(); it != c.shown.end(); ++it)
        expected[it.key()] = it.value();
    EXPECT_EQ(Mwg(path), expected) << "before: " << before.dump();

    const std::string stored = Digest(path, "IPTCDigest"), current = Digest(path, "CurrentIPTCDigest");
    switch (c.digest) {
    case DigestAfter::Current: EXPECT_EQ(stored, current); break;
    case DigestAfter::Absent: EXPECT_EQ(stored, ""); break;
    case DigestAfter::Stale:
        EXPECT_NE(stored, "");
        EXPECT_NE(stored, current);
        break;
    }
    EXPECT_EQ(Others(path), others);
    EXPECT_EQ(Warnings(path), warnings);
    EXPECT_EQ(fixture::Run("djpeg -pnm '" + path + "'"), pixels);
    if (!c.notes.empty()) {
        EXPECT_EQ(App1Payload(ReadFile(path), kXmpSignature), oldXmp) << "left byte for byte";
    }

    // exiv2 reads what exiftool reads from the new packet.
    const json xmp = Tags(path, "-XMP-dc:Description -XMP-photoshop:City");
    const std::string exiv2 = fixture::Run("exiv2 -q -px '" + path + "' 2>/dev/null");
    if (xmp.contains("Description")) {
        EXPECT_NE(exiv2.find("lang=\"x-default\" " + xmp["Description"].get<std::string>()),
                  std::string::npos)
            << exiv2;
    }
    if (xmp.contains("City")) {
        const std::string city = xmp["City"].get<std::string>();
        EXPECT_NE(exiv2.find("XmpText     " + std::to_string(city.size()) + "  " + city), std::string::npos)
            << exiv2;
    }
}

std::vector<MwgCase> Cases()
{
    return {
        {"XmpAndIimWithoutDigest",
         kAgreeing,
         "",
         {"New caption"},
         {{"Description", "New caption"}},
         DigestAfter::Current},
        {"XmpAndIimWithDigest",
         kAgreeing + "-IPTCDigest=new",
         "",
         {"New caption", "Bo"},
         {{"Description", "New caption"}, {"Creator", "Bo"}},
         DigestAfter::Current},
        // IIM was edited later by a program that knows no XMP: the stale
        // digest has readers take IIM's city, and still does.
        {"StaleDigest",
         kAgreeing + "-IPTCDigest=new",
         "-IPTC:City=Lyon",
         {"New caption"},
         {{"Description", "New caption"}},
         DigestAfter::Stale},
        // XMP and IIM differ, but the digest says they are one: readers take
        // XMP's city, and still do.
        {"CurrentDigestThoughCitiesDiffer",
         kAgreeing + "-IPTC:City=Lyon -IPTCDigest=new",
         "",
         {"New caption"},
         {{"Description", "New caption"}},
         DigestAfter::Current},
        // A caption only XMP holds stays where readers find it, and the
        // IIM takes it too: the two agree and the digest says so.
        {"CaptionOnlyInXmp",
         "-IPTC:By-line=Ann -XMP-dc:Creator=Ann '-XMP-dc:Description=Only in XMP'",
         "",
         {nullptr, nullptr, nullptr, "fjord"},
         {{"Keywords", std::set<std::string>{"fjord"}}},
         DigestAfter::Current},
        {"ExifTextTags",
         kAgreeing + "'-EXIF:ImageDescription=Old caption' -EXIF:Artist=Ann '-EXIF:Copyright=(c) Ann'",
         "",
         {"A new caption, longer than the old one", "Bo", "(c) Bo"},
         {{"Description", "A new caption, longer than the old one"},
          {"Creator", "Bo"},
          {"Copyright", "(c) Bo"}},
         DigestAfter::Current},
        {"IimOnlyDigestUpdated",
         "'-IPTC:Caption-Abstract=Old caption' -IPTCDigest=new",
         "",
         {"New caption"},
         {{"Description", "New caption"}},
         DigestAfter::Current},
    };
}

INSTANTIATE_TEST_SUITE_P(States, MwgSave, ::testing::ValuesIn(Cases()),
                         [](const auto& info) { return std::string(info.param.name); });

// A packet that is not well-formed XML (its x:xmpmeta is never closed; the
// XMP toolkit and exiftool read nothing of it) but whose RDF can be read is
// edited where the caption stands, every other byte kept. One whose RDF
// cannot be found at all is left byte for byte, and the save says so.
TEST(MwgSaveTest, ABrokenPacketIsEditedWhereItCanBeReadAndLeftWhereNot)
{
    if (!NeedOracles())
        return;
    const struct {
        const char* name;
        const char* from;
        const char* to;
        bool edited;
    } rows[] = {
        {"envelope", "<x:xmpmeta", "<x:xmpmetX", true},
        {"rdf", "</rdf:RDF>", "</rdf:RDX>", false},
    };
    for (const auto& row : rows) {
        TempDir dir;
        const std::string path = Make(dir, kAgreeing);
        std::string bytes = ReadFile(path);
        const std::size_t at = bytes.find(row.from);
        ASSERT_NE(at, std::string::npos) << row.name;
        bytes.replace(at, std::strlen(row.from), row.to);
        WriteFile(path, bytes);
        const std::string oldXmp = App1Payload(bytes, kXmpSignature);

        const IptcOutcome outcome = Save(path, {"New caption"});
        ASSERT_EQ(outcome.status, IptcStatus::Saved) << row.name << ": " << outcome.Message();
        EXPECT_EQ(Tags(path, "-IPTC:Caption-Abstract").value("Caption-Abstract", ""), "New caption")
            << row.name;
        std::string expected = oldXmp;
        if (row.edited)
            expected.replace(expected.find(">Old caption<"), 13, ">New caption<");
        EXPECT_EQ(App1Payload(ReadFile(path), kXmpSignature), expected) << row.name;
        if (row.edited) {
            EXPECT_TRUE(outcome.notes.empty()) << row.name;
        } else {
            EXPECT_EQ(outcome.notes, std::vector<IptcStatus>{IptcStatus::XmpLeftAlone});
            EXPECT_EQ(StatusMessage(IptcStatus::XmpLeftAlone),
                      std::string("the XMP packet cannot be read and was left as it was: programs that read "
                                  "XMP keep showing its old values"));
            EXPECT_EQ(Digest(path, "IPTCDigest"), "") << "an absent digest stays absent";
        }
    }
}

// A processing instruction behind the envelope that holds what reads like
// the trailer (the packet has none of its own) neither gives nor takes
// padding: the save goes through, every other byte of the packet stays,
// and exiftool and exiv2 read the caption saved.
TEST(MwgSaveTest, ATrailerInsideAnotherInstructionIsNoPadding)
{
    if (!NeedOracles())
        return;
    TempDir dir;
    const std::string path = Make(dir, kAgreeing);
    std::string bytes = ReadFile(path);
    const std::size_t trailer = bytes.find("<?xpacket end=");
    ASSERT_NE(trailer, std::string::npos);
    // One byte of padding more goes with it: the segment keeps its length.
    const std::string instruction = "<?a <?xpacket end=?>";
    const std::size_t end = bytes.find("?>", trailer) + 2;
    bytes.replace(end - instruction.size(), instruction.size(), instruction);
    WriteFile(path, bytes);
    const std::string oldXmp = App1Payload(bytes, kXmpSignature);

    const std::string caption = "A new caption, longer than the old";
    const IptcOutcome outcome = Save(path, {caption.c_str()});
    ASSERT_EQ(outcome.status, IptcStatus::Saved) << outcome.Message();
    std::string expected = oldXmp;
    expected.replace(expected.find(">Old caption<"), 13, ">" + caption + "<");
    EXPECT_EQ(App1Payload(ReadFile(path), kXmpSignature), expected);
    EXPECT_EQ(Tags(path, "-XMP-dc:Description").value("Description", ""), caption);
    EXPECT_NE(fixture::Run("exiv2 -q -px '" + path + "' 2>/dev/null").find("lang=\"x-default\" " + caption),
              std::string::npos);
}

// set says how to replace a packet it cannot read, and with
// --replace-unreadable-xmp writes one in its place that holds the fields
// saved, read by exiftool and an MWG reader.
TEST(MwgSaveTest, AnUnreadablePacketIsReplacedWhenAsked)
{
    if (!NeedOracles())
        return;
    TempDir dir;
    const std::string path = Make(dir, kAgreeing);
    std::string bytes = ReadFile(path);
    bytes.replace(bytes.find("</rdf:RDF>"), 10, "</rdf:RDX>");
    WriteFile(path, bytes);
    const std::string set = std::string(NORVANE_BIN) + "/norvane-iptc set ";
    int status = 0;
    std::string err = fixture::Run(set + "'--caption=New caption' '" + path + "' 2>&1", &status);
    EXPECT_EQ(status, 0) << err;
    EXPECT_NE(
        err.find("warning: the XMP packet cannot be read and was left as it was: programs that read XMP "
                 "keep showing its old values (--replace-unreadable-xmp replaces it)"),
        std::string::npos)
        << err;
    err =
        fixture::Run(set + "--replace-unreadable-xmp '--caption=Newer caption' '" + path + "' 2>&1", &status);
    EXPECT_EQ(status, 0) << err;
    EXPECT_EQ(err, "");
    const json xmp = Tags(path, "-XMP-dc:Description -XMP-dc:Subject -XMP-photoshop:City");
    EXPECT_EQ(xmp.value("Description", ""), "Newer caption");
    EXPECT_EQ(xmp.value("City", ""), "Paris");
    EXPECT_EQ(AsSet(xmp.value("Subject", json())), (std::set<std::string>{"one", "two"}));
    EXPECT_EQ(Mwg(path).value("Description", ""), "Newer caption");
    EXPECT_EQ(Digest(path, "IPTCDigest"), Digest(path, "CurrentIPTCDigest")) << "XMP and IIM agree";
}

// A field only XMP holds, edited where the one packet cannot be read, has
// nowhere to go: that photo fails and is left as it was, alone or beside a
// field IIM holds too, while the other photos of the run are saved; with
// --replace-unreadable-xmp it is written and read back.
TEST(MwgSaveTest, AFieldOnlyXmpHoldsFailsWhereThePacketCannotBeRead)
{
    if (!NeedOracles())
        return;
    TempDir dir;
    const std::string path = Make(dir, kAgreeing);
    std::string bytes = ReadFile(path);
    bytes.replace(bytes.find("</rdf:RDF>"), 10, "</rdf:RDX>");
    WriteFile(path, bytes);
    WriteFile(dir.File("good.jpg"), ReadFile(Make(dir, kAgreeing)));
    WriteFile(path, bytes);
    const std::string set = "cd '" + dir.Path() + "' && " + NORVANE_BIN + "/norvane-iptc set ";
    const struct {
        const char* options;
        const char* fields;
    } rows[] = {
        {"--alt-text=x", "Alt Text"},
        {"--caption=new --alt-text=x --event=e", "Alt Text, Event"},
        {"-n --alt-text=x", "Alt Text"},
    };
    for (const auto& row : rows) {
        const Bytes good = ReadFile(dir.File("good.jpg"));
        int status = 0;
        const std::string err =
            fixture::Run(set + row.options + " photo.jpg good.jpg 2>&1 >/dev/null", &status);
        EXPECT_EQ(status, 1) << row.options;
        EXPECT_EQ(err.substr(0, err.find('\n') + 1),
                  "norvane-iptc: photo.jpg: " + std::string(row.fields) +
                      " cannot be written: the XMP packet cannot be read; --replace-unreadable-xmp "
                      "replaces it\n")
            << row.options;
        EXPECT_EQ(ReadFile(path), bytes) << row.options;
        if (std::strncmp(row.options, "-n", 2) != 0)
            EXPECT_EQ(Tags(dir.File("good.jpg"), "-XMP-iptcCore:AltTextAccessibility")
                          .value("AltTextAccessibility", ""),
                      "x")
                << row.options;
        else
            EXPECT_EQ(ReadFile(dir.File("good.jpg")), good);
    }
    int status = 0;
    const std::string err =
        fixture::Run(set + "--replace-unreadable-xmp --alt-text=x photo.jpg 2>&1", &status);
    EXPECT_EQ(status, 0) << err;
    EXPECT_EQ(Tags(path, "-XMP-iptcCore:AltTextAccessibility").value("AltTextAccessibility", ""), "x");
    EXPECT_EQ(Tags(path, "-IPTC:Caption-Abstract").value("Caption-Abstract", ""), "Old caption");
}

// Photoshop data over two APP13 segments, cut inside the digest's 16
// bytes: the digest is found in the joined data and made current, and
// exiftool, which joins the segments too, finds it so and warns of nothing
// new; exiv2 warns of nothing.
TEST(MwgSaveTest, TheDigestIsUpdatedInDataOverTwoSegments)
{
    if (!NeedOracles())
        return;
    TempDir dir;
    const std::string path = Make(dir, kAgreeing + "-IPTCDigest=new");
    std::string bytes = ReadFile(path);
    const Bytes data = JoinedPhotoshop(bytes);
    const std::size_t digest = data.find("8BIM\x04\x25");
    ASSERT_NE(digest, std::string::npos);
    const std::size_t at = bytes.find(Bytes("\xFF\xED", 2));
    ASSERT_NE(at, std::string::npos);
    ASSERT_EQ(bytes.compare(at + 4, 14, Bytes("Photoshop 3.0\0", 14)), 0);
    const std::size_t length = (static_cast<BYTE>(bytes[at + 2]) << 8) | static_cast<BYTE>(bytes[at + 3]);
    bytes.replace(at, 2 + length, PhotoshopSegments(data, {digest + 12 + 8}));
    WriteFile(path, bytes);
    ASSERT_EQ(PhotoshopSegmentCount(ReadFile(path)), 2u);
    ASSERT_EQ(Digest(path, "IPTCDigest"), Digest(path, "CurrentIPTCDigest"));
    const std::set<std::string> warnings = Warnings(path);

    const IptcOutcome outcome = Save(path, {"New caption"});
    ASSERT_EQ(outcome.status, IptcStatus::Saved) << outcome.Message();
    EXPECT_TRUE(outcome.notes.empty());
    EXPECT_EQ(Mwg(path).value("Description", ""), "New caption");
    EXPECT_NE(Digest(path, "IPTCDigest"), "");
    EXPECT_EQ(Digest(path, "IPTCDigest"), Digest(path, "CurrentIPTCDigest"));
    EXPECT_EQ(Warnings(path), warnings); // the fixture's Exif lacks two tags, no more
    EXPECT_EQ(fixture::Run("exiv2 -pa '" + path + "' 2>&1 >/dev/null"), "");
}

// The packet fits only without its padding; one more kilobyte and it does
// not fit at all, and nothing is written.
TEST(MwgSaveTest, APacketNearTheLimitDropsItsPaddingOrRefusesTheSave)
{
    if (!NeedOracles())
        return;
    TempDir dir;
    const std::string filler(61000, 'f');
    const std::string path = Make(dir, kAgreeing + "'-XMP-dc:Source=" + filler + "'");
    ASSERT_NE(App1Payload(ReadFile(path), kXmpSignature).find(filler), std::string::npos);

    const std::string grown(2500, 'g');
    IptcOutcome outcome = Save(path, {grown.c_str()});
    ASSERT_EQ(outcome.status, IptcStatus::Saved) << outcome.Message();
    const std::string packet = App1Payload(ReadFile(path), kXmpSignature);
    EXPECT_LE(packet.size(), 65502u);
    EXPECT_NE(packet.find(filler), std::string::npos);
    EXPECT_EQ(Mwg(path).value("Description", ""), grown);

    const std::string saved = ReadFile(path);
    outcome = Save(path, {std::string(4500, 'h').c_str()});
    EXPECT_EQ(outcome.status, IptcStatus::XmpTooLarge);
    EXPECT_EQ(outcome.Message(), "the XMP packet would exceed 65,502 bytes, the room of one APP1 segment");
    EXPECT_EQ(ReadFile(path), saved);
}

// A photo with XMP and no IIM gets none from a plain save; with --create
// the IIM is made and XMP takes the fields set.
TEST(MwgSaveTest, XmpOnlyNeedsCreate)
{
    if (!NeedOracles())
        return;
    TempDir dir;
    const std::string path = Make(dir, "'-XMP-dc:Description=Only in XMP'");
    const std::string bytes = ReadFile(path);
    int status = 0;
    const std::string err = fixture::Run(
        std::string(NORVANE_BIN) + "/norvane-iptc set --caption=New '" + path + "' 2>&1", &status);
    EXPECT_NE(status, 0);
    EXPECT_NE(err.find("no IPTC block to replace"), std::string::npos) << err;
    EXPECT_EQ(ReadFile(path), bytes);

    fixture::Run(std::string(NORVANE_BIN) + "/norvane-iptc set --create --caption=New '" + path + "' 2>&1",
                 &status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(Mwg(path).value("Description", ""), "New");
    EXPECT_EQ(Digest(path, "IPTCDigest"), Digest(path, "CurrentIPTCDigest"));
}

// The packet far into the file, behind large segments: the XMP read goes
// on reading as far as it needs, and no further than SOS.
TEST(MwgSaveTest, TheXmpReadReadsOnAsFarAsItNeeds)
{
    TempDir dir;
    const std::string packet =
        "<x:xmpmeta xmlns:x='adobe:ns:meta/'><rdf:RDF "
        "xmlns:rdf='http://www.w3.org/1999/02/22-rdf-syntax-ns#'><rdf:Description "
        "rdf:about='' xmlns:dc='http://purl.org/dc/elements/1.1/'><dc:description><rdf:Alt>"
        "<rdf:li xml:lang='x-default'>Far</rdf:li></rdf:Alt></dc:description>"
        "</rdf:Description></rdf:RDF></x:xmpmeta>";
    const Bytes big = Segment(0xE2, Bytes(0xFFFD - 2, 'p'));
    const Bytes xmp = Segment(0xE1, Bytes(kXmpSignature) + packet);
    for (bool afterScan : {false, true}) {
        const std::string path = dir.File(afterScan ? "late.jpg" : "far.jpg");
        WriteFile(path, afterScan ? Jpeg({Jfif(), big, big}) + xmp : Jpeg({Jfif(), big, big, big, xmp}));
        CIptcData record;
        CLoadedPhoto photo;
        IptcOutcome outcome;
        ASSERT_TRUE(record.LoadFromFile(CString(path), &outcome, photo)) << outcome.Message();
        EXPECT_EQ(photo.m_sources.packets, afterScan ? 0u : 1u);
        EXPECT_EQ(record.m_strCaption, CString(afterScan ? "" : "Far"));
    }
}

// Without a digest readers take XMP, and so does show; --json adds what
// XMP holds for the fields, by their keys, and where the sources disagree
// which one was shown and what each holds; the text output says the same
// in a line for each such field.
TEST(MwgSaveTest, ShowTellsWhatXmpHolds)
{
    if (!NeedOracles())
        return;
    TempDir dir;
    const std::string path =
        Make(dir, "'-IPTC:Caption-Abstract=IIM caption' -IPTC:Keywords=a -IPTC:City=Oslo "
                  "'-XMP-dc:Description=XMP caption' -XMP-dc:Subject=a -XMP-dc:Creator=Ann "
                  "-XMP-dc:Creator=Bob -XMP-photoshop:City=Oslo");
    const std::string show = std::string(NORVANE_BIN) + "/norvane-iptc show ";
    const json j = json::parse(fixture::Run(show + "--json '" + path + "'")).at(0);
    EXPECT_EQ(j.at("caption"), "XMP caption");
    EXPECT_EQ(j.at("byline"), "Ann");
    EXPECT_EQ(j.at("xmp"), json::parse(R"({"byline": "Ann; Bob", "caption": "XMP caption", "city": "Oslo",
                                          "keywords": ["a"]})"));
    EXPECT_EQ(j.at("sources"), json::parse(R"({"byline": {"from": "XMP", "XMP": "Ann; Bob"},
                                              "caption": {"from": "XMP", "IIM": "IIM caption",
                                                          "XMP": "XMP caption"}})"));
    EXPECT_EQ(Mwg(path).value("Description", ""), "XMP caption") << "what an MWG reader shows";
    const std::string text = fixture::Run(show + "'" + path + "'");
    EXPECT_NE(text.find("\nCaption: XMP caption\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\nSource of Caption: XMP (IIM: IIM caption)\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\nSource of Byline: XMP\n"), std::string::npos) << text;
    EXPECT_EQ(text.find("Source of City"), std::string::npos) << text;
    EXPECT_EQ(text.find("Source of Keywords"), std::string::npos) << text;

    const std::string none = Make(dir, "'-IPTC:Caption-Abstract=IIM caption'");
    const json plain = json::parse(fixture::Run(show + "--json '" + none + "'")).at(0);
    EXPECT_FALSE(plain.contains("xmp"));
    EXPECT_FALSE(plain.contains("sources"));
}

} // namespace
