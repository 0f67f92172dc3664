// SPDX-License-Identifier: MIT
// The stationery pad without a window: each action on text and lists, the
// variables per photo, templates that norvane-iptc set applies alike, and
// the batch over a selection with its failures, its cancel and its summary.
#include "stationery.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string_view>

#include "batch_apply.h"
#include "child_process.h"
#include "code_replacements.h"
#include "jpeg_builder.h"
#include "photo_facts.h"
#include "temp_dir.h"

using fixture::Ds;

namespace {

CIptcData Read(const std::string& path)
{
    CIptcData r;
    r.LoadFromFile(CString(path));
    return r;
}

// Runs the command through the shell and collects what it prints on standard output. Trailing
// newlines are cut so that a one-line value compares with a plain literal, while newlines between
// values stay. The exit status is dropped, and a command that could not be started gives an empty
// string.
std::string Output(const std::string& command)
{
    std::string out;
    if (FILE* p = popen(command.c_str(), "r")) {
        char buffer[4096];
        std::size_t n;
        // fread may return less than a full buffer and puts no NUL at the end, so exactly n bytes
        // are appended each time.
        while ((n = fread(buffer, 1, sizeof buffer, p)) > 0)
            out.append(buffer, n);
        pclose(p);
    }
    while (!out.empty() && out.back() == '\n')
        out.pop_back();
    return out;
}

// These index both kFields and Pad::fields, so they hold only while the table keeps its order;
// FieldTableRows checks them against the keys. Rows without a constant here are found with RowOf.
constexpr std::size_t kCaption = 5; // rows of the field table
constexpr std::size_t kCity = 10;
constexpr std::size_t kKeywords = 17;

// When a row is moved in the table, this test names the constant that went stale; the tests below
// would only report values landing in the wrong field.
TEST(Pad, FieldTableRows)
{
    EXPECT_STREQ(kFields[kCaption].key, "caption");
    EXPECT_STREQ(kFields[kCity].key, "city");
    EXPECT_STREQ(kFields[kKeywords].key, "keywords");
}

TEST(Pad, EachActionOnTextAndLists)
{
    const struct {
        PadAction action;
        const char* caption;               // the photo's "Boats", the pad's "Harbour"
        const char* emptyCity;             // the photo's "", the pad's "Bergen"
        // "boats" stands in both lists and must come out once. Append keeps the photo's order and
        // adds just "Norway"; Prepend puts the pad's two items first and then what is left of the
        // photo's, "dusk". FillEmpty leaves a list that has items whole and does not merge into
        // it.
        std::vector<std::string> keywords; // the photo's {dusk, boats}, the pad's {boats, Norway}
    } cases[] = {
        {PadAction::Replace, "Harbour", "Bergen", {"boats", "Norway"}},
        {PadAction::FillEmpty, "Boats", "Bergen", {"dusk", "boats"}},
        {PadAction::Append, "BoatsHarbour", "Bergen", {"dusk", "boats", "Norway"}},
        {PadAction::Prepend, "HarbourBoats", "Bergen", {"boats", "Norway", "dusk"}},
    };
    for (const auto& c : cases) {
        Pad pad;
        // The members are checked, action, text and items, with the separator last. A text row is
        // given its text and a list row its items. The separator is left out here, which is why
        // Append expects "BoatsHarbour" with nothing between.
        pad.fields[kCaption] = {true, c.action, "Harbour", {}};
        pad.fields[kCity] = {true, c.action, "Bergen", {}};
        pad.fields[kKeywords] = {true, c.action, {}, {"boats", "Norway"}};
        CIptcData r;
        r.m_strCaption = "Boats";
        // The byline's row is never checked in this pad, so its value has to survive all four
        // actions.
        r.m_strByline = "kept: not checked";
        r.m_saKeywords.Add("dusk");
        r.m_saKeywords.Add("boats");
        // The return value says whether the record changed. It is true even for FillEmpty, which
        // spares the caption and keywords but fills the empty city.
        EXPECT_TRUE(ApplyPad(pad, PadPhoto{CString("/p/a.jpg"), 1, {}}, r));
        EXPECT_EQ(r.m_strCaption, CString(c.caption)) << kPadActionNames[int(c.action)];
        EXPECT_EQ(r.m_strCity, CString(c.emptyCity));
        EXPECT_EQ(r.m_strByline, CString("kept: not checked"));
        std::vector<std::string> got;
        for (const CString& k : r.m_saKeywords)
            got.push_back(k.Str());
        EXPECT_EQ(got, c.keywords) << kPadActionNames[int(c.action)];
    }
    // A fresh Pad has no field checked, so applying it changes nothing and returns false.
    Pad nothing;
    CIptcData r;
    EXPECT_FALSE(ApplyPad(nothing, PadPhoto{}, r));
}

// Append and Prepend put the field's separator between the photo's text
// and the pad's, and none where either is empty.
TEST(Pad, SeparatorBetweenTexts)
{
    const struct {
        PadAction action;
        const char* photo;
        const char* given;
        // The separator counts only when two texts are joined: Replace ignores " - ", and an empty
        // text on either side leaves the other one bare.
        const char* separator;
        const char* after;
    } cases[] = {
        {PadAction::Append, "Market at 18:00", "Frame 7", " - ", "Market at 18:00 - Frame 7"},
        {PadAction::Prepend, "Boats", "BERGEN", ", ", "BERGEN, Boats"},
        {PadAction::Append, "", "Frame 7", " - ", "Frame 7"},
        {PadAction::Prepend, "Boats", "", ", ", "Boats"},
        {PadAction::Append, "Boats", "Harbour", "", "BoatsHarbour"},
        {PadAction::Replace, "Boats", "Harbour", " - ", "Harbour"},
    };
    for (const auto& c : cases) {
        Pad pad;
        pad.fields[kCaption] = {true, c.action, c.given, {}, c.separator};
        CIptcData r;
        r.m_strCaption = c.photo;
        // The result is not checked because it differs by case: prepending an empty text to
        // "Boats" leaves the caption as it was.
        ApplyPad(pad, PadPhoto{CString("/p/a.jpg"), 1, {}}, r);
        EXPECT_EQ(r.m_strCaption, CString(c.after)) << c.photo << " " << kPadActionNames[int(c.action)];
    }
}

// A template comes back with each field's action and separator, so that
// Fill empty applied from it twice still spares the photo's own values;
// a "pad" key that names no field or no action is refused, the pad left
// as it was.
TEST(Pad, TemplateKeepsEachFieldsAction)
{
    Pad pad;
    // The variable is stored in the template unexpanded. {seq} becomes a number only when the pad
    // is applied to a photo, so one template serves a whole selection.
    pad.fields[kCaption] = {true, PadAction::Append, "Frame {seq}", {}, " - "};
    pad.fields[kCity] = {true, PadAction::FillEmpty, "Bergen", {}};
    pad.fields[kKeywords] = {true, PadAction::Prepend, {}, {"market"}};
    const std::size_t credit = RowOf("usageTerms");
    pad.fields[credit] = {true, PadAction::FillEmpty, "Editorial use only", {}};
    Pad back;
    std::string error;
    ASSERT_TRUE(PadFromJson(PadToJson(pad), back, error)) << error;
    EXPECT_EQ(back.fields[kCaption].action, PadAction::Append);
    EXPECT_EQ(back.fields[kCaption].separator, " - ");
    EXPECT_EQ(back.fields[kCity].action, PadAction::FillEmpty);
    EXPECT_EQ(back.fields[kKeywords].action, PadAction::Prepend);
    EXPECT_EQ(back.fields[credit].action, PadAction::FillEmpty);

    // The caption shows that Append adds on every run: "Choir", then "Choir - Frame 2", then
    // "Choir - Frame 2 - Frame 2". The city is cleared between the runs so that the second
    // FillEmpty finds it empty and writes "Bergen".
    CIptcData r;
    r.m_strCaption = "Choir";
    r.m_strCity = "Oslo";
    const PadPhoto photo{CString("/p/a.jpg"), 2, {}};
    ApplyPad(back, photo, r);
    r.m_strCity = CString();
    ApplyPad(back, photo, r);
    EXPECT_EQ(r.m_strCaption, CString("Choir - Frame 2 - Frame 2"));
    EXPECT_EQ(r.m_strCity, CString("Bergen"));

    // A template of before: each field it names is replaced.
    ASSERT_TRUE(PadFromJson("[{\"city\": \"Bergen\"}]", back, error)) << error;
    // There is no "pad" key here, and the object comes wrapped in an array. The row held FillEmpty
    // from the template read before, so this also shows that reading sets the action anew and does
    // not keep the old one.
    EXPECT_EQ(back.fields[kCity].action, PadAction::Replace);

    // Each text opens with a valid city and goes wrong only in its "pad" part, so a reader that
    // stored fields as it went would already have touched the pad when it failed.
    const struct {
        const char* json;
        const char* error;
    } broken[] = {
        {"{\"city\": \"x\", \"pad\": {\"colour\": {\"action\": \"Append\"}}}",
         "\"pad\": \"colour\" is no field"},
        {"{\"city\": \"x\", \"pad\": {\"city\": {\"action\": \"Sideways\"}}}",
         "\"pad\": \"city\" has no action of the pad's"},
        {"{\"city\": \"x\", \"pad\": {\"city\": {\"action\": \"Append\", \"separator\": 1}}}",
         "\"pad\": \"city\" has a separator that is no text"},
        {"{\"city\": \"x\", \"pad\": []}", "\"pad\" must be an object of fields"},
    };
    for (const auto& c : broken) {
        // The copy starts from a filled pad, since an empty one could not show whether a refused
        // template had wiped or overwritten something.
        Pad p = pad;
        EXPECT_FALSE(PadFromJson(c.json, p, error)) << c.json;
        EXPECT_EQ(error, c.error);
        EXPECT_EQ(p.fields[kCaption].separator, " - "); // left as it was
    }
}

// The rows beyond the sixteen take the pad's actions as the sixteen and
// two do, a text as one item; a digital source type given by its code is
// stored as its URI; and the template carries them by their keys.
TEST(Pad, MoreFields)
{
    const struct {
        const char* key;
        PadAction action;
        std::vector<std::string> photo; // the photo's items
        // A text row takes the first entry, so it needs one even when the value is empty: the
        // usageTerms case passes {""}, and Replace with it clears the field.
        std::vector<std::string> pad;   // a text row's one value, or a list's items
        std::vector<std::string> after;
    } cases[] = {
        {"webStatement",
         PadAction::Replace,
         {"https://old.example/"},
         {"https://new.example/{basename}"},
         {"https://new.example/a"}},
        {"altText", PadAction::FillEmpty, {"A boat"}, {"A car"}, {"A boat"}},
        {"altText", PadAction::FillEmpty, {}, {"A car"}, {"A car"}},
        {"usageTerms", PadAction::Append, {"Editorial."}, {" No sales."}, {"Editorial. No sales."}},
        {"usageTerms", PadAction::Replace, {"Editorial."}, {""}, {}},
        {"personsShown",
         PadAction::Append,
         {"Per Olsen"},
         {"Ingrid Haugen", "Per Olsen"},
         {"Per Olsen", "Ingrid Haugen"}},
        {"sceneCodes", PadAction::Prepend, {"011900"}, {"011100"}, {"011100", "011900"}},
        {"digitalSourceType",
         PadAction::Replace,
         {},
         {"trainedAlgorithmicMedia"},
         {"http://cv.iptc.org/newscodes/digitalsourcetype/trainedAlgorithmicMedia"}},
    };
    for (const auto& c : cases) {
        const std::size_t row = RowOf(c.key);
        Pad pad;
        PadField& f = pad.fields[row];
        f.checked = true;
        f.action = c.action;
        // List rows and text rows keep their value in different members, of the pad as well as of
        // the record, and IsList decides which one is filled.
        if (kFields[row].IsList())
            f.items = c.pad;
        else
            f.text = c.pad.front();
        CIptcData r;
        for (const std::string& item : c.photo)
            if (kFields[row].IsList())
                r.Items(row).Add(CString(item));
            else
                r.Text(row) = CString(item);
        const CIptcData before = r;
        // The result must be true exactly when the row's value differs afterwards. FillEmpty on an
        // altText that already reads "A boat" therefore has to return false.
        EXPECT_EQ(ApplyPad(pad, PadPhoto{CString("/p/a.jpg"), 1, {}}, r), c.photo != c.after) << c.key;
        std::vector<std::string> got;
        // Both the items and the text are collected whatever the row's kind, so a value stored on
        // the wrong side would turn up as an extra entry.
        for (const CString& item : r.Items(row))
            got.push_back(item.Str());
        if (!r.Text(row).IsEmpty())
            got.push_back(r.Text(row).Str());
        EXPECT_EQ(got, c.after) << c.key << " " << kPadActionNames[int(c.action)];
        // Every other row must equal the copy taken before, so an action that spills into a
        // neighbouring field fails here under that field's key.
        for (std::size_t i = 0; i < kFieldCount; ++i) {
            if (i != row) {
                EXPECT_TRUE(r.SameRow(before, i)) << kFields[i].key;
            }
        }

        Pad back;
        std::string error;
        ASSERT_TRUE(PadFromJson(PadToJson(pad), back, error)) << error;
        EXPECT_TRUE(back.fields[row].checked) << c.key;
        // The comparison is with the pad's own text and not with what the photo received: the
        // template keeps "{basename}" and the short source type code, and both are worked out when
        // it is applied.
        EXPECT_EQ(back.fields[row].text, f.text) << c.key;
        EXPECT_EQ(back.fields[row].items, f.items) << c.key;
    }
    std::string error;
    Pad p;
    // A value of the wrong shape is refused in both directions and is not converted: a text is not
    // taken as a list of one, nor a list of one as a text.
    EXPECT_FALSE(PadFromJson("{\"personsShown\": \"one\"}", p, error));
    EXPECT_EQ(error, "\"personsShown\" must be a list of text");
    EXPECT_FALSE(PadFromJson("{\"altText\": [\"one\"]}", p, error));
    EXPECT_EQ(error, "\"altText\" must be text");
}

TEST(Pad, VariablesPerPhoto)
{
    PhotoFacts facts;
    facts.date = "2026-11-14";
    facts.time = "18:02:11";
    facts.camera = "NV-1";
    const PadPhoto photo{CString("/shoots/concert/IMG_0042.JPG"), 7, facts};
    const struct {
        const char* text;
        // A doubled brace gives one literal brace, so "{{seq}" comes out as "{seq}" and is not
        // expanded again. An unknown name and a brace that is never closed stay as typed, so
        // ordinary text with braces is not lost.
        const char* expanded;
    } cases[] = {
        {"{filename}", "IMG_0042.JPG"},
        {"{basename} in {folder}", "IMG_0042 in concert"},
        {"{date} {time}", "2026-11-14 18:02:11"},
        {"#{seq} by {camera}", "#7 by NV-1"},
        {"{{seq}", "{seq}"},
        {"{unknown} and {", "{unknown} and {"},
        {"no variable", "no variable"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ExpandVariables(c.text, photo), c.expanded) << c.text;
    // A known variable without a value expands to an empty text, unlike an unknown one, which
    // stays visible.
    EXPECT_EQ(ExpandVariables("{date}", PadPhoto{}), ""); // no Exif: nothing
}

// The facts of a photo as exiftool wrote them, thumbnail included.
TEST(Pad, PhotoFactsFromExif)
{
    TempDir dir;
    const std::string photo = dir.File("cam.jpg");
    const std::string thumb = dir.File("thumb.jpg");
    // The photo is built by convert and exiftool, so both must be installed. The ASSERT ends the
    // test here if one of them fails, before any facts are compared. The "<=" makes exiftool take
    // the thumbnail's bytes from the file.
    ASSERT_EQ(std::system(
                  ("convert -size 32x24 xc:red " + thumb + " && convert -size 320x240 xc:blue " + photo +
                   " && exiftool -q -overwrite_original -Model=NV-1 '-DateTimeOriginal=2026:11:14 18:02:11' "
                   "'-ThumbnailImage<=" +
                   thumb + "' " + photo)
                      .c_str()),
              0);
    const PhotoFacts facts = ReadPhotoFacts(CString(photo));
    EXPECT_TRUE(facts.read);
    EXPECT_EQ(facts.camera, "NV-1");
    // Exif writes the date with colons and joins it to the time by a space. The facts hold the two
    // apart, the date with hyphens: "2026:11:14 18:02:11" gives "2026-11-14" and "18:02:11".
    EXPECT_EQ(facts.date, "2026-11-14");
    EXPECT_EQ(facts.time, "18:02:11");
    EXPECT_EQ(facts.thumbnail, fixture::ReadFile(thumb));
    const std::string bare = dir.File("bare.jpg");
    fixture::WriteFile(bare, fixture::JfifWithIptc({Ds(80, "x")}));
    const PhotoFacts none = ReadPhotoFacts(CString(bare));
    // The read flag tells whether the file could be read, not whether facts were found: this photo
    // has no thumbnail and still counts as read, while the missing file below does not.
    EXPECT_TRUE(none.read);
    EXPECT_TRUE(none.thumbnail.empty());
    EXPECT_FALSE(ReadPhotoFacts(CString(dir.File("missing.jpg"))).read);
}

// A template comes back as it was saved, and norvane-iptc set --json
// applies it as the pad's replace does.
TEST(Pad, TemplateIsWhatSetApplies)
{
    Pad pad;
    pad.fields[kCaption] = {true, PadAction::Replace, "Fjord at dusk", {}};
    pad.fields[kCity] = {true, PadAction::Replace, "Ålesund", {}};
    pad.fields[kKeywords] = {true, PadAction::Replace, {}, {"fjord", "dusk"}};
    pad.fields[RowOf("webStatement")] = {true, PadAction::Replace, "https://photos.example/licence", {}};
    pad.fields[RowOf("personsShown")] = {true, PadAction::Replace, {}, {"Ingrid Haugen", "Per Olsen"}};
    const std::string json = PadToJson(pad);
    Pad back;
    std::string error;
    ASSERT_TRUE(PadFromJson(json, back, error)) << error;
    EXPECT_TRUE(back.fields[kCaption].checked);
    EXPECT_EQ(back.fields[kCity].text, "Ålesund");
    // A row the template does not name comes back unchecked, so applying the template leaves that
    // field of a photo alone.
    EXPECT_FALSE(back.fields[0].checked);
    EXPECT_EQ(back.fields[kKeywords].items, (std::vector<std::string>{"fjord", "dusk"}));

    TempDir dir;
    const std::string file = dir.File("template.json");
    std::ofstream(file) << json;
    const std::string a = dir.File("a.jpg");
    const std::string b = dir.File("b.jpg");
    // Both photos start with the same bytes, so a difference at the end can only come from the two
    // ways of applying the template.
    for (const auto& p : {a, b})
        fixture::WriteFile(p, fixture::JfifWithIptc({Ds(80, "Ingrid Haugen"), Ds(25, "old")}));
    ASSERT_EQ(std::system((NORVANE_BIN "/norvane-iptc set -q --json=" + file + " " + a).c_str()), 0);
    // The pad's way takes three steps: load the record, change it in memory, save it. ApplyPad
    // works on the record alone, so without SaveToFile the file would keep its old fields.
    CIptcData viaPad = Read(b);
    ASSERT_TRUE(ApplyPad(back, PadPhoto{CString(b), 1, {}}, viaPad));
    ASSERT_TRUE(viaPad.SaveToFile(CString(b)));
    // The by-line is in neither pad nor template, so comparing it covers a field that both ways
    // should leave alone.
    EXPECT_EQ(Output("exiftool -s3 -IPTC:Caption-Abstract -IPTC:City -IPTC:By-line " + a),
              Output("exiftool -s3 -IPTC:Caption-Abstract -IPTC:City -IPTC:By-line " + b));
    EXPECT_EQ(Output("exiftool -s3 -sep , -IPTC:Keywords " + a), "fjord,dusk");
    const std::string more = "exiftool -s3 -sep , -XMP-xmpRights:WebStatement -XMP-iptcExt:PersonInImage ";
    // exiftool prints one line per tag and joins list items with the given separator, hence the
    // newline between the licence and the two names.
    EXPECT_EQ(Output(more + a), "https://photos.example/licence\nIngrid Haugen,Per Olsen");
    EXPECT_EQ(Output(more + a), Output(more + b));

    const struct {
        const char* json;
        const char* error;
    } broken[] = {
        {"[1]", "not one object of fields"},
        {"{\"colour\": \"red\"}", "\"colour\" is no field"},
        {"{\"keywords\": \"one\"}", "\"keywords\" must be a list of text"},
        {"{\"caption\": 3}", "\"caption\" must be text"},
        {"not json", "not one object of fields"},
    };
    for (const auto& c : broken) {
        Pad p = back;
        EXPECT_FALSE(PadFromJson(c.json, p, error)) << c.json;
        EXPECT_EQ(error, c.error);
        EXPECT_TRUE(p.fields[kCaption].checked); // left as it was
    }
}

// What show --json prints of a photo whose sources disagree ("xmp" and
// "sources" beside the fields) is a template: every field checked with the
// value shown, and a photo given it holds the same fields.
TEST(Pad, ATemplateIsWhatShowPrints)
{
    TempDir dir;
    const std::string packet = "<?xpacket begin='\xEF\xBB\xBF' id='W5M0MpCehiHzreSzNTczkc9d'?>"
                               "<x:xmpmeta xmlns:x='adobe:ns:meta/'><rdf:RDF "
                               "xmlns:rdf='http://www.w3.org/1999/02/22-rdf-syntax-ns#'>"
                               "<rdf:Description rdf:about='' xmlns:dc='http://purl.org/dc/elements/1.1/'>"
                               "<dc:description><rdf:Alt><rdf:li xml:lang='x-default'>New caption</rdf:li>"
                               "</rdf:Alt></dc:description></rdf:Description></rdf:RDF></x:xmpmeta>"
                               "<?xpacket end='w'?>";
    // An XMP segment is an APP1 segment that opens with this namespace and a NUL. The NUL is added
    // as a Bytes of its own because one inside the literal would end the string there.
    const fixture::Bytes xmp = fixture::Segment(0xE1, fixture::Bytes("http://ns.adobe.com/xap/1.0/") +
                                                          fixture::Bytes(1, '\0') + packet);
    const fixture::Bytes iim =
        fixture::JfifWithIptc({Ds(120, "Old caption"), Ds(90, "Bergen"), Ds(25, "fjord")});
    const std::string photo = dir.File("p.jpg");
    // The XMP segment is spliced in at byte 20, ahead of the rest, so one file holds two captions
    // that disagree.
    fixture::WriteFile(photo, iim.substr(0, 20) + xmp + iim.substr(20));
    const std::string json = Output(NORVANE_BIN "/norvane-iptc show --json " + photo);
    // Without "sources" in the output the photo would not count as one in disagreement, and the
    // rest would test a plain photo.
    ASSERT_NE(json.find("\"sources\""), std::string::npos) << json;
    Pad pad;
    std::string error;
    ASSERT_TRUE(PadFromJson(json, pad, error)) << error;
    // Empty fields are printed and checked too, so a template made this way also clears fields of
    // the photo it is applied to.
    for (std::size_t row = 0; row < kFieldCount; ++row)
        EXPECT_TRUE(pad.fields[row].checked) << kFields[row].key;
    // The caption comes from the XMP although the older block has one as well, while the keyword,
    // found only in the older block, is still shown.
    EXPECT_EQ(pad.fields[kCaption].text, "New caption");
    EXPECT_EQ(pad.fields[kKeywords].items, std::vector<std::string>{"fjord"});
    CIptcData given;
    // The pad goes onto an empty record, so whatever equals the photo afterwards must have come
    // through the JSON.
    ASSERT_TRUE(ApplyPad(pad, PadPhoto{CString(dir.File("q.jpg")), 1, {}}, given));
    CIptcData shown = Read(photo);
    EXPECT_TRUE(given == shown);
}

// Makes n photos named p1.jpg to pn.jpg with the captions "frame 1" to "frame n". Index i in
// photos is thus file number i + 1, which the batch tests rely on when they expect names and
// sequence numbers.
struct Selection {
    TempDir dir{SharedTempBase()}; // photos another user saves
    std::vector<CString> photos;
    explicit Selection(int n)
    {
        for (int i = 1; i <= n; ++i) {
            const std::string path = dir.File("p" + std::to_string(i) + ".jpg");
            fixture::WriteFile(path, fixture::JfifWithIptc({Ds(120, "frame " + std::to_string(i))}));
            photos.emplace_back(path);
        }
    }
};

// One photo read-only, one without IPTC yet. Run as another user where
// this test is root, whom a read-only file does not stop.
TEST(Batch, AppliesToEveryPhotoAndSummarises)
{
    Selection s(5);
    fixture::WriteFile(s.photos[3].Str(), fixture::Jpeg({fixture::Jfif()}));
    ASSERT_EQ(chmod(s.photos[1].GetString(), 0444), 0);
    const bool asRoot = geteuid() == 0;
    if (asRoot) {
        // The directory changes owner along with the photos, so that the other user can create
        // files in it and not just write to those already there.
        ASSERT_EQ(chown(s.dir.Path().c_str(), fixture::kOtherUid, fixture::kOtherGid), 0);
        for (const CString& p : s.photos)
            ASSERT_EQ(chown(p.GetString(), fixture::kOtherUid, fixture::kOtherGid), 0);
    }
    Pad pad;
    pad.fields[kCaption] = {true, PadAction::Prepend, "Concert, #{seq}: ", {}};
    pad.fields[kKeywords] = {true, PadAction::Append, {}, {"music"}};
    // Returns a code and makes no gtest checks, because it may run in a child process whose failed
    // checks would not reach this one: 1 for wrong progress, 2 for wrong counts or names, 3 for
    // the wrong summary text.
    const auto apply = [&] {
        std::vector<std::size_t> progress;
        const BatchSummary summary =
            ApplyPadToPhotos(pad, s.photos, [&](std::size_t done, std::size_t total) {
                // Packs both numbers into one: photo 3 of 5 gives 3 + 10 * 5 = 53. The list
                // expected below has five entries, so the failed photo is reported as progress
                // too.
                progress.push_back(done + 10 * total);
                return true;
            });
        if (progress != std::vector<std::size_t>{51, 52, 53, 54, 55})
            return 1;
        if (summary.captioned != 4 || summary.failed.size() != 1 || summary.failed[0].name != "p2.jpg")
            return 2;
        // The reason is taken from the summary itself, so the test fixes the sentence around it
        // but not its wording.
        return summary.Text() == "Captioned 4 photos; 1 failed: p2.jpg (" + summary.failed[0].reason + ")"
                   ? 0
                   : 3;
    };
    EXPECT_EQ(asRoot ? fixture::InChild(fixture::OtherUser(), apply) : apply(), 0);
    EXPECT_EQ(Output("exiftool -s3 -IPTC:Caption-Abstract " + s.photos[0].Str()), "Concert, #1: frame 1");
    // The sequence number is the photo's place in the selection and not a count of successes: p4
    // is #4 although p2 failed. It had no caption, so the prefix stands alone.
    EXPECT_EQ(Read(s.photos[3].Str()).m_strCaption, CString("Concert, #4: ")); // a new block
    EXPECT_EQ(Output("exiftool -s3 -sep , -IPTC:Keywords " + s.photos[4].Str()), "music");
    EXPECT_EQ(Read(s.photos[1].Str()).m_strCaption, CString("frame 2"));
}

TEST(Batch, CancelStopsBetweenPhotos)
{
    Selection s(6);
    Pad pad;
    pad.fields[kCity] = {true, PadAction::Replace, "Bergen", {}};
    // The callback is asked after each photo, and false stops the batch. It first returns false at
    // done = 2, so two photos are written and the other 6 - 2 = 4 count as untouched, not as
    // failed.
    const BatchSummary summary =
        ApplyPadToPhotos(pad, s.photos, [](std::size_t done, std::size_t) { return done < 2; });
    EXPECT_EQ(summary.captioned, 2u);
    EXPECT_EQ(summary.untouched, 4u);
    EXPECT_EQ(summary.Text(), "Captioned 2 photos; cancelled: 4 photos left as they were");
    for (std::size_t i = 0; i < s.photos.size(); ++i)
        EXPECT_EQ(Output("exiftool -s3 -IPTC:City " + s.photos[i].Str()), i < 2 ? "Bergen" : "") << i;
    // A second run that changes nothing writes nothing.
    const std::string before = fixture::ReadFile(s.photos[0].Str());
    // The progress callback may be null. The city is already "Bergen", so the photo counts as
    // unchanged, and its bytes must stay the same, which rules out a rewrite with equal content.
    const BatchSummary again = ApplyPadToPhotos(pad, {s.photos[0]}, nullptr);
    EXPECT_EQ(again.unchanged, 1u);
    EXPECT_EQ(fixture::ReadFile(s.photos[0].Str()), before);
}

} // namespace

namespace {

TEST(CodeReplacements, ReplacesKnownCodesBetweenDelimiters)
{
    CodeTable table;
    std::string error;
    // The comment line and the blank line are skipped, and a line may end in CR LF. A code with
    // nothing after its tab is still an entry, which makes three, and replaces itself with an
    // empty text.
    ASSERT_TRUE(table.Parse("// the staff\ncc8\tDaren Bram\r\nosl\tOslo, Norway\n\nx\t\n", error)) << error;
    EXPECT_EQ(table.Size(), 3u);
    const struct {
        const char* typed;
        char delimiter;
        const char* shown;
        bool changed;
    } cases[] = {
        {"=cc8=", '=', "Daren Bram", true},
        {"Photo: =cc8= in =osl=", '=', "Photo: Daren Bram in Oslo, Norway", true},
        {"=cc8", '=', "=cc8", false},                 // not closed yet
        {"=nope= stays", '=', "=nope= stays", false}, // unknown
        {"a=b=cc8=", '=', "a=bDaren Bram", true},     // the unknown one's end opens the next
        {"=x=", '=', "", true},
        {"#cc8#", '#', "Daren Bram", true},
        {"=cc8=", '#', "=cc8=", false},
    };
    for (const auto& c : cases) {
        bool changed = false;
        EXPECT_EQ(table.Replace(c.typed, c.delimiter, changed), c.shown) << c.typed;
        EXPECT_EQ(changed, c.changed) << c.typed;
    }
    // A space does not stand in for the tab. The failed parse must leave the three codes loaded
    // before, so a bad file does not empty a working table.
    EXPECT_FALSE(table.Parse("cc8 Daren Bram\n", error));
    EXPECT_EQ(error, "line 1 has no code and tab");
    EXPECT_EQ(table.Size(), 3u); // as it was
}

} // namespace
