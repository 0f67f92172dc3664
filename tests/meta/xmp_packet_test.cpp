// SPDX-License-Identifier: MIT
// The XMP packet: what it reads for each form, what each edit writes (read
// back by exiftool from the packet written), what it keeps, and the packets
// it refuses.
#include <gtest/gtest.h>

#include <functional>

#include "jpeg_builder.h"
#include "meta_support.h"
#include "save_support.h"
#include "skips.h"
#include "temp_dir.h"
#include "xmp_packet.h"

using namespace fixture;
using meta::MetaStatus;
using meta::XmpForm;
using meta::XmpPacket;
using meta::XmpProperty;
using meta::XmpValue;
using nlohmann::json;

namespace {

// Besides one property of each form it holds shapes that do not fit the form asked for: a title
// without x-default, rights as plain text where alternatives are expected, and a single category
// outside any bag. The read and edit rows below take their expected values from here, so a change
// in this text must be followed there.
const std::string kRich = Packet(R"(
<dc:creator><rdf:Seq><rdf:li>Ann</rdf:li><rdf:li>Bob</rdf:li></rdf:Seq></dc:creator>
<dc:description><rdf:Alt><rdf:li xml:lang='x-default'>Old caption</rdf:li><rdf:li xml:lang='de'>Alte Beschriftung</rdf:li><rdf:li xml:lang='fr'>Vieille</rdf:li></rdf:Alt></dc:description>
<dc:title><rdf:Alt><rdf:li xml:lang='en'>Only English</rdf:li></rdf:Alt></dc:title>
<dc:subject><rdf:Bag><rdf:li>one</rdf:li><rdf:li>two</rdf:li></rdf:Bag></dc:subject>
<dc:rights>Plain rights</dc:rights>
<photoshop:City>Paris</photoshop:City>
<photoshop:DateCreated>2024-05-06</photoshop:DateCreated>
<photoshop:SupplementalCategories>single</photoshop:SupplementalCategories>
<xmp:Rating>3</xmp:Rating>)");

// Gives a present value with text and no items. Values are compared as a whole, so a reading that
// also filled the items would not match.
XmpValue Text(const std::string& t)
{
    return XmpValue{true, t, {}};
}
// The counterpart for lists: the text stays empty, so a Seq or Bag must not give its first item as
// text as well.
XmpValue Items(std::vector<std::string> items)
{
    return XmpValue{true, "", std::move(items)};
}

// The expected value serves two checks, since its present flag is also what Has must say.
struct ReadCase {
    const char* name;
    XmpProperty property;
    XmpValue expected;
};

// googletest finds this overload by argument lookup and names the row in its messages; without it
// a failure would show the raw bytes of the struct.
void PrintTo(const ReadCase& c, std::ostream* os)
{
    *os << c.name;
}

class XmpRead : public testing::TestWithParam<ReadCase> {};

TEST_P(XmpRead, ReadsEachForm)
{
    XmpPacket packet;
    ASSERT_EQ(packet.Parse(kRich), MetaStatus::Ok);
    const ReadCase& c = GetParam();
    EXPECT_EQ(packet.Read(c.property), c.expected);
    // Has must agree with Read, also where the property's form is not the one the packet uses.
    EXPECT_EQ(packet.Has(c.property), c.expected.present);
}

// Where the form asked for and the one written differ, the reading adapts: a simple value read as
// a bag gives one item, a sequence read as text gives its first. A namespace the toolkit does not
// know reads as absent, whereas writing to one is refused.
INSTANTIATE_TEST_SUITE_P(
    Forms, XmpRead,
    testing::Values(
        ReadCase{"text", kCity, Text("Paris")},
        ReadCase{"langAltXDefault", kDescription, Text("Old caption")},
        ReadCase{"langAltWithoutXDefaultGivesFirst", kTitle, Text("Only English")},
        ReadCase{"seq", kCreator, Items({"Ann", "Bob"})}, ReadCase{"bag", kSubject, Items({"one", "two"})},
        ReadCase{"dateAsWritten", kDateCreated, Text("2024-05-06")},
        ReadCase{"simpleReadAsBag", {kPs, "SupplementalCategories", XmpForm::Bag}, Items({"single"})},
        ReadCase{"seqReadAsText", {kDc, "creator", XmpForm::Text}, Text("Ann")},
        ReadCase{"absent", {kPs, "State", XmpForm::Text}, XmpValue{}},
        ReadCase{"unknownNamespace", {"http://example.com/none/", "x", XmpForm::Text}, XmpValue{}}),
    [](const auto& info) { return std::string(info.param.name); });

// Writes the packet to a file and gives exiftool's reading of it.
json ReadBack(const XmpPacket& packet, const TempDir& dir)
{
    // The status is only expected to be Ok, because the function returns a value; after a failure
    // an empty file is written, and the caller's comparison fails too.
    std::string out;
    EXPECT_EQ(packet.Serialize(out), MetaStatus::Ok);
    // The name is fixed, so a second call with the same directory overwrites the first packet.
    const std::string path = dir.File("p.xmp");
    WriteFile(path, out);
    return ExifToolTags(path);
}

struct EditCase {
    const char* name;
    // Runs on a freshly parsed kRich and must give Ok, so edits that are meant to be refused are
    // tested elsewhere.
    std::function<MetaStatus(XmpPacket&)> edit;
    json changed; // tags whose reading changes, and to what (null: gone)
};

void PrintTo(const EditCase& c, std::ostream* os)
{
    *os << c.name;
}

class XmpEdit : public testing::TestWithParam<EditCase> {};

// The expected reading is built from exiftool's reading of the packet before the edit, with the
// row's changes laid over it. Comparing the two whole objects also catches a tag that the edit
// touched by mistake.
TEST_P(XmpEdit, WritesTheEditAndKeepsTheRest)
{
    if (!NeedTool("exiftool", "it reads the written packet back"))
        return;
    TempDir dir;
    WriteFile(dir.File("before.xmp"), kRich);
    const json before = ExifToolTags(dir.File("before.xmp"));
    // Makes sure the starting point really shows the other languages; if exiftool did not report
    // them, their loss through an edit would go unnoticed.
    ASSERT_EQ(before.at("XMP-dc:Description-de"), "Alte Beschriftung");

    XmpPacket packet;
    ASSERT_EQ(packet.Parse(kRich), MetaStatus::Ok);
    ASSERT_EQ(GetParam().edit(packet), MetaStatus::Ok);
    const json after = ReadBack(packet, dir);

    json expected = before;
    // This tag names the toolkit that wrote the packet and may differ after writing whatever the
    // edit was, so it is taken out of both readings.
    expected.erase("XMP-x:XMPToolkit");
    for (auto it = GetParam().changed.begin(); it != GetParam().changed.end(); ++it) {
        // A null takes the tag out of the expected reading. Any other value replaces the tag or
        // adds it, as for State, which kRich does not have.
        if (it.value().is_null())
            expected.erase(it.key());
        else
            expected[it.key()] = it.value();
    }
    json got = after;
    got.erase("XMP-x:XMPToolkit");
    EXPECT_EQ(got, expected) << got.dump(1);
}

// Keys are exiftool's names, group first; a language other than x-default is a suffix, as in
// Description-de. Setting a LangAlt changes only the tag without suffix, while emptying it must
// remove all three description tags. exiftool prints dates with colons, so the 2025-01-02 that is
// set reads as 2025:01:02.
INSTANTIATE_TEST_SUITE_P(
    Edits, XmpEdit,
    testing::Values(EditCase{"setText",
                             [](XmpPacket& p) { return p.SetText(kCity, "Lyon"); },
                             {{"XMP-photoshop:City", "Lyon"}}},
                    EditCase{"createText",
                             [](XmpPacket& p) {
                                 // A property that is not there yet, with a letter outside ASCII,
                                 // so that its encoding is checked on the way out too.
                                 return p.SetText({kPs, "State", XmpForm::Text}, "Rhône");
                             },
                             {{"XMP-photoshop:State", "Rhône"}}},
                    EditCase{"setXDefaultKeepsOtherLanguages",
                             [](XmpPacket& p) { return p.SetText(kDescription, "New caption"); },
                             {{"XMP-dc:Description", "New caption"}}},
                    EditCase{"addXDefaultBeforeTheOnlyLanguage",
                             [](XmpPacket& p) { return p.SetText(kTitle, "Default title"); },
                             {{"XMP-dc:Title", "Default title"}}},
                    EditCase{"simpleTextBecomesLangAlt",
                             [](XmpPacket& p) {
                                 // kRich has the rights as plain text. Set as LangAlt they become
                                 // an x-default alternative, which exiftool reports under the name
                                 // without a suffix.
                                 return p.SetText({kDc, "rights", XmpForm::LangAlt}, "(c) Ann");
                             },
                             {{"XMP-dc:Rights", "(c) Ann"}}},
                    EditCase{"createHeadline",
                             [](XmpPacket& p) {
                                 return p.SetText({kPs, "Headline", XmpForm::Text}, "Big news");
                             },
                             {{"XMP-photoshop:Headline", "Big news"}}},
                    EditCase{"emptyRemoves",
                             [](XmpPacket& p) { return p.SetText(kDescription, ""); },
                             {{"XMP-dc:Description", nullptr},
                              {"XMP-dc:Description-de", nullptr},
                              {"XMP-dc:Description-fr", nullptr}}},
                    EditCase{"removeAbsentIsFine",
                             [](XmpPacket& p) {
                                 // Removing what is absent gives Ok. The empty braces make a null
                                 // json, over which the loop runs zero times, so the reading must
                                 // equal the one before.
                                 return p.Remove({kPs, "State", XmpForm::Text});
                             },
                             {}},
                    EditCase{"replaceBag",
                             [](XmpPacket& p) {
                                 // The new list replaces the old one: neither "one" nor "two"
                                 // stays.
                                 return p.SetItems(kSubject, {"three", "four", "five"});
                             },
                             {{"XMP-dc:Subject", {"three", "four", "five"}}}},
                    EditCase{"textIntoSeqReplacesIt",
                             [](XmpPacket& p) { return p.SetText(kCreator, "Carl"); },
                             {{"XMP-dc:Creator", json::array({"Carl"})}}},
                    EditCase{"noItemsRemoves",
                             [](XmpPacket& p) { return p.SetItems(kSubject, {}); },
                             {{"XMP-dc:Subject", nullptr}}},
                    EditCase{"dateAsGiven",
                             [](XmpPacket& p) { return p.SetText(kDateCreated, "2025-01-02"); },
                             {{"XMP-photoshop:DateCreated", "2025:01:02"}}}),
    [](const auto& info) { return std::string(info.param.name); });

// The toolkit's parse turns x-default plus exactly one language into one
// text; both texts survive here, in every namespace and inside structures.
TEST(XmpPacketTest, TwoLanguagesStayApart)
{
    if (!NeedTool("exiftool", "it reads the written packet back"))
        return;
    // Three shapes of two languages: x-default first, x-default second, and two equal texts. The
    // last matters because equal texts are the easiest to fold into one.
    const std::string text = Packet(R"(
<dc:description><rdf:Alt><rdf:li xml:lang='x-default'>Old caption</rdf:li><rdf:li xml:lang='de'>Alte Beschriftung</rdf:li></rdf:Alt></dc:description>
<dc:rights><rdf:Alt><rdf:li xml:lang='en-GB'>British</rdf:li><rdf:li xml:lang='x-default'>Default</rdf:li></rdf:Alt></dc:rights>
<dc:title><rdf:Alt><rdf:li xml:lang='x-default'>Same</rdf:li><rdf:li xml:lang='en'>Same</rdf:li></rdf:Alt></dc:title>)");
    TempDir dir;
    XmpPacket packet;
    ASSERT_EQ(packet.Parse(text), MetaStatus::Ok);
    // Only the description is edited; rights and title show that parsing and writing alone keep
    // both languages.
    ASSERT_EQ(packet.SetText(kDescription, "New caption"), MetaStatus::Ok);
    const json after = ReadBack(packet, dir);
    // value() with an empty fallback makes a missing tag a failed expectation, where at() would
    // throw and end the test.
    EXPECT_EQ(after.value("XMP-dc:Description", ""), "New caption");
    EXPECT_EQ(after.value("XMP-dc:Description-de", ""), "Alte Beschriftung");
    EXPECT_EQ(after.value("XMP-dc:Rights", ""), "Default");
    EXPECT_EQ(after.value("XMP-dc:Rights-en-GB", ""), "British");
    EXPECT_EQ(after.value("XMP-dc:Title-en", ""), "Same");
}

TEST(XmpPacketTest, RefusesWhatItCannotKeep)
{
    // The refusals for x-default concern lists of two languages. The same reference in a list of
    // one item is accepted, as there is nothing to merge it with.
    const struct {
        const char* name;
        std::string bytes;
        MetaStatus expected;
    } cases[] = {
        {"notXml", "hello", MetaStatus::XmpUnparsable},
        {"xmlWithoutRdf", "<a/>", MetaStatus::XmpUnparsable},
        {"truncated", kRich.substr(0, kRich.size() / 2), MetaStatus::XmpUnparsable},
        {"badRdf", Packet("<dc:title rdf:resource='x'><rdf:Alt/></dc:title>"), MetaStatus::XmpUnparsable},
        // x-default written otherwise than in those bytes would meet the
        // toolkit's merging of two languages.
        {"upperCaseXDefault",
         Packet("<dc:title><rdf:Alt><rdf:li xml:lang='X-Default'>a</rdf:li>"
                "<rdf:li xml:lang='de'>b</rdf:li></rdf:Alt></dc:title>"),
         MetaStatus::XmpAltTextAmbiguous},
        {"xDefaultAsReference",
         Packet("<dc:title><rdf:Alt><rdf:li xml:lang='x&#45;default'>a</rdf:li>"
                "<rdf:li xml:lang='de'>b</rdf:li></rdf:Alt></dc:title>"),
         MetaStatus::XmpAltTextAmbiguous},
        {"emptyPacket", Packet(""), MetaStatus::Ok},
        {"oneItemReference",
         Packet("<dc:title><rdf:Alt><rdf:li xml:lang='x&#45;default'>a</rdf:li></rdf:Alt></dc:title>"),
         MetaStatus::Ok},
    };
    for (const auto& c : cases) {
        XmpPacket packet;
        // The toolkit's own error messages stay unprinted.
        testing::internal::CaptureStderr();
        // An EXPECT does not leave the loop body, so the capture begun above is ended in each
        // round, also when the status is wrong.
        EXPECT_EQ(packet.Parse(c.bytes), c.expected) << c.name;
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << c.name;
        // A refused packet does not count as parsed, even where its XML was sound and only its
        // alternatives were ambiguous.
        EXPECT_EQ(packet.Parsed(), c.expected == MetaStatus::Ok) << c.name;
    }
    // An object on which Parse was not called refuses both writing and editing, and out keeps its
    // earlier content.
    XmpPacket none;
    std::string out = "kept";
    EXPECT_EQ(none.Serialize(out), MetaStatus::XmpNotParsed);
    EXPECT_EQ(none.SetText(kCity, "x"), MetaStatus::XmpNotParsed);
    EXPECT_EQ(out, "kept");
}

TEST(XmpPacketTest, RefusesValuesXmpCannotHold)
{
    XmpPacket packet;
    ASSERT_EQ(packet.Parse(kRich), MetaStatus::Ok);
    // The length 3 is given so that the NUL becomes part of the string; without it the value would
    // end after "a".
    EXPECT_EQ(packet.SetText(kCity, std::string("a\0b", 3)), MetaStatus::XmpValueHasNul);
    // E9 is é in Latin-1, but in UTF-8 it opens a sequence of three bytes that does not follow
    // here.
    EXPECT_EQ(packet.SetText(kCity, "caf\xE9"), MetaStatus::XmpValueNotUtf8);
    // C0 AF is an overlong form of "/", which UTF-8 forbids. One bad item refuses the list: the
    // good "ok" is not written either.
    EXPECT_EQ(packet.SetItems(kSubject, {"ok", "\xC0\xAF"}), MetaStatus::XmpValueNotUtf8);
    EXPECT_EQ(packet.SetText({"http://example.com/none/", "x", XmpForm::Text}, "v"),
              MetaStatus::XmpUnknownNamespace);
    // After the refusals both properties read as they did, so the values are checked before
    // anything in the packet is replaced.
    EXPECT_EQ(packet.Read(kCity), Text("Paris"));
    EXPECT_EQ(packet.Read(kSubject), Items({"one", "two"}));
}

// Near the limit the padding goes first; past it nothing is written.
TEST(XmpPacketTest, FitsOneSegmentOrRefuses)
{
    XmpPacket packet;
    ASSERT_EQ(packet.Parse(kRich), MetaStatus::Ok);
    std::string padded;
    ASSERT_EQ(packet.Serialize(padded), MetaStatus::Ok);
    std::string tight;
    // One byte less than the padded size is enough to make Serialize drop the padding instead of
    // refusing.
    ASSERT_EQ(packet.Serialize(tight, padded.size() - 1), MetaStatus::Ok);
    // Shows that the padding is more than 1000 bytes, which the bounds for the large caption below
    // build on.
    EXPECT_LT(tight.size() + 1000, padded.size());
    EXPECT_NE(tight.find("<?xpacket end=\"w\"?>"), std::string::npos);

    std::string out = "kept";
    // With the padding gone there is nothing more to give up, so one byte less is refused and out
    // is not touched.
    EXPECT_EQ(packet.Serialize(out, tight.size() - 1), MetaStatus::XmpTooLarge);
    EXPECT_EQ(out, "kept");

    // A caption that leaves room for the packet without its padding only.
    XmpPacket big;
    ASSERT_EQ(big.Parse(kRich), MetaStatus::Ok);
    // The new caption takes the place of the 11 bytes of "Old caption", so without padding the
    // packet comes to about the limit less 511 bytes. That fits, but leaves no room for a padding
    // of over 1000.
    ASSERT_EQ(big.SetText(kDescription, std::string(meta::kMaxXmpPacket - tight.size() - 500, 'c')),
              MetaStatus::Ok);
    std::string near;
    ASSERT_EQ(big.Serialize(near), MetaStatus::Ok);
    EXPECT_LE(near.size(), meta::kMaxXmpPacket);
    EXPECT_GT(near.size(), meta::kMaxXmpPacket - 1000);
    // Setting the value succeeds although it can no longer fit; the size is judged only when the
    // packet is written.
    ASSERT_EQ(big.SetText(kDescription, std::string(meta::kMaxXmpPacket, 'c')), MetaStatus::Ok);
    EXPECT_EQ(big.Serialize(near), MetaStatus::XmpTooLarge);
}

// The toolkit writes a quote in a namespace URI unescaped; such a packet
// would be unreadable to everyone, so it is not handed out.
TEST(XmpPacketTest, NeverHandsOutAPacketThatDoesNotParse)
{
    // The attribute is in single quotes, so the double quote in the URI is well-formed XML and the
    // parse accepts it. The trouble arises only on writing.
    const std::string text = "<x:xmpmeta xmlns:x='adobe:ns:meta/'><rdf:RDF "
                             "xmlns:rdf='http://www.w3.org/1999/02/22-rdf-syntax-ns#'>"
                             "<rdf:Description rdf:about='' xmlns:q='http://example.com/a\"b/'>"
                             "<q:x>1</q:x></rdf:Description></rdf:RDF></x:xmpmeta>";
    XmpPacket packet;
    ASSERT_EQ(packet.Parse(text), MetaStatus::Ok);
    std::string out = "kept";
    EXPECT_EQ(packet.Serialize(out), MetaStatus::XmpSerializeFailed);
    // The failed packet does not reach the caller, whose string keeps its old content.
    EXPECT_EQ(out, "kept");
}

TEST(XmpPacketTest, ParsesAgainWhatItWrote)
{
    XmpPacket packet;
    ASSERT_EQ(packet.Parse(kRich), MetaStatus::Ok);
    // The markup characters must be escaped on writing and resolved on reading, and the letters
    // outside ASCII must keep their encoding.
    ASSERT_EQ(packet.SetText(kDescription, "Ünïcödé ✓ & <tags>"), MetaStatus::Ok);
    // The word that marks a language appears here as ordinary text and must come back unchanged,
    // not be taken for a language mark.
    ASSERT_EQ(packet.SetText(kCity, "x-default is a word here"), MetaStatus::Ok);
    std::string out;
    ASSERT_EQ(packet.Serialize(out), MetaStatus::Ok);
    XmpPacket again;
    ASSERT_EQ(again.Parse(out), MetaStatus::Ok);
    EXPECT_EQ(again.Read(kDescription), Text("Ünïcödé ✓ & <tags>"));
    EXPECT_EQ(again.Read(kRating), Text("3"));
    EXPECT_EQ(again.Read(kCity), Text("x-default is a word here"));
    // This text is refused although it is valid UTF-8 without a NUL; it has a status of its own,
    // so a caller can tell it from an encoding error.
    EXPECT_EQ(again.SetText(kCity, "x-nvkeep0"), MetaStatus::XmpValueReserved);
    EXPECT_EQ(again.Read(kCreator), Items({"Ann", "Bob"}));
}

} // namespace
