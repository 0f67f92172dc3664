// SPDX-License-Identifier: MIT
// norvane-iptc set, run as a program, as scripts use it: edits from JSON
// and CSV, copies, the names people know, dates, lengths, and usage errors
// that write nothing.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "iptc_data.h"
#include "jpeg_builder.h"
#include "run_tool.h"
#include "save_support.h"
#include "skips.h"
#include "temp_dir.h"

using namespace fixture;

namespace {

// The names are relative to NORVANE_FIXTURES. The two tests that loop over them copy each photo
// into a TempDir of its own first, so the stored fixtures are only read and no photo sees the
// edits made to another.
const char* const kFixtures[] = {"camera_exif.jpg",   "exif_base.jpg",  "exif_iptc.jpg",
                                 "exiftool_utf8.jpg", "exiv2_iptc.jpg", "plain_jfif.jpg"};

// show --json of one file, without its "file" key.
nlohmann::ordered_json Fields(const std::string& dir, const std::string& file)
{
    // For one file --jsonl prints one object, so the output parses directly and callers can index
    // it by field name. The status check is an EXPECT because gtest's ASSERT macros need a
    // function that returns void. If the output is no JSON, parse throws and gtest fails the
    // calling test.
    const ToolRun r = RunTool(dir, "show --jsonl " + Quoted(file));
    EXPECT_EQ(r.status, 0) << r.err;
    auto o = nlohmann::ordered_json::parse(r.out);
    // The path is the one value sure to differ between two photos. Without it, the records of
    // from.jpg and to.jpg can be compared as whole objects.
    o.erase("file");
    return o;
}

// The round trip is checked at two levels: show must print the same text afterwards, and the photo
// must hold the same bytes. The second is stricter, since a rewrite that keeps every field could
// still move or re-encode data.
TEST(SetFromJson, ShowSetShowIsTheSameOnEveryFixture)
{
    for (const char* name : kFixtures) {
        TempDir dir;
        const Bytes before = ReadFile(std::string(NORVANE_FIXTURES "/") + name);
        WriteFile(dir.File(name), before);
        const ToolRun shown = RunTool(dir.Path(), std::string("show --json ") + name);
        // An ASSERT, because the printed text is both the input of the next command and the
        // expected result. After a failed show the checks below would mean nothing.
        ASSERT_EQ(shown.status, 0) << name;
        WriteFile(dir.File("fields.json"), shown.out);
        const ToolRun set = RunTool(dir.Path(), std::string("set --json=fields.json ") + name);
        EXPECT_EQ(set.status, 0) << name << ": " << set.err;
        // Status 0 alone would let a warning through. Values that show itself printed must be
        // taken without a word on stderr.
        EXPECT_EQ(set.err, "") << name;
        EXPECT_EQ(RunTool(dir.Path(), std::string("show --json ") + name).out, shown.out) << name;
        // Nothing to change: the file is not rewritten at all.
        EXPECT_EQ(ReadFile(dir.File(name)), before) << name;
    }
}

TEST(SetFromJson, APipedShowCopiesEveryFieldToAnotherPhoto)
{
    for (const char* name : kFixtures) {
        TempDir dir;
        WriteFile(dir.File("from.jpg"), ReadFile(std::string(NORVANE_FIXTURES "/") + name));
        // Both targets start as the same bytes and get the same fields by two routes, JSON on
        // standard input and --copy-from. Only because of this equal start can the results be
        // compared byte for byte at the end of the loop.
        WriteFile(dir.File("to.jpg"), ReadFile(NORVANE_FIXTURES "/exif_iptc.jpg"));
        WriteFile(dir.File("copy.jpg"), ReadFile(NORVANE_FIXTURES "/exif_iptc.jpg"));
        // The inner show runs first and its output becomes the standard input of set. Its object
        // carries "file":"from.jpg", which is not among the files given, so --all is needed to
        // apply it to to.jpg. Without --all such an object is a usage error, as SetUsage checks.
        const ToolRun piped =
            RunTool(dir.Path(), "set --all --json=- to.jpg", RunTool(dir.Path(), "show --json from.jpg").out);
        EXPECT_EQ(piped.status, 0) << name << ": " << piped.err;
        const ToolRun copied = RunTool(dir.Path(), "set --copy-from=from.jpg copy.jpg");
        EXPECT_EQ(copied.status, 0) << name << ": " << copied.err;
        auto from = Fields(dir.Path(), "from.jpg");
        auto to = Fields(dir.Path(), "to.jpg");
        from.erase("iptc"); // a copy of nothing is an empty block
        to.erase("iptc");
        from.erase("xmp"); // the fields are copied; each photo's own XMP follows only what changed
        to.erase("xmp");
        EXPECT_EQ(to, from) << name;
        EXPECT_EQ(ReadFile(dir.File("copy.jpg")), ReadFile(dir.File("to.jpg"))) << name;
        // Without exiftool only this outside check is left out. The comparisons above have already
        // run, and the loop goes on with the next fixture.
        if (NeedTool("exiftool", "it reads the copied fields back")) {
            // What a peer reads of the copy: the same caption and keywords.
            const auto peer = nlohmann::json::parse(
                fixture::Run("exiftool -j -charset iptc=utf8 -Caption-Abstract -Keywords -sep '|' " +
                             Quoted(dir.File("to.jpg"))))[0];
            // Joined the way exiftool's -sep '|' joins a list: harbour, boats and winter become
            // harbour|boats|winter. The separator goes in front of each item but the first, so no
            // keywords give an empty string.
            std::string keywords;
            for (const auto& k : from["keywords"])
                keywords += (keywords.empty() ? "" : "|") + k.get<std::string>();
            // exiftool leaves a tag that is not there out of its JSON, while show gives an empty
            // caption. The default "" makes the two agree.
            EXPECT_EQ(peer.value("Caption-Abstract", ""), from["caption"].get<std::string>()) << name;
            // Both sides are compared as serialised JSON. A missing Keywords tag is replaced by
            // two quote characters, which is what dump() gives for the empty joined string, so a
            // photo without keywords matches too.
            EXPECT_EQ(peer.contains("Keywords") ? peer["Keywords"].dump() : "\"\"",
                      nlohmann::json(keywords).dump())
                << name;
        }
    }
}

// The three photos start out equal, so any difference between them afterwards comes from which
// objects reached which file.
TEST(SetFromJson, EachObjectGoesToItsFileAndNullLeavesAFieldAlone)
{
    TempDir dir;
    for (const char* f : {"a.jpg", "b.jpg", "c.jpg"})
        WriteFile(dir.File(f), ReadFile(NORVANE_FIXTURES "/exif_iptc.jpg"));
    // Three objects stand one after another without an enclosing array. The first is for a.jpg and
    // the third for b.jpg; the second has no "file" and goes to all three photos. So a.jpg gets
    // objects 1 and 2, b.jpg gets 2 and 3, and c.jpg gets only 2.
    const std::string edits = R"({"file":"a.jpg","caption":"for a","keywords":["k1","k2"]}
{"headline":"for all","city":null}
{"file":"b.jpg","byline":"","supplementalCategories":[]}
)";
    const ToolRun r = RunTool(dir.Path(), "set --json=- a.jpg b.jpg c.jpg", edits);
    EXPECT_EQ(r.status, 0) << r.err;
    const auto a = Fields(dir.Path(), "a.jpg"), b = Fields(dir.Path(), "b.jpg"),
               c = Fields(dir.Path(), "c.jpg");
    EXPECT_EQ(a["caption"], "for a");
    EXPECT_EQ(a["keywords"], nlohmann::json::array({"k1", "k2"}));
    EXPECT_EQ(b["caption"], "Fishing boats in the harbour");
    // An empty string clears the field, unlike null, which leaves "city" at Bergen in the loop
    // below. Code that treats the two alike would break one of these checks.
    EXPECT_EQ(b["byline"], "");
    // The byline still has its old value here, which shows that the object for b.jpg did not spill
    // over to the file after it.
    EXPECT_EQ(c["byline"], "Kari Nordmann");
    for (const auto* o : {&a, &b, &c}) {
        EXPECT_EQ((*o)["headline"], "for all");
        EXPECT_EQ((*o)["city"], "Bergen");
    }
    // A key that is absent leaves its field alone. The three keywords of the fixture are still
    // there, so k1 and k2 reached a.jpg only.
    EXPECT_EQ(c["keywords"], nlohmann::json::array({"harbour", "boats", "winter"}));
}

TEST(SetFromCsv, AnEditedCsvOfShowIsApplied)
{
    TempDir dir;
    for (const char* f : {"a.jpg", "b.jpg"})
        WriteFile(dir.File(f), ReadFile(NORVANE_FIXTURES "/exif_iptc.jpg"));
    // The caption of a.jpg holds a comma, doubled quotes and a line break inside one quoted cell,
    // so the reader can split neither at every comma nor at every newline. The keywords cell "one;
    // two" becomes two items without the space. The row of b.jpg has two empty cells.
    const std::string csv = "file,caption,keywords\r\n"
                            "a.jpg,\"New, \"\"quoted\"\"\ncaption\",one; two\r\n"
                            "b.jpg,,\r\n";
    const ToolRun r = RunTool(dir.Path(), "set --csv=- a.jpg b.jpg", csv);
    EXPECT_EQ(r.status, 0) << r.err;
    const auto a = Fields(dir.Path(), "a.jpg"), b = Fields(dir.Path(), "b.jpg");
    EXPECT_EQ(a["caption"], "New, \"quoted\"\ncaption");
    EXPECT_EQ(a["keywords"], nlohmann::json::array({"one", "two"}));
    // The CSV has no city column, so the field keeps its value. Leaving a field alone in CSV means
    // leaving out its column.
    EXPECT_EQ(a["city"], "Bergen");
    // An empty cell clears the field, as an empty string does in JSON. For a list field the result
    // is an empty array.
    EXPECT_EQ(b["caption"], "");
    EXPECT_EQ(b["keywords"], nlohmann::json::array());

    // show --csv, then set --csv of it, changes nothing.
    const Bytes aBefore = ReadFile(dir.File("a.jpg"));
    // The bytes to compare with were taken after the first edit, so a.jpg now holds the caption
    // with comma, quotes and line break. show has to quote all of these in such a way that set
    // reads the same text back.
    const ToolRun shown = RunTool(dir.Path(), "show --csv a.jpg b.jpg");
    const ToolRun again = RunTool(dir.Path(), "set --csv=- a.jpg b.jpg", shown.out);
    EXPECT_EQ(again.status, 0) << again.err;
    EXPECT_EQ(ReadFile(dir.File("a.jpg")), aBefore);
}

// Several inputs have a good part before the bad one, such as a valid caption in object 1 and an
// unknown key in object 2. The whole input therefore has to be checked before the first photo is
// written; applying objects as they are read would change a file and fail here.
TEST(SetUsage, InputThatIsNoEditIsAUsageErrorBeforeAnythingIsWritten)
{
    const struct {
        // The text after the program name, read by a shell: in '1 May 2024' the quotes keep the
        // date one argument and do not show up in the message.
        const char* args;
        // What the program gets on standard input. It is a std::string because one case holds a
        // NUL byte, where a C string would end; that case is built with an explicit length for the
        // same reason. The captions of 65536 bytes are one byte over the limit of 65535. /dev/zero
        // has no end, so those cases finish only if reading stops at the limit.
        std::string input;
        // The message without the program name in front and the --help hint behind, which the loop
        // adds. Objects and rows are counted from 1, and the CSV header is row 1, so the first
        // photo's row is row 2. nullptr means that only the start of the message is checked.
        const char* err;
    } cases[] = {
        {"set --json=- b.jpg", R"({"file":"a.jpg","caption":"x"})",
         "set: --json: object 1 is for a.jpg, which is none of the files given; to give its fields to them, "
         "use --copy-from=a.jpg (or --all)"},
        {"set --all --json=- a.jpg", R"({"caption":"x"} {"caption":"y"})",
         "set: --all takes an input of one object; this one has 2"},
        {"set --all --caption=x a.jpg", "", "set: --all goes with --json or --csv"},
        {"set --json=- a.jpg b.jpg", R"([{"caption":"x"},{"creditt":"y"}])",
         "set: --json: object 2: \"creditt\" is no field"},
        {"set --json=- a.jpg", "[]", "set: --json: the input gives no field to set"},
        {"set --json=- a.jpg", "{}", "set: --json: the input gives no field to set"},
        {"set --json=- a.jpg", R"({"file":"a.jpg","ok":false,"error":"gone"})",
         "set: --json: the input gives no field to set"},
        {"set --csv=- a.jpg", "file,caption,keywords\r\n", "set: --csv: the input gives no field to set"},
        {"set --json=- a.jpg", "{\"caption\":\"ok\",\"city\":\"Malm\xF6\"}",
         "set: --json: object 1: \"city\" is not UTF-8 text"},
        {"set --csv=- a.jpg", "file,keywords\na.jpg,fjord; Malm\xF6\n",
         "set: --csv: row 2: \"keywords\" is not UTF-8 text"},
        {"set --json=- a.jpg", R"({"caption":"x")", nullptr},
        {"set --csv=- a.jpg", "file,Caption\n", "set: --csv: line 1: \"Caption\" is no field"},
        {"set --json=missing.json a.jpg", "",
         "set: --json: cannot open missing.json: No such file or directory"},
        {"set --copy-from=missing.jpg a.jpg", "",
         "set: --copy-from: missing.jpg: cannot open the file: No such file or directory"},
        {"set --json=- --csv=x.csv a.jpg", "", "set: --json, --csv and --copy-from exclude each other"},
        {"set --json=- -@ - a.jpg", "", "set: --json and -@ cannot both read standard input"},
        {"set a.jpg b.jpg", "", "set: nothing to set: give a field option, --json, --csv or --copy-from"},
        {"set --create a.jpg", "", "set: nothing to set: give a field option, --json, --csv or --copy-from"},
        {"set --date-created=garbage a.jpg", "",
         "set: --date-created: garbage is no date (CCYYMMDD, CCYY-MM-DD or CCYY:MM:DD)"},
        {"set --date-created='1 May 2024' a.jpg", "",
         "set: --date-created: 1 May 2024 is no date (CCYYMMDD, CCYY-MM-DD or CCYY:MM:DD)"},
        {"set --DateCreated=2024-02-30 a.jpg", "",
         "set: --date-created: 2024-02-30 is no date (CCYYMMDD, CCYY-MM-DD or CCYY:MM:DD)"},
        {"set --json=- a.jpg", R"({"file":"a.jpg","caption":"a","caption":"b"})",
         "set: --json: object 1: the key \"caption\" is there twice"},
        {"set --json=- a.jpg", R"([{"caption":"x"},{"city":"y","sources":{"n":1,"n":2}}])",
         "set: --json: object 2: the key \"n\" is there twice"},
        {"set --json=- a.jpg", R"({"file":"a.jpg","SourceFile":"a.jpg","caption":"x"})",
         "set: --json: object 1: \"SourceFile\" names a second file beside \"file\""},
        {"set --json=- a.jpg", R"({"file":"a.jpg\u0000b.jpg","caption":"x"})",
         "set: --json: object 1: \"file\" holds a NUL byte, which no path holds"},
        {"set --csv=- a.jpg", "file,SourceFile,caption\na.jpg,a.jpg,x\n",
         "set: --csv: line 1: \"SourceFile\" names a second file beside \"file\""},
        {"set --csv=- a.jpg", std::string("file,caption\na.jpg\0b.jpg,x\n", 25),
         "set: --csv: row 2: \"file\" holds a NUL byte, which no path holds"},
        {"set --csv=- a.jpg", "caption\n" + std::string(65536, 'c') + "\n",
         "set: --csv: row 2: \"caption\" is longer than 65535 bytes, more than any field holds"},
        {"set --json=- a.jpg", "{\"caption\":\"" + std::string(65536, 'c') + "\"}",
         "set: --json: object 1: \"caption\" is longer than 65535 bytes, more than any field holds"},
        {"set --json=/dev/zero a.jpg", "",
         "set: --json: the input is longer than 256 MiB, the most an input may be"},
        {"set --csv=/dev/zero a.jpg", "",
         "set: --csv: the input is longer than 256 MiB, the most an input may be"},
        {"set --creditt=x a.jpg", "", "set: unknown option --creditt; did you mean --credit or --credits?"},
        {"set --Captoin-Abstract=x a.jpg", "",
         "set: unknown option --Captoin-Abstract; did you mean --Caption-Abstract?"},
        // After a flag as anywhere else: a flag takes no value to skip.
        {"set -n --creditt=x a.jpg", "",
         "set: unknown option --creditt; did you mean --credit or --credits?"},
        {"set --dry-run --CAPTION=x a.jpg", "",
         "set: unknown option --CAPTION; did you mean --Caption-Abstract or --caption-writer?"},
        {"-V", "", "unknown option -V"},
        {"--frobnicate show a.jpg", "", "unknown option --frobnicate"},
    };
    for (const auto& c : cases) {
        // A new directory for each case, so that a file left behind by one command cannot show up
        // in the listing of the next.
        TempDir dir;
        const Bytes before = ReadFile(NORVANE_FIXTURES "/exif_iptc.jpg");
        WriteFile(dir.File("a.jpg"), before);
        WriteFile(dir.File("b.jpg"), before);
        // A CSV that could be applied, so the case that gives it together with --json=- fails
        // because the two options exclude each other and not because the file is missing.
        WriteFile(dir.File("x.csv"), "caption\nx\n");
        const ToolRun r = RunTool(dir.Path(), c.args, c.input);
        // Status 2 stands for a usage error. A photo that fails while others can go on gives 1
        // instead, as the end of SetRoundTrip shows.
        EXPECT_EQ(r.status, 2) << c.args;
        // Where a text is given, stderr must match it whole, so a second message or a missing hint
        // fails as well. For nullptr, rfind with position 0 can match only at the very start,
        // which makes the else branch a prefix test.
        if (c.err)
            EXPECT_EQ(r.err, "norvane-iptc: " + std::string(c.err) +
                                 "\nTry 'norvane-iptc --help' for more information.\n")
                << c.args;
        else
            EXPECT_EQ(r.err.rfind("norvane-iptc: set: --json: not valid JSON", 0), 0u) << r.err;
        EXPECT_EQ(ReadFile(dir.File("a.jpg")), before) << c.args;
        EXPECT_EQ(ReadFile(dir.File("b.jpg")), before) << c.args;
        // The listing must be exactly the three files put there. This catches a temporary or
        // backup file left behind, which comparing the two photos would miss.
        EXPECT_EQ(ListDir(dir.Path()), (std::vector<std::string>{"a.jpg", "b.jpg", "x.csv"})) << c.args;
    }
}

// Whatever show prints, and exiftool's export of it, set takes back, and
// an unchanged photo is not written: partial dates as IIM allows them, an
// XMP date with its time. A value that cannot be written fails its own
// photo, named, and the others are applied.
TEST(SetRoundTrip, WhatShowPrintsIsTakenBackAndWritesNothing)
{
    // exiftool makes the photos of the table below, so without it the whole test is left, not just
    // a part of it.
    if (!NeedTool("exiftool", "it makes the photos and their exports"))
        return;
    const struct {
        const char* name;
        // These go into the shell command as they stand. The XMP date has a space in it and so
        // brings its own quotes.
        const char* tags;
        // A part of the date that is not known is stored as zeros: 2004:05:00 is shown as
        // 20040500. Of XMP's 2005:09:29 16:51:00+02:00 only the day is shown, 20050929.
        const char* shown; // show's dateCreated
    } cases[] = {
        {"a year alone", "-IPTC:DateCreated=20040000", "20040000"},
        {"a month alone", "-IPTC:DateCreated=2004:05:00", "20040500"},
        {"XMP's date with its time", "'-XMP-photoshop:DateCreated=2005:09:29 16:51:00+02:00'", "20050929"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const std::string path = dir.File("a.jpg");
        WriteFile(path, ReadFile(NORVANE_FIXTURES "/plain_jfif.jpg"));
        fixture::Run("exiftool -q -overwrite_original " + std::string(c.tags) + " " + Quoted(path));
        // Read after exiftool has added the date, since this is the state that each set below must
        // leave untouched.
        const Bytes before = ReadFile(path);
        EXPECT_EQ(RunTool(dir.Path(), "show --field=dateCreated a.jpg").out,
                  std::string("a.jpg\t") + c.shown + "\n");
        // All four exports are made before the first set runs, so they describe the same photo.
        // The exiftool commands change into the directory first, so that the path they print is
        // a.jpg, the name that set is given. With the full path the two would not match.
        const std::pair<const char*, std::string> exports[] = {
            {"--json", RunTool(dir.Path(), "show --json a.jpg").out},
            {"--csv", RunTool(dir.Path(), "show --csv a.jpg").out},
            {"--json", fixture::Run("cd " + Quoted(dir.Path()) + " && exiftool -j -IPTC:all -XMP:all a.jpg")},
            {"--csv",
             fixture::Run("cd " + Quoted(dir.Path()) + " && exiftool -csv -IPTC:all -XMP:all a.jpg")},
        };
        for (const auto& [option, text] : exports) {
            const ToolRun r = RunTool(dir.Path(), std::string("set -q ") + option + "=- a.jpg", text);
            EXPECT_EQ(r.status, 0) << option << ": " << r.err << "\n" << text;
            // For the XMP case the input from show holds just 20050929. It has to count as equal
            // to the stored date, or writing it back would lose the time. Since nothing is
            // written, each export also starts from the same bytes as the one before.
            EXPECT_EQ(ReadFile(path), before) << option << "\n" << text;
        }
    }

    TempDir dir;
    for (const char* f : {"a.jpg", "b.jpg"})
        WriteFile(dir.File(f), ReadFile(NORVANE_FIXTURES "/exif_iptc.jpg"));
    const Bytes before = ReadFile(dir.File("a.jpg"));
    // The first object holds a date that cannot be read and the second is good. Both are well
    // formed, so the bad value concerns a.jpg alone and must not keep b.jpg from being saved.
    const ToolRun r =
        RunTool(dir.Path(), "set --json=- a.jpg b.jpg",
                R"([{"file":"a.jpg","dateCreated":"May 2024"},{"file":"b.jpg","caption":"new"}])");
    // The same kind of bad date given with --date-created is a usage error with status 2, because
    // there it would apply to every file. Here it belongs to one object, and the run ends with 1.
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "norvane-iptc: a.jpg: --json: object 1: \"dateCreated\": May 2024 is no date (CCYYMMDD, "
                     "CCYY-MM-DD or CCYY:MM:DD)\n1 image files updated, 1 failed\n");
    EXPECT_EQ(ReadFile(dir.File("a.jpg")), before);
    EXPECT_EQ(RunTool(dir.Path(), "show --field=caption b.jpg").out, "b.jpg\tnew\n");
}

// An option given an empty value keeps it, whatever stands next on the line:
// neither FILE is ever taken for the value, and both are edited.
TEST(SetArguments, AnEmptyValueIsNeverTheNextArgument)
{
    const struct {
        // The empty value comes in two forms, "--keyword=" and "--keyword ''", where the shell
        // turns the quotes into an empty argument. Flags stand before and after it, since the
        // argument right behind an empty value is the one most easily mistaken for it.
        const char* options;
        // The key that show uses, which can differ from the option: --keyword fills keywords and
        // --alt-text fills altText.
        const char* field;
        bool dryRun;
    } cases[] = {
        {"--keyword=", "keywords", false},          {"--keyword ''", "keywords", false},
        {"-P --keyword=", "keywords", false},       {"--keyword= -P", "keywords", false},
        {"--create --keyword=", "keywords", false}, {"--keyword= --create", "keywords", false},
        {"-q --caption=", "caption", false},        {"--caption= -q", "caption", false},
        {"--caption= -Pq", "caption", false},       {"--byline= --preserve-time", "byline", false},
        {"--By-line= -q", "byline", false},         {"--alt-text=", "altText", false},
        {"--alt-text= -P", "altText", false},       {"-n --keyword=", "keywords", true},
        {"--keyword= -n", "keywords", true},        {"--caption= --dry-run", "caption", true},
    };
    for (const auto& c : cases) {
        TempDir dir;
        const Bytes before = ReadFile(NORVANE_FIXTURES "/exif_iptc.jpg");
        WriteFile(dir.File("a.jpg"), before);
        WriteFile(dir.File("b.jpg"), before);
        const ToolRun r = RunTool(dir.Path(), std::string("set ") + c.options + " a.jpg b.jpg");
        EXPECT_EQ(r.status, 0) << c.options << ": " << r.err;
        if (c.dryRun) {
            // Both names must be in the output. Had a.jpg been taken as the value, only b.jpg
            // would be reported.
            EXPECT_EQ(r.out, "a.jpg: would be saved\nb.jpg: would be saved\n") << c.options;
            EXPECT_EQ(ReadFile(dir.File("a.jpg")), before) << c.options;
            EXPECT_EQ(ReadFile(dir.File("b.jpg")), before) << c.options;
            // After a dry run the photos still hold their old values, so the check for an empty
            // field below does not apply.
            continue;
        }
        const std::string field = std::string(" --field=") + c.field;
        // show prints the path, a tab and the value, so a cleared field leaves nothing after the
        // tab. If a.jpg had been swallowed, its line would still show the fixture's old value.
        EXPECT_EQ(RunTool(dir.Path(), "show" + field + " a.jpg b.jpg").out, "a.jpg\t\nb.jpg\t\n")
            << c.options;
    }
    // With one FILE the same line is an edit, not a line without a FILE.
    TempDir dir;
    WriteFile(dir.File("a.jpg"), ReadFile(NORVANE_FIXTURES "/exif_iptc.jpg"));
    const ToolRun one = RunTool(dir.Path(), "set --keyword= a.jpg");
    EXPECT_EQ(one.status, 0) << one.err;
    EXPECT_EQ(RunTool(dir.Path(), "show --field=keywords a.jpg").out, "a.jpg\t\n");
}

TEST(SetNames, EachIimNameIsTheFieldsOption)
{
    const struct {
        const char* iim;
        const char* option;
    } cases[] = {
        {"--By-line", "--byline"},
        {"--by-linetitle", "--byline-title"},
        {"--CREDIT", "--credits"},
        {"--Source", "--source"},
        {"--Writer-Editor", "--caption-writer"},
        {"--Caption-Abstract", "--caption"},
        {"--Headline", "--headline"},
        {"--SpecialInstructions", "--special-instructions"},
        {"--ObjectName", "--object-name"},
        {"--DateCreated", "--date-created"},
        {"--City", "--city"},
        {"--Province-State", "--state"},
        {"--Country-PrimaryLocationName", "--country"},
        {"--OriginalTransmissionReference", "--orig-tr"},
        {"--Category", "--category"},
        {"--CopyrightNotice", "--copyright"},
        {"--Keywords", "--keyword"},
        {"--supplementalcategories", "--supplemental-category"},
    };
    for (const auto& c : cases) {
        TempDir dir;
        for (const char* f : {"iim.jpg", "ours.jpg"})
            WriteFile(dir.File(f), ReadFile(NORVANE_FIXTURES "/exif_iptc.jpg"));
        // The date option refuses anything that is no date, so "v" would end in a usage error
        // there. The other options take it as plain text.
        const std::string value = std::string(c.option) == "--date-created" ? "20240501" : "v";
        // Each name is given twice in one command, for example "--City=v --City v iim.jpg", which
        // covers both the joined and the separate form of the value. If the second form took no
        // value, "v" would be left over as a file name.
        const ToolRun iim = RunTool(dir.Path(), std::string("set ") + c.iim + "=" + value + " " + c.iim +
                                                    " " + value + " iim.jpg");
        const ToolRun ours = RunTool(dir.Path(), std::string("set ") + c.option + "=" + value + " " +
                                                     c.option + " " + value + " ours.jpg");
        EXPECT_EQ(iim.status, 0) << c.iim << ": " << iim.err;
        EXPECT_EQ(ours.status, 0) << c.option << ": " << ours.err;
        EXPECT_EQ(ReadFile(dir.File("iim.jpg")), ReadFile(dir.File("ours.jpg"))) << c.iim;
        // Two commands that both did nothing would leave equal files and pass the check above.
        // This one makes sure that the option really changed the photo.
        EXPECT_NE(ReadFile(dir.File("iim.jpg")), ReadFile(NORVANE_FIXTURES "/exif_iptc.jpg")) << c.iim;
    }
}

TEST(SetNames, TheOtherNamesAreTakenInAnyCaseWhereverTheyStand)
{
    const struct {
        // The names differ in case from their usual spelling and follow single flags, bundled
        // flags such as -qP, and long flags. Only these other names are free in case: the
        // program's own are not, and --CAPTION is refused in SetUsage.
        const char* args;
        const char* key;
    } cases[] = {
        {"--CREDIT=v", "credits"},         {"-q --caption-abstract v", "caption"},
        {"--quiet --By-Line=v", "byline"}, {"-P --alttextaccessibility=v", "altText"},
        {"-qP --EVENT v", "event"},        {"--create --PERSONINIMAGE=v", "personsShown"},
    };
    for (const auto& c : cases) {
        TempDir dir;
        WriteFile(dir.File("a.jpg"), ReadFile(NORVANE_FIXTURES "/exif_iptc.jpg"));
        const ToolRun r = RunTool(dir.Path(), std::string("set ") + c.args + " a.jpg");
        EXPECT_EQ(r.status, 0) << c.args << ": " << r.err;
        EXPECT_EQ(RunTool(dir.Path(), std::string("show --field=") + c.key + " a.jpg").out, "a.jpg\tv\n")
            << c.args;
    }
}

TEST(SetValues, DatesAreStoredAsIimWritesThem)
{
    // Three spellings come down to the same eight digits, so 2024-05-01 is stored as 20240501. 29
    // February is accepted because 2024 is a leap year, while SetUsage has 2024-02-30 refused. The
    // empty value clears the date and is no error.
    const std::pair<const char*, const char*> cases[] = {
        {"20240501", "20240501"}, {"2024-05-01", "20240501"}, {"2024:02:29", "20240229"}, {"", ""}};
    for (const auto& [given, stored] : cases) {
        TempDir dir;
        WriteFile(dir.File("a.jpg"), ReadFile(NORVANE_FIXTURES "/exif_iptc.jpg"));
        const ToolRun r = RunTool(dir.Path(), std::string("set --date-created=") + given + " a.jpg");
        EXPECT_EQ(r.status, 0) << given << ": " << r.err;
        EXPECT_EQ(RunTool(dir.Path(), "show --field=dateCreated a.jpg").out,
                  std::string("a.jpg\t") + stored + "\n");
        // The same spelling now comes in as JSON. The photo already holds the date from the
        // command line, so this run must accept the text and end at the same stored value.
        const ToolRun j =
            RunTool(dir.Path(), "set --json=- a.jpg", std::string(R"({"dateCreated":")") + given + "\"}");
        EXPECT_EQ(j.status, 0) << given << ": " << j.err;
        EXPECT_EQ(RunTool(dir.Path(), "show --field=dateCreated a.jpg").out,
                  std::string("a.jpg\t") + stored + "\n");
    }
}

TEST(SetValues, AValueLongerThanIimAllowsIsWrittenWholeWithAWarning)
{
    TempDir dir;
    WriteFile(dir.File("a.jpg"), ReadFile(NORVANE_FIXTURES "/exif_iptc.jpg"));
    // The city is one byte over its limit of 32 and the keyword one over its limit of 64. The
    // caption has exactly the 2000 bytes that IIM allows, so no warning is expected for it.
    const std::string city(33, 'c'), keyword(65, 'k'), caption(2000, 'x');
    // --add-keyword appends to the list, where --keyword replaces it. The fixture has three
    // keywords, so the new one is the item 4 that the warning names.
    const ToolRun r = RunTool(dir.Path(), "set --city=" + city + " --add-keyword=" + keyword +
                                              " --caption=" + caption + " a.jpg");
    // Too long a value is no failure: the photo is saved and the status stays 0.
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err,
              "norvane-iptc: a.jpg: warning: City (2:90) is 33 bytes long; IIM allows 32\n"
              "norvane-iptc: a.jpg: warning: Keywords item 4 (2:25) is 65 bytes long; IIM allows 64\n");
    const auto f = Fields(dir.Path(), "a.jpg");
    EXPECT_EQ(f["city"], city);
    // The value read back must have all 65 bytes. Cutting it to 64 to suit IIM would fail here.
    EXPECT_EQ(f["keywords"].back(), keyword);
    EXPECT_EQ(f["caption"], caption);
    // The added "d" makes the city 34 bytes long and different from the stored one, so there is
    // something to write and something to warn about. -q silences the warning only; the last check
    // shows that the value was still saved.
    const ToolRun quiet = RunTool(dir.Path(), "set -q --city=" + city + "d a.jpg");
    EXPECT_EQ(quiet.status, 0);
    EXPECT_EQ(quiet.err, "");
    EXPECT_EQ(Fields(dir.Path(), "a.jpg")["city"], city + "d");
}

} // namespace
