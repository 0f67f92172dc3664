// SPDX-License-Identifier: MIT
// Photos whose XMP the toolkit would clean up or cannot read, each edited
// once through norvane-iptc set: every XMP property of every packet, as
// exiftool reads it (-XMP:all -j -struct), is the same before and after
// but the edited ones, which hold the edit; an MWG reader shows the edit;
// the packet keeps its encoding and its rdf:about. A show --csv, set
// --csv round trip of each photo leaves it byte for byte.
#include <gtest/gtest.h>

#include <functional>
#include <nlohmann/json.hpp>
#include <set>

#include "jpeg_builder.h"
#include "save_support.h"
#include "skips.h"
#include "temp_dir.h"

using namespace fixture;
using nlohmann::json;

namespace {

constexpr std::string_view kXmpSig{"http://ns.adobe.com/xap/1.0/\0", 29};

// The payloads behind the XMP signature of every APP1 segment before SOS.
std::vector<std::string> Packets(const std::string& jpeg)
{
    std::vector<std::string> out;
    for (std::size_t at = 2; at + 4 <= jpeg.size() && static_cast<BYTE>(jpeg[at]) == 0xFF;) {
        const BYTE code = static_cast<BYTE>(jpeg[at + 1]);
        if (code == 0xDA)
            break;
        const std::size_t length = (static_cast<BYTE>(jpeg[at + 2]) << 8) | static_cast<BYTE>(jpeg[at + 3]);
        const std::string payload = jpeg.substr(at + 4, length - 2);
        if (code == 0xE1 && payload.compare(0, kXmpSig.size(), kXmpSig) == 0)
            out.push_back(payload.substr(kXmpSig.size()));
        at += 2 + length;
    }
    return out;
}

// The file with each XMP packet replaced by what `f` makes of it (one
// packet or several).
std::string MapPackets(const std::string& jpeg, const std::function<std::vector<std::string>(std::string)>& f)
{
    std::string out = jpeg.substr(0, 2);
    std::size_t at = 2;
    while (at + 4 <= jpeg.size() && static_cast<BYTE>(jpeg[at]) == 0xFF &&
           static_cast<BYTE>(jpeg[at + 1]) != 0xDA) {
        const std::size_t length = (static_cast<BYTE>(jpeg[at + 2]) << 8) | static_cast<BYTE>(jpeg[at + 3]);
        const std::string payload = jpeg.substr(at + 4, length - 2);
        if (static_cast<BYTE>(jpeg[at + 1]) == 0xE1 && payload.compare(0, kXmpSig.size(), kXmpSig) == 0) {
            for (const std::string& p : f(payload.substr(kXmpSig.size())))
                out += Segment(0xE1, std::string(kXmpSig) + p);
        } else {
            out += jpeg.substr(at, 2 + length);
        }
        at += 2 + length;
    }
    return out + jpeg.substr(at);
}

std::string Utf16Be(const std::string& utf8)
{
    std::string out;
    for (std::size_t i = 0; i < utf8.size();) {
        const auto c = static_cast<unsigned char>(utf8[i]);
        unsigned cp = c;
        std::size_t n = 1;
        if (c >= 0xE0) {
            cp = c & 0x0F;
            n = 3;
        } else if (c >= 0xC0) {
            cp = c & 0x1F;
            n = 2;
        }
        for (std::size_t k = 1; k < n; ++k)
            cp = (cp << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
        i += n;
        out += static_cast<char>(cp >> 8);
        out += static_cast<char>(cp & 0xFF);
    }
    return out;
}

std::string Replaced(std::string s, const std::string& from, const std::string& to)
{
    for (std::size_t at = s.find(from); at != std::string::npos; at = s.find(from, at + to.size()))
        s.replace(at, from.size(), to);
    return s;
}

// What exiftool reads from one packet, by group and tag.
json PacketTags(const TempDir& dir, const std::string& packet)
{
    const std::string path = dir.File("packet.xmp");
    WriteFile(path, packet);
    const json j =
        json::parse(Run("exiftool -XMP:all -j -struct -G1 '" + path + "' 2>/dev/null"), nullptr, false);
    if (!j.is_array() || j.empty())
        return json::object();
    json out = j[0];
    out.erase("SourceFile");
    return out;
}

json Mwg(const std::string& path)
{
    const json j =
        json::parse(Run("exiftool -j -use MWG -MWG:Description -MWG:Keywords '" + path + "' 2>/dev/null"));
    json out = j.at(0);
    out.erase("SourceFile");
    if (out.contains("Keywords") && !out["Keywords"].is_array())
        out["Keywords"] = json::array({out["Keywords"]});
    return out;
}

const std::string kTool = std::string(NORVANE_BIN) + "/norvane-iptc";

// A caption in two languages, a rating and a headline beside what each
// row is about.
const std::string kBase = "'-XMP-dc:Description=Old caption' '-XMP-dc:Description-de=Alte Beschriftung' "
                          "-XMP-xmp:Rating=3 -XMP-photoshop:Headline=Head ";

struct KeepCase {
    const char* name;
    std::string exiftool;                                         // the photo, made from exif_base.jpg
    std::function<std::vector<std::string>(std::string)> packets; // how its packets are laid out afterwards
    std::string set;                                              // the edit
    json changed; // per packet, the tags the edit changes and what they hold after it
    json mwg;     // what an MWG reader shows after the edit
    bool toolkitReads = true;
    std::function<void(const std::vector<std::string>& before, const std::vector<std::string>& after)> bytes =
        {};
    friend void PrintTo(const KeepCase& c, std::ostream* os) { *os << c.name; }
};

std::vector<std::string> Same(std::string p)
{
    return {std::move(p)};
}

std::vector<KeepCase> Cases()
{
    return {
        // No digest: readers take XMP's keywords; the IIM's are stale.
        {"StaleIimKeywordsRightXmp",
         kBase + "-IPTC:Keywords=old -XMP-dc:Subject=fjord -XMP-dc:Subject=dusk '-IPTC:Caption-Abstract=Old "
                 "caption'",
         Same,
         "--add-keyword=Norway",
         {{"XMP-dc:Subject", {"fjord", "dusk", "Norway"}}},
         {{"Description", "Old caption"}, {"Keywords", {"fjord", "dusk", "Norway"}}}},
        {"KeywordsOnlyInXmp",
         kBase + "-XMP-dc:Subject=fjord -XMP-dc:Subject=dusk",
         Same,
         "--create --add-keyword=Norway",
         {{"XMP-dc:Subject", {"fjord", "dusk", "Norway"}}},
         {{"Description", "Old caption"}, {"Keywords", {"fjord", "dusk", "Norway"}}}},
        // The toolkit drops exif:DateTimeDigitized when it differs from
        // xmp:CreateDate, and empties xmpMM:DerivedFrom.
        {"DateTimeDigitizedAndCreateDateDiffer",
         kBase +
             "'-XMP-exif:DateTimeDigitized=2020:01:01 10:00:00' '-XMP-xmp:CreateDate=2021:02:02 11:00:00' "
             "'-IPTC:Caption-Abstract=Old caption'",
         Same,
         "'--caption=New caption'",
         {{"XMP-dc:Description", "New caption"}},
         {{"Description", "New caption"}}},
        // The toolkit moves a uuid in rdf:about into xmpMM:InstanceID.
        {"RdfAboutUuid",
         kBase + "'-IPTC:Caption-Abstract=Old caption'",
         [](std::string p) {
             return std::vector<std::string>{
                 Replaced(p, "rdf:about=''", "rdf:about='uuid:faf5bdd5-ba3d-11da-ad31-d33d75182f1b'")};
         },
         "'--caption=New caption'",
         {{"XMP-dc:Description", "New caption"}},
         {{"Description", "New caption"}},
         true,
         [](const std::vector<std::string>&, const std::vector<std::string>& after) {
             EXPECT_NE(after.at(0).find("rdf:about='uuid:faf5bdd5-ba3d-11da-ad31-d33d75182f1b'"),
                       std::string::npos);
         }},
        // The toolkit writes UTF-8 only.
        {"Utf16Packet",
         kBase + "'-IPTC:Caption-Abstract=Old caption'",
         [](std::string p) { return std::vector<std::string>{Utf16Be(p)}; },
         "'--caption=Ny bildetekst \xC3\xA5'",
         {{"XMP-dc:Description", "Ny bildetekst \xC3\xA5"}},
         {{"Description", "Ny bildetekst \xC3\xA5"}},
         true,
         [](const std::vector<std::string>& before, const std::vector<std::string>& after) {
             EXPECT_EQ(after.at(0).size(), before.at(0).size()) << "the padding takes the growth";
             EXPECT_EQ(after.at(0).compare(0, 4, std::string("\0<\0?", 4)), 0) << "still UTF-16";
         }},
        // Neither the toolkit nor exiftool reads a packet whose x:xmpmeta
        // is never closed; its RDF is edited where the caption stands.
        {"UnparsablePacket",
         kBase + "'-IPTC:Caption-Abstract=Old caption'",
         [](std::string p) { return std::vector<std::string>{Replaced(p, "<x:xmpmeta", "<x:xmpmetX")}; },
         "'--caption=New caption'",
         json::object(),
         {{"Description", "New caption"}},
         false,
         [](const std::vector<std::string>& before, const std::vector<std::string>& after) {
             EXPECT_EQ(after.at(0), Replaced(before.at(0), ">Old caption<", ">New caption<"));
         }},
        // A property of a namespace the packet does not declare yet.
        {"NewNamespace",
         "'-XMP-dc:Description=Old caption' '-IPTC:Caption-Abstract=Old caption'",
         Same,
         "--city=Oslo",
         {{"XMP-photoshop:City", "Oslo"}},
         {{"Description", "Old caption"}}},
        // Two standard packets: readers take the later one's caption; the
        // edit goes into both.
        {"TwoPackets",
         kBase + "'-IPTC:Caption-Abstract=Old caption'",
         [](std::string p) {
             return std::vector<std::string>{
                 p, Replaced(Replaced(p, "Old caption", "Second caption"), ">Head<", ">Second head<")};
         },
         "'--caption=New caption'",
         {{"XMP-dc:Description", "New caption"}},
         {{"Description", "New caption"}}},
    };
}

class XmpKeep : public ::testing::TestWithParam<KeepCase> {};

TEST_P(XmpKeep, OnlyTheEditedPropertiesChange)
{
    if (!NeedTool("exiftool", "it makes the photos and reads their XMP and MWG composites"))
        return;
    const KeepCase& c = GetParam();
    TempDir dir;
    const std::string path = dir.File("photo.jpg");
    WriteFile(path, ReadFile(std::string(NORVANE_FIXTURES) + "/exif_base.jpg"));
    int status = 0;
    fixture::Run("exiftool -q -overwrite_original " + c.exiftool + " '" + path + "' 2>&1", &status);
    ASSERT_EQ(status, 0);
    WriteFile(path, MapPackets(ReadFile(path), c.packets));
    const std::vector<std::string> before = Packets(ReadFile(path));

    // show --csv, then set --csv of it: nothing changes.
    const std::string original = ReadFile(path);
    const std::string csv = dir.File("fields.csv");
    WriteFile(csv, fixture::Run(kTool + " show --csv '" + path + "'"));
    fixture::Run(kTool + " set --csv='" + csv + "' '" + path + "' 2>&1", &status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(ReadFile(path) == original, true) << "the CSV round trip changed the photo";
    WriteFile(path, original);

    const std::string err = fixture::Run(kTool + " set " + c.set + " '" + path + "' 2>&1", &status);
    ASSERT_EQ(status, 0) << err;
    const std::vector<std::string> after = Packets(ReadFile(path));
    ASSERT_EQ(after.size(), before.size());
    for (std::size_t i = 0; i < before.size(); ++i) {
        json want = PacketTags(dir, before[i]), got = PacketTags(dir, after[i]);
        EXPECT_EQ(want.empty(), !c.toolkitReads) << "packet " << i;
        for (auto it = c.changed.begin(); it != c.changed.end(); ++it) {
            EXPECT_EQ(got.value(it.key(), json()), it.value()) << "packet " << i << ": " << it.key();
            got.erase(it.key());
            want.erase(it.key());
        }
        EXPECT_EQ(got, want) << "packet " << i << ": a property that was not edited changed";
    }
    json mwg = Mwg(path);
    for (auto it = c.mwg.begin(); it != c.mwg.end(); ++it)
        EXPECT_EQ(mwg.value(it.key(), json()), it.value()) << it.key();
    if (c.bytes)
        c.bytes(before, after);
}

INSTANTIATE_TEST_SUITE_P(Photos, XmpKeep, ::testing::ValuesIn(Cases()),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
