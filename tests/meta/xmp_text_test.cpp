// SPDX-License-Identifier: MIT
// Edits of a packet's text: each row a packet, one edit, and the exact text
// it must become; every byte the edit does not concern stays.
#include <gtest/gtest.h>

#include "xmp_packet.h"
#include "xmp_text.h"

namespace {

using meta::MetaStatus;
using meta::XmpForm;
using meta::XmpProperty;

constexpr const char* kDc = "http://purl.org/dc/elements/1.1/";
constexpr const char* kPs = "http://ns.adobe.com/photoshop/1.0/";
const XmpProperty kCaption{kDc, "description", XmpForm::LangAlt};
const XmpProperty kKeywords{kDc, "subject", XmpForm::Bag};
const XmpProperty kCity{kPs, "City", XmpForm::Text};

const std::string kHead = "<x:xmpmeta xmlns:x='adobe:ns:meta/'><rdf:RDF "
                          "xmlns:rdf='http://www.w3.org/1999/02/22-rdf-syntax-ns#'>";
const std::string kTail = "</rdf:RDF></x:xmpmeta>";
const std::string kDcDesc = "<rdf:Description rdf:about='' xmlns:dc='http://purl.org/dc/elements/1.1/'>";

// An rdf:RDF outside any x:xmpmeta, holding the city.
std::string kRdfCity(const std::string& city)
{
    return "<rdf:RDF xmlns:rdf='http://www.w3.org/1999/02/22-rdf-syntax-ns#'><rdf:Description rdf:about='' "
           "xmlns:photoshop='" +
           std::string(kPs) + "' photoshop:City='" + city + "'/></rdf:RDF>";
}

struct TextCase {
    const char* name;
    std::string packet;
    XmpProperty property;
    std::vector<std::string> items;
    std::string expected;
};

class XmpTextEdit : public ::testing::TestWithParam<TextCase> {};

TEST_P(XmpTextEdit, ChangesOnlyTheProperty)
{
    const TextCase& c = GetParam();
    meta::XmpText text;
    ASSERT_EQ(text.Load(c.packet), MetaStatus::Ok);
    ASSERT_EQ(text.Set(c.property, c.items), MetaStatus::Ok);
    std::string out;
    ASSERT_EQ(text.Write(out, 1 << 16), MetaStatus::Ok);
    EXPECT_EQ(out, c.expected);
    meta::XmpText again;
    ASSERT_EQ(again.Load(out), MetaStatus::Ok);
    const meta::XmpValue v = again.Read(c.property);
    EXPECT_EQ(v.present, !c.items.empty());
    if (c.property.form == XmpForm::Bag) {
        EXPECT_EQ(v.items, c.items);
    } else if (!c.items.empty()) {
        EXPECT_EQ(v.text, c.items.front());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Shapes, XmpTextEdit,
    ::testing::Values(
        TextCase{"attribute",
                 kHead + "<rdf:Description rdf:about='' xmlns:photoshop='" + kPs +
                     "' photoshop:City='Paris' photoshop:State='IDF'/>" + kTail,
                 kCity,
                 {"Lyon & Co"},
                 kHead + "<rdf:Description rdf:about='' xmlns:photoshop='" + kPs +
                     "' photoshop:City='Lyon &amp; Co' photoshop:State='IDF'/>" + kTail},
        // What XML would read otherwise (a line break, a tab in an
        // attribute) is written as a reference.
        TextCase{"attributeWhiteSpace",
                 kHead + "<rdf:Description rdf:about='' xmlns:photoshop='" + kPs +
                     "' photoshop:City='Paris'/>" + kTail,
                 kCity,
                 {"a\tb\r\nc"},
                 kHead + "<rdf:Description rdf:about='' xmlns:photoshop='" + kPs +
                     "' photoshop:City='a&#x9;b&#xD;&#xA;c'/>" + kTail},
        TextCase{"xDefaultOfTwoLanguages",
                 kHead + kDcDesc +
                     "\n <dc:description><rdf:Alt><rdf:li xml:lang='x-default'>Old</rdf:li><rdf:li "
                     "xml:lang='de'>Alt</rdf:li></rdf:Alt></dc:description>\n</rdf:Description>" +
                     kTail,
                 kCaption,
                 {"New"},
                 kHead + kDcDesc +
                     "\n <dc:description><rdf:Alt><rdf:li xml:lang='x-default'>New</rdf:li><rdf:li "
                     "xml:lang='de'>Alt</rdf:li></rdf:Alt></dc:description>\n</rdf:Description>" +
                     kTail},
        // Kept items keep their bytes and qualifiers; a new one takes the
        // first item's indent.
        TextCase{"bagKeepsItsItems",
                 kHead + kDcDesc +
                     "<dc:subject><rdf:Bag>\n  <rdf:li>a</rdf:li>\n  <rdf:li xml:lang='en'>b</rdf:li>\n "
                     "</rdf:Bag></dc:subject></rdf:Description>" +
                     kTail,
                 kKeywords,
                 {"b", "c"},
                 kHead + kDcDesc +
                     "<dc:subject><rdf:Bag>\n  <rdf:li xml:lang='en'>b</rdf:li>\n  <rdf:li>c</rdf:li>\n "
                     "</rdf:Bag></dc:subject></rdf:Description>" +
                     kTail},
        TextCase{"removed",
                 kHead + kDcDesc +
                     "\n <dc:subject><rdf:Bag><rdf:li>a</rdf:li></rdf:Bag></dc:subject>\n "
                     "<dc:title>T</dc:title>\n</rdf:Description>" +
                     kTail,
                 kKeywords,
                 {},
                 kHead + kDcDesc + "\n <dc:title>T</dc:title>\n</rdf:Description>" + kTail},
        // A namespace the packet lacks is declared on the description that
        // takes the property, even one written as an empty element.
        TextCase{"newNamespaceInEmptyDescription",
                 kHead + "\n <rdf:Description rdf:about=''/>\n" + kTail,
                 kCity,
                 {"Oslo"},
                 kHead + "\n <rdf:Description rdf:about='' xmlns:photoshop=\"" + kPs +
                     "\">\n  <photoshop:City>Oslo</photoshop:City>\n </rdf:Description>\n" + kTail},
        TextCase{"newNamespaceBesideOthers",
                 kHead + "\n " + kDcDesc + "\n  <dc:title>T</dc:title>\n </rdf:Description>\n" + kTail,
                 kCity,
                 {"Oslo"},
                 kHead +
                     "\n <rdf:Description rdf:about='' xmlns:dc='http://purl.org/dc/elements/1.1/' "
                     "xmlns:photoshop=\"" +
                     kPs +
                     "\">\n  <dc:title>T</dc:title>\n  <photoshop:City>Oslo</photoshop:City>\n "
                     "</rdf:Description>\n" +
                     kTail},
        // A byte that is no UTF-8 elsewhere in the packet (a writer's name
        // in x:xmptk) stays as it was; the toolkit reads such packets too.
        TextCase{"byteThatIsNoUtf8Elsewhere",
                 std::string("<x:xmpmeta xmlns:x='adobe:ns:meta/' x:xmptk='Tool\xE2 1'><rdf:RDF "
                             "xmlns:rdf='http://www.w3.org/1999/02/22-rdf-syntax-ns#'>"
                             "<rdf:Description rdf:about='' xmlns:photoshop='") +
                     kPs + "' photoshop:City='Paris'/>" + kTail,
                 kCity,
                 {"Oslo"},
                 std::string("<x:xmpmeta xmlns:x='adobe:ns:meta/' x:xmptk='Tool\xE2 1'><rdf:RDF "
                             "xmlns:rdf='http://www.w3.org/1999/02/22-rdf-syntax-ns#'>"
                             "<rdf:Description rdf:about='' xmlns:photoshop='") +
                     kPs + "' photoshop:City='Oslo'/>" + kTail},
        // Control bytes, which the toolkit reads as spaces, in another
        // value and inside an end tag stay as they were.
        TextCase{"controlBytesElsewhere",
                 kHead + kDcDesc + std::string("<dc:title>a\x1C\x02</dc:title></rdf:Description\0\0>", 44) +
                     "<rdf:Description rdf:about='' xmlns:photoshop='" + kPs + "' photoshop:City='Paris'/>" +
                     kTail,
                 kCity,
                 {"Oslo"},
                 kHead + kDcDesc + std::string("<dc:title>a\x1C\x02</dc:title></rdf:Description\0\0>", 44) +
                     "<rdf:Description rdf:about='' xmlns:photoshop='" + kPs + "' photoshop:City='Oslo'/>" +
                     kTail},
        // What only reads like the trailer, inside another instruction, is
        // no padding: it gives nothing to a longer value.
        TextCase{"trailerInsideAnotherInstruction",
                 kHead + "<rdf:Description rdf:about='' xmlns:photoshop='" + kPs +
                     "' photoshop:City='Paris'/>" + kTail + "<?a <?xpacket end=?>",
                 kCity,
                 {"Lyon-sur-Mer"},
                 kHead + "<rdf:Description rdf:about='' xmlns:photoshop='" + kPs +
                     "' photoshop:City='Lyon-sur-Mer'/>" + kTail + "<?a <?xpacket end=?>"},
        // The toolkit reads the rdf:RDF of an x:xmpmeta before any other,
        // even one inside another rdf:RDF's property: the edit goes there.
        TextCase{"theRdfOfTheXmpmeta",
                 "<r>" + kRdfCity("A") + kHead + "<rdf:Description rdf:about='' xmlns:photoshop='" + kPs +
                     "' photoshop:City='B'/>" + kTail + "</r>",
                 kCity,
                 {"Oslo"},
                 "<r>" + kRdfCity("A") + kHead + "<rdf:Description rdf:about='' xmlns:photoshop='" + kPs +
                     "' photoshop:City='Oslo'/>" + kTail + "</r>"}),
    [](const auto& info) { return std::string(info.param.name); });

// A member of a structure, and of an array's first structure, edited in
// the forms writers give them; the toolkit reads each edit as the text
// does, and every other node as before.
const char* const kCore = "http://iptc.org/std/Iptc4xmpCore/1.0/xmlns/";
const char* const kPlus = "http://ns.useplus.org/ldf/xmp/1.0/";
const XmpProperty kEmail{kCore, "CreatorContactInfo/Iptc4xmpCore:CiEmailWork", XmpForm::Text};
const XmpProperty kLicensorUrl{kPlus, "Licensor[1]/plus:LicensorURL", XmpForm::Text};
const std::string kCoreDesc =
    "<rdf:Description rdf:about='' xmlns:Iptc4xmpCore='" + std::string(kCore) + "'>";
const std::string kPlusDesc = "<rdf:Description rdf:about='' xmlns:plus='" + std::string(kPlus) + "'>";
const std::string kCiCity = "<Iptc4xmpCore:CiAdrCity>Oslo</Iptc4xmpCore:CiAdrCity>";
const std::string kCci = "Iptc4xmpCore:CreatorContactInfo";
const std::string kEnd = "</rdf:Description>" + kTail;

std::string Licensors(const std::string& items)
{
    return kHead + kPlusDesc + "<plus:Licensor><rdf:Seq>" + items + "</rdf:Seq></plus:Licensor>" + kEnd;
}

class XmpMemberEdit : public ::testing::TestWithParam<TextCase> {};

TEST_P(XmpMemberEdit, ChangesOnlyTheMemberAsTheToolkitReadsIt)
{
    const TextCase& c = GetParam();
    meta::XmpText text;
    ASSERT_EQ(text.Load(c.packet), MetaStatus::Ok);
    ASSERT_EQ(text.Set(c.property, c.items), MetaStatus::Ok);
    std::string out;
    ASSERT_EQ(text.Write(out, 1 << 16), MetaStatus::Ok);
    EXPECT_EQ(out, c.expected);
    meta::XmpPacket before, after;
    ASSERT_EQ(before.Parse(c.packet), MetaStatus::Ok);
    ASSERT_EQ(after.Parse(out), MetaStatus::Ok);
    meta::XmpValue want;
    want.present = !c.items.empty();
    want.text = c.items.empty() ? "" : c.items.front();
    EXPECT_EQ(after.Read(c.property), want);
    meta::XmpText again;
    ASSERT_EQ(again.Load(out), MetaStatus::Ok);
    EXPECT_EQ(again.Read(c.property), want);
    const auto others = [&](const meta::XmpPacket& p) {
        std::vector<meta::XmpNode> nodes = p.Nodes();
        std::erase_if(nodes, [&](const meta::XmpNode& n) {
            return n.path.empty() || meta::XmpPacket::IsUnder(n, c.property) ||
                   meta::XmpPacket::IsHolderOf(n, c.property);
        });
        return nodes;
    };
    EXPECT_EQ(others(after), others(before));
}

INSTANTIATE_TEST_SUITE_P(
    Members, XmpMemberEdit,
    ::testing::Values(
        TextCase{"element",
                 kHead + kCoreDesc + "<" + kCci + " rdf:parseType='Resource'>" + kCiCity +
                     "<Iptc4xmpCore:CiEmailWork>old</Iptc4xmpCore:CiEmailWork></" + kCci + ">" + kEnd,
                 kEmail,
                 {"kari@example.no"},
                 kHead + kCoreDesc + "<" + kCci + " rdf:parseType='Resource'>" + kCiCity +
                     "<Iptc4xmpCore:CiEmailWork>kari@example.no</Iptc4xmpCore:CiEmailWork></" + kCci + ">" +
                     kEnd},
        TextCase{"attributeOfItsDescription",
                 kHead + kCoreDesc + "<" + kCci +
                     "><rdf:Description Iptc4xmpCore:CiEmailWork='old' Iptc4xmpCore:CiAdrCity='Oslo'/></" +
                     kCci + ">" + kEnd,
                 kEmail,
                 {"a&b@example.no"},
                 kHead + kCoreDesc + "<" + kCci +
                     "><rdf:Description Iptc4xmpCore:CiEmailWork='a&amp;b@example.no' "
                     "Iptc4xmpCore:CiAdrCity='Oslo'/></" +
                     kCci + ">" + kEnd},
        // A structure written as the attributes of an empty element takes
        // the new member as one more.
        TextCase{"addedBesideAttributes",
                 kHead + kCoreDesc + "<" + kCci + " Iptc4xmpCore:CiAdrCity='Oslo'/>" + kEnd,
                 kEmail,
                 {"kari@example.no"},
                 kHead + kCoreDesc + "<" + kCci +
                     " Iptc4xmpCore:CiAdrCity='Oslo' Iptc4xmpCore:CiEmailWork='kari@example.no'/>" + kEnd},
        TextCase{"addedBehindTheOtherMembers",
                 kHead + kCoreDesc + "\n <" + kCci + " rdf:parseType='Resource'>\n  " + kCiCity + "\n </" +
                     kCci + ">\n" + kEnd,
                 kEmail,
                 {"kari@example.no"},
                 kHead + kCoreDesc + "\n <" + kCci + " rdf:parseType='Resource'>\n  " + kCiCity +
                     "\n  <Iptc4xmpCore:CiEmailWork>kari@example.no</Iptc4xmpCore:CiEmailWork>\n </" + kCci +
                     ">\n" + kEnd},
        // No structure: one is made, its namespace declared where the
        // rdf:Description knows none.
        TextCase{"addedWithItsStructure",
                 kHead + kDcDesc + "\n <dc:title>T</dc:title>\n" + kEnd,
                 kEmail,
                 {"kari@example.no"},
                 kHead +
                     "<rdf:Description rdf:about='' xmlns:dc='http://purl.org/dc/elements/1.1/' "
                     "xmlns:Iptc4xmpCore=\"" +
                     kCore + "\">\n <dc:title>T</dc:title>\n <" + kCci +
                     " rdf:parseType=\"Resource\">\n  "
                     "<Iptc4xmpCore:CiEmailWork>kari@example.no</Iptc4xmpCore:CiEmailWork>\n </" +
                     kCci + ">\n" + kEnd},
        TextCase{"removedOthersStay",
                 kHead + kCoreDesc + "<" + kCci + " rdf:parseType='Resource'>" + kCiCity +
                     " <Iptc4xmpCore:CiEmailWork>old</Iptc4xmpCore:CiEmailWork></" + kCci + ">" + kEnd,
                 kEmail,
                 {},
                 kHead + kCoreDesc + "<" + kCci + " rdf:parseType='Resource'>" + kCiCity + "</" + kCci + ">" +
                     kEnd},
        // The last member takes its structure with it: no empty one stays.
        TextCase{"removedLastTakesTheStructure",
                 kHead + kCoreDesc + "\n <dc:x xmlns:dc='http://purl.org/dc/elements/1.1/'>1</dc:x>\n <" +
                     kCci + " Iptc4xmpCore:CiEmailWork='old'/>\n" + kEnd,
                 kEmail,
                 {},
                 kHead + kCoreDesc + "\n <dc:x xmlns:dc='http://purl.org/dc/elements/1.1/'>1</dc:x>\n" +
                     kEnd},
        TextCase{"firstLicensor",
                 Licensors("<rdf:li rdf:parseType='Resource'><plus:LicensorName>Kari</plus:LicensorName>"
                           "<plus:LicensorURL>old</plus:LicensorURL></rdf:li><rdf:li "
                           "rdf:parseType='Resource'><plus:LicensorURL>second</plus:LicensorURL></rdf:li>"),
                 kLicensorUrl,
                 {"https://example.no/buy"},
                 Licensors("<rdf:li rdf:parseType='Resource'><plus:LicensorName>Kari</plus:LicensorName>"
                           "<plus:LicensorURL>https://example.no/buy</plus:LicensorURL></rdf:li><rdf:li "
                           "rdf:parseType='Resource'><plus:LicensorURL>second</plus:LicensorURL></rdf:li>")},
        TextCase{"licensorAddedWithItsArray",
                 kHead + kPlusDesc + "</rdf:Description>" + kTail,
                 kLicensorUrl,
                 {"https://example.no/buy"},
                 Licensors("<rdf:li rdf:parseType=\"Resource\"><plus:LicensorURL>https://example.no/buy</"
                           "plus:LicensorURL></rdf:li>")},
        TextCase{"onlyLicensorRemovedWithItsArray",
                 kHead + kPlusDesc +
                     "<plus:Licensor><rdf:Seq><rdf:li><rdf:Description "
                     "plus:LicensorURL='old'/></rdf:li></rdf:Seq></plus:Licensor>" +
                     kEnd,
                 kLicensorUrl,
                 {},
                 kHead + kPlusDesc + kEnd},
        // The first of two stays, emptied, so that the second stays second.
        TextCase{"firstOfTwoLicensorsEmptied",
                 Licensors(
                     "<rdf:li rdf:parseType='Resource'><plus:LicensorURL>old</plus:LicensorURL></rdf:li>"
                     "<rdf:li rdf:parseType='Resource'><plus:LicensorURL>second</plus:LicensorURL></rdf:li>"),
                 kLicensorUrl,
                 {},
                 Licensors("<rdf:li rdf:parseType='Resource'></rdf:li><rdf:li "
                           "rdf:parseType='Resource'><plus:LicensorURL>second</plus:LicensorURL></rdf:li>")}),
    [](const auto& info) { return std::string(info.param.name); });

// Line breaks and white space read as XML has them read, the toolkit's
// reading the judge: CR LF and a lone CR as a line feed, and in an
// attribute every white space character as a space; a reference stays
// what it names.
struct ReadCase {
    const char* name;
    std::string packet;
    XmpProperty property;
    std::string expected;
};

class XmpTextRead : public ::testing::TestWithParam<ReadCase> {};

TEST_P(XmpTextRead, ReadsAsTheToolkitReads)
{
    const ReadCase& c = GetParam();
    meta::XmpText text;
    ASSERT_EQ(text.Load(c.packet), MetaStatus::Ok);
    meta::XmpPacket toolkit;
    ASSERT_EQ(toolkit.Parse(c.packet), MetaStatus::Ok);
    EXPECT_EQ(text.Read(c.property).text, c.expected);
    EXPECT_EQ(text.Read(c.property), toolkit.Read(c.property));
}

INSTANTIATE_TEST_SUITE_P(
    LineBreaks, XmpTextRead,
    ::testing::Values(
        ReadCase{"memberInTheDefaultNamespace",
                 kHead + kCoreDesc + "<" + kCci + " rdf:parseType='Resource'><CiEmailWork xmlns='" + kCore +
                     "'>\r</CiEmailWork></" + kCci + ">" + kEnd,
                 kEmail, "\n"},
        ReadCase{"elementValue",
                 kHead + "<rdf:Description rdf:about='' xmlns:photoshop='" + kPs +
                     "'><photoshop:City>a\r\nb\rc<![CDATA[\r]]>&#xD;</photoshop:City></rdf:Description>" +
                     kTail,
                 kCity, "a\nb\nc\n\r"},
        ReadCase{"attributeValue",
                 kHead + "<rdf:Description rdf:about='' xmlns:photoshop='" + kPs +
                     "' photoshop:City='a\r\nb\tc\nd&#xA;'/>" + kTail,
                 kCity, "a b c d\n"},
        ReadCase{"memberAttribute",
                 kHead + kCoreDesc + "<" + kCci + " Iptc4xmpCore:CiEmailWork='\r'/>" + kEnd, kEmail, " "}),
    [](const auto& info) { return std::string(info.param.name); });

// DEL, like the other control characters, is read as a space, in a value
// and inside a tag.
INSTANTIATE_TEST_SUITE_P(
    ControlCharacters, XmpTextRead,
    ::testing::Values(ReadCase{"delInAValue",
                               kHead + "<rdf:Description rdf:about='' xmlns:photoshop='" + kPs +
                                   "'><photoshop:City>a\x7F"
                                   "b</photoshop:City></rdf:Description>" +
                                   kTail,
                               kCity, "a b"},
                      ReadCase{"delBeforeAnAttribute",
                               kHead + "<rdf:Description rdf:about='' xmlns:photoshop='" + kPs +
                                   "' \x7Fphotoshop:City='x'/>" + kTail,
                               kCity, "x"}),
    [](const auto& info) { return std::string(info.param.name); });

// Which rdf:RDF is read where a packet has more than one: the first that
// stands directly in an x:xmpmeta, wherever that is, as the toolkit reads.
INSTANTIATE_TEST_SUITE_P(
    WhichRdf, XmpTextRead,
    ::testing::Values(
        ReadCase{"bareBeforeTheXmpmeta",
                 "<r>" + kRdfCity("A") + kHead + "<rdf:Description rdf:about='' xmlns:photoshop='" + kPs +
                     "' photoshop:City='B'/>" + kTail + "</r>",
                 kCity, "B"},
        ReadCase{"xmpmetaInsideAPropertyOfAnother",
                 "<x:xmpmeta xmlns:x='adobe:ns:meta/other'><rdf:RDF "
                 "xmlns:rdf='http://www.w3.org/1999/02/22-rdf-syntax-ns#'><rdf:Description rdf:about='' "
                 "xmlns:photoshop='" +
                     std::string(kPs) + "' photoshop:City='A'><photoshop:X>" + kHead +
                     "<rdf:Description rdf:about='' xmlns:photoshop='" + kPs + "' photoshop:City='B'/>" +
                     kTail + "</photoshop:X></rdf:Description></rdf:RDF></x:xmpmeta>",
                 kCity, "B"},
        ReadCase{"onlyTheFirstDirectlyInIt",
                 "<x:xmpmeta xmlns:x='adobe:ns:meta/'><y:w xmlns:y='urn:y'>" + kRdfCity("A") + "</y:w>" +
                     kRdfCity("B") + "</x:xmpmeta>",
                 kCity, "B"}),
    [](const auto& info) { return std::string(info.param.name); });

// Where a structure belongs, text, a resource or a member of some other
// shape is not edited: the edit is refused and the packet stays.
TEST(XmpText, RefusesAMemberOfWhatIsNoStructure)
{
    for (const std::string& prop :
         {"<" + kCci + ">text</" + kCci + ">", "<" + kCci + " rdf:resource='http://x'/>",
          "<" + kCci +
              " rdf:parseType='Resource'><Iptc4xmpCore:CiEmailWork><rdf:Bag/></Iptc4xmpCore:CiEmailWork></" +
              kCci + ">"}) {
        SCOPED_TRACE(prop);
        meta::XmpText text;
        ASSERT_EQ(text.Load(kHead + kCoreDesc + prop + kEnd), MetaStatus::Ok);
        EXPECT_EQ(text.Set(kEmail, {"kari@example.no"}), MetaStatus::XmpShapeNotText);
        EXPECT_EQ(text.Utf8(), kHead + kCoreDesc + prop + kEnd);
    }
}

// The padding before the trailer takes what an edit adds or frees, so that
// the packet keeps its size; UTF-16 stays UTF-16.
TEST(XmpText, PaddingKeepsTheSizeInEitherEncoding)
{
    const std::string packet = "<?xpacket begin='\xEF\xBB\xBF' id='W5M0MpCehiHzreSzNTczkc9d'?>" + kHead +
                               "<rdf:Description rdf:about='' xmlns:photoshop='" + kPs +
                               "'><photoshop:City>Paris</photoshop:City></rdf:Description>" + kTail +
                               std::string(20, ' ') + "<?xpacket end='w'?>";
    std::string utf16;
    for (char c : packet) { // ASCII but for the byte order mark
        if (static_cast<unsigned char>(c) >= 0x80)
            continue;
        utf16 += '\0';
        utf16 += c;
    }
    for (const std::string& in : {packet, utf16}) {
        meta::XmpText text;
        ASSERT_EQ(text.Load(in), MetaStatus::Ok);
        ASSERT_EQ(text.Set(kCity, {"Lyon-sur-Mer"}), MetaStatus::Ok);
        std::string out;
        ASSERT_EQ(text.Write(out), MetaStatus::Ok);
        EXPECT_EQ(out.size(), in.size());
        EXPECT_EQ(out.compare(0, 2, in, 0, 2), 0);
        meta::XmpText again;
        ASSERT_EQ(again.Load(out), MetaStatus::Ok);
        EXPECT_EQ(again.Read(kCity).text, "Lyon-sur-Mer");
        EXPECT_EQ(text.Write(out, in.size() - 40), MetaStatus::XmpTooLarge);
    }
}

// Refused: a struct where text is asked for, a control character, and a
// packet without an RDF that closes.
TEST(XmpText, RefusesWhatItCannotEditAsText)
{
    meta::XmpText text;
    ASSERT_EQ(text.Load(kHead + kDcDesc +
                        "<dc:description rdf:parseType='Resource'><x>1</x></dc:description>"
                        "</rdf:Description>" +
                        kTail),
              MetaStatus::Ok);
    EXPECT_EQ(text.Set(kCaption, {"New"}), MetaStatus::XmpShapeNotText);
    EXPECT_EQ(text.Set(kCity, {"a\x01"}), MetaStatus::XmpValueNotXml);
    EXPECT_EQ(meta::XmpText().Load(kHead + kDcDesc + "</rdf:Description>"), MetaStatus::XmpUnparsable);
}

} // namespace
