// SPDX-License-Identifier: MIT
// The edits set reads from JSON and CSV, and the input it refuses.
#include <gtest/gtest.h>
#include <sstream>

#include "edit_input.h"
#include "suggest.h"

using namespace norvane::cli;

namespace {

// Feeds JSON and CSV text to the edit readers and checks the edits they yield or the message they
// refuse with, then checks the spelling suggestions for options. Describe() flattens the parsed
// objects into one string, so that one column of the case table can hold either the expected edits
// or the expected error. The loop picks the reader by the csv flag of the case and compares
// whichever of the two the result makes meaningful.
std::string Describe(const std::vector<EditObject>& objects)
{
    std::string s;
    for (const auto& o : objects) {
        // An object without a file shows as *, so {"city":"Oslo"} becomes "[*] city=Oslo;".
        s += "[" + o.file.value_or("*") + "]";
        for (const auto& e : o.edits) {
            s += std::string(" ") + e.field.Key() + "=";
            // Text is written bare and list items each in angle brackets, which keeps an emptied
            // list (keywords=) apart from a list with one empty item (keywords=<>).
            if (e.field.text)
                s += e.text;
            else
                for (const auto& i : e.items)
                    s += "<" + i + ">";
        }
        s += ";";
    }
    return s;
}

// A failing case is compared with the whole message, so a change of wording in a reader needs a
// change here too.
struct InputCase {
    const char* name;
    bool csv;
    const char* input;
    const char* edits; // Describe() of the result, or the error
    bool ok;
};

TEST(EditInput, ReadsWhatShowPrintsAndRefusesWhatIsNoEdit)
{
    // A null or absent JSON key yields no edit, while an empty string or list is an edit with an
    // empty value: {"caption":null,"keywords":null,"headline":""} leaves just headline=. An empty
    // CSV cell is such an edit as well, so "b.jpg,," gives caption= and keywords=. An entry whose
    // ok is false keeps its file but has no edits. Objects count from 1, and CSV rows count the
    // header as row 1, so the first data row is row 2.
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
        {"unknown key", false, R"({"credit":"x"})", "object 1: \"credit\" is no field", false},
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
        {"csv unknown column", true, "file,Credit\n", "line 1: \"Credit\" is no field", false},
        {"csv ragged row", true, "file,caption\na.jpg\n", "row 2: 1 cells where the header has 2", false},
        {"csv open quote", true, "caption\n\"never ends\n", "row 2: a quoted cell does not end", false},
        {"csv twice", true, "caption,caption\n", "line 1: the column \"caption\" is there twice", false},
    };
    for (const auto& c : cases) {
        std::istringstream in(c.input);
        std::vector<EditObject> objects;
        std::string error;
        const bool ok = c.csv ? ReadCsvEdits(in, objects, &error) : ReadJsonEdits(in, objects, &error);
        EXPECT_EQ(ok, c.ok) << c.name << ": " << error;
        EXPECT_EQ(ok ? Describe(objects) : error, c.edits) << c.name;
    }
    std::istringstream bad("{\"caption\":");
    std::vector<EditObject> objects;
    std::string error;
    EXPECT_FALSE(ReadJsonEdits(bad, objects, &error));
    // rfind() from position 0 can match at the start alone, so this tests a prefix. The rest of
    // the message is left open, which the table above cannot express.
    EXPECT_EQ(error.rfind("not valid JSON: ", 0), 0u) << error;
}

TEST(Suggest, NamesTheCloseOptions)
{
    const std::vector<std::string> known = {"--credit",  "--credits",     "--caption", "--caption-writer",
                                            "--keyword", "--add-keyword", "--city",    "--By-line"};
    // Two names are equally close: --creditt loses a letter to become --credit and changes one to
    // become --credits, so both are offered in the order of the known list.
    EXPECT_EQ(DidYouMean("--creditt", known), "; did you mean --credit or --credits?");
    EXPECT_EQ(DidYouMean("--captoin", known), "; did you mean --caption?");
    EXPECT_EQ(DidYouMean("--keywords", known), "; did you mean --keyword?");
    // Three letters short of --caption and further from --caption-writer, this is matched as the
    // beginning of both rather than as a misspelling.
    EXPECT_EQ(DidYouMean("--capt", known), "; did you mean --caption or --caption-writer?");
    EXPECT_EQ(DidYouMean("--byline", known), "; did you mean --By-line?");
    EXPECT_EQ(DidYouMean("--frobnicate", known), "");
    EXPECT_EQ(DidYouMean("-x", known), "");
    // Two neighbouring letters swapped count as one step, where single-letter changes would need
    // two. That keeps --captoin at distance 1 from --caption.
    EXPECT_EQ(EditDistance("ab", "ba"), 1u);
    EXPECT_EQ(EditDistance("CITY", "city"), 0u);
    EXPECT_EQ(EditDistance("", "abc"), 3u);
}

} // namespace
