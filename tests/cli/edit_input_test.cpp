// SPDX-License-Identifier: MIT
// The edits set reads from JSON and CSV, and the input it refuses.
#include <gtest/gtest.h>
#include <sstream>

#include "document.h"
#include "edit_input.h"
#include "suggest.h"

using namespace norvane::cli;

namespace {

// Checks how JSON and CSV input turn into edits, how a list fits into one CSV cell and comes back,
// and which known options are offered for a mistyped one. Describe flattens an EditInput into one
// string, so a table row can state its complete result: the file in brackets, the fields in the
// order held, list items in angle brackets, and the ignored keys last. A field that is to be
// emptied still prints its key, as in "headline=", while one left alone does not appear.
std::string Describe(const EditInput& input)
{
    std::string s;
    for (const auto& o : input.objects) {
        // An object that names no file and one whose file is "*" both print [*], so a row cannot
        // tell them apart.
        s += "[" + o.file.value_or("*") + "]";
        for (const auto& e : o.edits) {
            s += std::string(" ") + e.field->key + "=";
            // An empty text and an empty list print alike, as the key and an equals sign.
            if (!e.field->IsList())
                s += e.text;
            else
                for (const auto& i : e.items)
                    s += "<" + i + ">";
        }
        s += ";";
    }
    // Ignored keys belong to the input as a whole and not to an object, and a repeated one is
    // listed once: FileName stands in both objects of the exiftool -j row but appears a single
    // time.
    for (const auto& key : input.ignored)
        s += " ignored " + key;
    return s;
}

struct InputCase {
    const char* name;
    bool csv;
    const char* input;
    const char* edits; // Describe() of the result, or the error
    bool ok;
};

// What an empty value does depends on the source. In JSON null or a missing key leaves the field
// alone, while "" or [] empties it. An empty CSV cell empties the field too, as for b.jpg in the
// "csv" row, but in a table with exiftool's SourceFile column it leaves the field alone. An object
// or row whose ok is false gives no edits.
TEST(EditInput, ReadsWhatShowPrintsAndRefusesWhatIsNoEdit)
{
    // IIM names outrank XMP names whatever their order: City "Bergen" wins although
    // XMP-photoshop:City "Oslo" comes first, and the fields that XMP alone gives follow the
    // others. Two names of equal rank for one field are an error, as with caption and
    // Caption-Abstract. Input with SourceFile is read more loosely: a number becomes text, a lone
    // value becomes a list of one, and unknown tags are noted as ignored where other input is
    // refused for them.
    const InputCase cases[] = {
        {"array", false, R"([{"file":"a.jpg","caption":"C","keywords":["x","y"]},{"city":"Oslo"}])",
         "[a.jpg] caption=C keywords=<x><y>;[*] city=Oslo;", true},
        {"json lines", false,
         "{\"file\":\"a.jpg\",\"ok\":true,\"iptc\":true,\"byline\":\"B\"}\n{\"file\":\"b.jpg\"}\n",
         "[a.jpg] byline=B;[b.jpg];", true},
        {"null and missing leave alone", false, R"({"caption":null,"keywords":null,"headline":""})",
         "[*] headline=;", true},
        {"empty list empties", false, R"({"keywords":[]})", "[*] keywords=;", true},
        {"failed read gives nothing", false, R"({"file":"a.jpg","ok":false,"error":"not a JPEG file"})",
         "[a.jpg];", true},
        {"empty input", false, "  \n", "", true},
        {"unknown key", false, R"({"creditt":"x"})", "object 1: \"creditt\" is no field", false},
        {"IIM names in any case, with or without exiftool's group", false,
         R"({"Caption-Abstract":"C","by-line":"B","IPTC:Keywords":["k"],"credit":"R"})",
         "[*] caption=C byline=B keywords=<k> credits=R;", true},
        {"an XMP key gives a field only what no IIM key gives it", false,
         R"({"Description":"D","XMP-photoshop:City":"Oslo","City":"Bergen","XMP:Subject":["s"]})",
         "[*] city=Bergen caption=D keywords=<s>;", true},
        {"the more fields by key, by IIM name and by exiftool's XMP tag, with or without a group", false,
         R"({"altText":"A","XMP-iptcCore:CreatorWorkEmail":"e","IPTC:Sub-location":"S","LicensorURL":"u",)"
         R"("XMP:Scene":["1"],"country-primarylocationcode":"NOR"})",
         "[*] altText=A creatorEmail=e subLocation=S licensorUrl=u sceneCodes=<1> countryCode=NOR;", true},
        {"an IIM row's XMP key gives it only what no IIM key gives it", false,
         R"({"XMP-iptcCore:Location":"X","Sub-location":"Y","XMP:IntellectualGenre":"G"})",
         "[*] subLocation=Y intellectualGenre=G;", true},
        {"a tag of another group is no field", false, R"({"XMP-dc:AltTextAccessibility":"A"})",
         "object 1: \"XMP-dc:AltTextAccessibility\" is no field", false},
        {"two names for one more field", false, R"({"altText":"a","AltTextAccessibility":"b"})",
         "object 1: \"AltTextAccessibility\" gives altText a second value", false},
        {"csv of more fields", true,
         "sceneCodes,XMP-iptcExt:PersonInImage,digitalSourceType\n\"1; 2\",Kari,\n",
         "[*] sceneCodes=<1><2> personsShown=<Kari> digitalSourceType=;", true},
        {"two keys for one field", false, R"({"caption":"a","Caption-Abstract":"b"})",
         "object 1: \"Caption-Abstract\" gives caption a second value", false},
        {"exiftool -j: numbers as text, a lone list item, other tags read past", false,
         R"([{"SourceFile":"a.jpg","ExifToolVersion":12.57,"ObjectName":1234,"Keywords":"one",)"
         R"("FileName":"a.jpg","Caption-Abstract#":"raw"},{"SourceFile":"*","FileName":"b.jpg","City":"Oslo"}])",
         "[a.jpg] objectName=1234 keywords=<one> caption=raw;[*] city=Oslo; ignored ExifToolVersion ignored "
         "FileName",
         true},
        {"a number in our own JSON", false, R"({"objectName":1234})",
         "object 1: \"objectName\" must be text or null", false},
        {"JSON that is not UTF-8", false, "{\"caption\":\"ok\",\"city\":\"Malm\xF6\"}",
         "object 1: \"city\" is not UTF-8 text", false},
        {"a JSON key that is not UTF-8", false, "{\"c\xE9\":\"x\"}", "object 1: a key is not UTF-8 text",
         false},
        {"wrong type", false, R"([{},{"caption":3}])", "object 2: \"caption\" must be text or null", false},
        {"list of non-text", false, R"({"keywords":["a",1]})",
         "object 1: \"keywords\" must be a list of text, or null", false},
        {"text for a list", false, R"({"keywords":"a"})",
         "object 1: \"keywords\" must be a list of text, or null", false},
        {"file not text", false, R"({"file":1})", "object 1: \"file\" must be text", false},
        {"no object", false, "[1]", "object 1 is not a JSON object", false},
        {"csv", true, "file,caption,keywords\r\na.jpg,\"C, \"\"q\"\"\",x; y\r\nb.jpg,,\r\n",
         "[a.jpg] caption=C, \"q\" keywords=<x><y>;[b.jpg] caption= keywords=;", true},
        {"csv with BOM, LF and no file column", true,
         "\xEF\xBB\xBF"
         "city\nOslo\n\n",
         "[*] city=Oslo;", true},
        {"csv multi-line cell", true, "caption\n\"one\ntwo\"\n", "[*] caption=one\ntwo;", true},
        {"csv failed row", true, "file,ok,caption,error\na.jpg,false,,cannot open\n", "[a.jpg];", true},
        {"csv unknown column", true, "file,Credt\n", "line 1: \"Credt\" is no field", false},
        {"csv lists part at \"; \" and \", \", or are a JSON array", true,
         "keywords,supplementalCategories\n\"a, b; c\",\"[\"\"Smith; John\"\",\"\"x, y\"\"]\"\n",
         "[*] keywords=<a><b><c> supplementalCategories=<Smith; John><x, y>;", true},
        {"exiftool -csv: empty cells leave alone, IIM over XMP, other tags read past", true,
         "SourceFile,IPTC:Caption-Abstract,Keywords,XMP-dc:Subject,XMP-dc:Title,FileSize\n"
         "a.jpg,,\"x, y\",z,T,12 kB\n",
         "[a.jpg] keywords=<x><y> objectName=T; ignored FileSize", true},
        {"csv that is not UTF-8", true, "file,caption\na.jpg,\xC3(\n", "row 2: \"caption\" is not UTF-8 text",
         false},
        {"csv ragged row", true, "file,caption\na.jpg\n", "row 2: 1 cells where the header has 2", false},
        {"csv open quote", true, "caption\n\"never ends\n", "row 2: a quoted cell does not end", false},
        {"csv twice", true, "caption,caption\n", "line 1: the column \"caption\" is there twice", false},
    };
    for (const auto& c : cases) {
        std::istringstream in(c.input);
        EditInput input;
        std::string error;
        const bool ok = c.csv ? ReadCsvEdits(in, input, &error) : ReadJsonEdits(in, input, &error);
        EXPECT_EQ(ok, c.ok) << c.name << ": " << error;
        // On failure the message is compared in full, so the place and the key it names are part
        // of the contract; what was read into input before the error is not looked at.
        EXPECT_EQ(ok ? Describe(input) : error, c.edits) << c.name;
    }
    std::istringstream bad("{\"caption\":");
    EditInput input;
    std::string error;
    EXPECT_FALSE(ReadJsonEdits(bad, input, &error));
    // rfind from position 0 can only match at the very start, so this pins the prefix and leaves
    // the rest of the message open.
    EXPECT_EQ(error.rfind("not valid JSON: ", 0), 0u) << error;
}

TEST(CsvList, EveryListComesBackAsItWas)
{
    // Items are joined with "; " unless the joined text would read back differently; then the cell
    // is a JSON array. "Smith, John" alone would part at ", ", and a list of one empty item would
    // look like no items. "a;b" has no blank after its semicolon and may stay. "[x]" is not valid
    // JSON and is kept as text, but an item that is itself a JSON array of text has to be wrapped
    // in another.
    const struct {
        std::vector<std::string> items;
        const char* cell;
    } cases[] = {
        {{}, ""},
        {{"fjord", "dusk"}, "fjord; dusk"},
        {{"Smith; John", "x"}, R"(["Smith; John","x"])"},
        {{"Smith, John"}, R"(["Smith, John"])"},
        {{"a;b", "c,d"}, "a;b; c,d"},
        {{""}, R"([""])"},
        {{"a", "", "b"}, "a; ; b"},
        {{"[x]"}, "[x]"},
        {{R"(["x"])"}, R"(["[\"x\"]"])"},
        {{"ends;", "next"}, "ends;; next"},
        {{"Kålltorp", "Åre"}, "Kålltorp; Åre"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ListCell(c.items), c.cell);
        // The way back has to part at the last semicolon of a run: "ends;; next" gives "ends;" and
        // "next", not "ends" and "; next".
        EXPECT_EQ(ListOfCell(ListCell(c.items)), c.items) << c.cell;
    }
}

TEST(Suggest, NamesTheCloseOptions)
{
    const std::vector<std::string> known = {"--credit",  "--credits",     "--caption", "--caption-writer",
                                            "--keyword", "--add-keyword", "--city",    "--By-line"};
    // The answer begins with "; " so that it can be appended to an error message, and it is empty
    // when nothing is close. Both options are one edit away here: dropping the last t gives
    // --credit, changing it to s gives --credits.
    EXPECT_EQ(DidYouMean("--creditt", known), "; did you mean --credit or --credits?");
    EXPECT_EQ(DidYouMean("--captoin", known), "; did you mean --caption?");
    EXPECT_EQ(DidYouMean("--keywords", known), "; did you mean --keyword?");
    // --caption-writer is ten letters longer than --capt, so it is offered for how it begins and
    // not for its distance.
    EXPECT_EQ(DidYouMean("--capt", known), "; did you mean --caption or --caption-writer?");
    EXPECT_EQ(DidYouMean("--byline", known), "; did you mean --By-line?");
    EXPECT_EQ(DidYouMean("--frobnicate", known), "");
    EXPECT_EQ(DidYouMean("-x", known), "");
    // Swapping two neighbouring letters counts as one edit, where plain insertions, deletions and
    // substitutions would need two. That keeps --captoin one step from --caption. Case costs
    // nothing, so --byline is only a hyphen away from --By-line.
    EXPECT_EQ(EditDistance("ab", "ba"), 1u);
    EXPECT_EQ(EditDistance("CITY", "city"), 0u);
    EXPECT_EQ(EditDistance("", "abc"), 3u);
}

} // namespace
