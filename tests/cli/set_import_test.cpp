// SPDX-License-Identifier: MIT
// norvane-iptc set fed by catalogues, as an archivist used to exiftool
// feeds it: rows find their photos by the file itself, round trips change
// nothing, exiftool's own CSV and JSON are input, and a run over a tree
// says what it did.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <sys/stat.h>
#include <unistd.h>

#include "jpeg_builder.h"
#include "run_tool.h"
#include "save_support.h"
#include "temp_dir.h"

using namespace fixture;

namespace {

// Feeds set with CSV and JSON, from standard input or a file, and reads the photos back with show
// to see which of them took which values. Where a photo must stay as it was, StatOf compares its
// inode and modification time as well, since a rewrite with equal bytes would otherwise go unseen.
// The two tests that exchange data with exiftool fail where it is not installed, instead of being
// skipped. Where tables of cases edit photos, each case gets a new folder, except in the last
// test, whose cases build on each other.
Bytes Fixture(const std::string& name)
{
    return ReadFile(std::string(NORVANE_FIXTURES "/") + name);
}

const char* const kFixtures[] = {"camera_exif.jpg",   "exif_base.jpg",  "exif_iptc.jpg",
                                 "exiftool_utf8.jpg", "exiv2_iptc.jpg", "plain_jfif.jpg"};

// The line show prints is returned whole: file name as given, tab, caption, newline. Callers
// therefore expect the name in front.
std::string Caption(const std::string& dir, const std::string& file)
{
    return RunTool(dir, "show --field=caption " + Quoted(file)).out;
}

// The file as stat sees it: a photo left alone keeps its inode and times.
struct Stat {
    ino_t ino;
    struct timespec mtime;
    // The inode counts because a save that puts a new file in the old one's place changes it, even
    // where the times were kept.
    bool operator==(const Stat& o) const
    {
        return ino == o.ino && mtime.tv_sec == o.mtime.tv_sec && mtime.tv_nsec == o.mtime.tv_nsec;
    }
};
Stat StatOf(const std::string& path)
{
    struct stat st {};
    EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
    return {st.st_ino, st.st_mtim};
}

// A tree of photos: fg/p1.jpg, fg/p2.jpg and other/p3.jpg, each with the
// caption "old", and link.jpg, a symbolic link to fg/p1.jpg.
void MakeTree(const TempDir& top)
{
    for (const char* d : {"fg", "other"})
        ::mkdir(top.File(d).c_str(), 0755);
    for (const char* f : {"fg/p1.jpg", "fg/p2.jpg", "other/p3.jpg"})
        WriteFile(top.File(f), Fixture("exif_iptc.jpg"));
    // ASSERT_ macros leave the function with a plain return, so this helper has to return void.
    ASSERT_EQ(RunTool(top.Path(), "set -q --caption=old fg/p1.jpg fg/p2.jpg other/p3.jpg").status, 0);
    // A link's target is read from the link's own folder, so this one works from any working
    // directory.
    ASSERT_EQ(::symlink("fg/p1.jpg", top.File("link.jpg").c_str()), 0);
}

TEST(SetImportMatching, RowsFindTheirPhotosByTheFileAndNeverAnother)
{
    // Row numbers in the messages count the header as row 1, so the first row of data is 2 and the
    // second 3. A single row for a photo not given stops the run with status 2 and changes
    // nothing; among several rows it only adds a failure, with status 1, and the others are
    // applied.
    const struct {
        const char* name;
        const char* cwd; // under the tree
        const char* input;
        const char* args;
        int status;
        const char* err; // a part of standard error
        // other/p3.jpg has no column: it must keep "old" in each case.
        const char* p1;  // the captions afterwards
        const char* p2;
    } cases[] = {
        {"one row from another folder is refused, not applied to every photo", "fg",
         "file,caption\nfg/p1.jpg,new\n", "set --csv=- -r .", 2,
         "row 2 is for fg/p1.jpg, which is none of the files given; to give its fields to them, use "
         "--copy-from=fg/p1.jpg (or --all)",
         "old", "old"},
        {"the path of the row and of the walk differ, the file is one", "fg",
         "file,caption\n../fg/p1.jpg,new\n", "set --csv=- -r .", 0, "", "new", "old"},
        {"a link to the photo is the photo", "", "file,caption\nfg/p1.jpg,new\n", "set --csv=- link.jpg", 0,
         "", "new", "old"},
        {"--all gives the one object to every photo", "fg", "file,caption\nfg/p1.jpg,new\n",
         "set --all --csv=- p1.jpg p2.jpg", 0, "2 image files updated", "new", "new"},
        {"a row without a file goes to every photo", "fg", "caption\nnew\n", "set --csv=- p1.jpg p2.jpg", 0,
         "", "new", "new"},
        {"among several rows, one for a photo not given is an error of its own", "",
         "file,caption\nfg/p1.jpg,new\nother/p3.jpg,new\n", "set --csv=- -r fg", 1,
         "norvane-iptc: other/p3.jpg: --csv: row 3 is for this file, which is none of the files given\n"
         "1 image files updated, 1 unchanged, 1 failed\n",
         "new", "old"},
        {"a row for a file that is not there", "", "file,caption\nfg/p1.jpg,new\nfg/gone.jpg,new\n",
         "set --csv=- fg/p1.jpg fg/p2.jpg", 1,
         "norvane-iptc: fg/gone.jpg: --csv: row 3 is for this file, which is none of the files given", "new",
         "old"},
        {"exiftool's SourceFile, and its \"*\" for every photo", "",
         "SourceFile,Caption-Abstract,City\nfg/p1.jpg,new,\n*,,Oslo\n", "set --csv=- fg/p1.jpg fg/p2.jpg", 0,
         "", "new", "old"},
    };
    for (const auto& c : cases) {
        TempDir top;
        MakeTree(top);
        // RunWith keeps its dot files in this folder while set -r . walks it; as hidden files they
        // stay out of the walk.
        const ToolRun r = RunTool(top.File(c.cwd), c.args, c.input);
        EXPECT_EQ(r.status, c.status) << c.name << ": " << r.err;
        EXPECT_NE(r.err.find(c.err), std::string::npos) << c.name << ": " << r.err;
        EXPECT_EQ(Caption(top.Path(), "fg/p1.jpg"), std::string("fg/p1.jpg\t") + c.p1 + "\n") << c.name;
        EXPECT_EQ(Caption(top.Path(), "fg/p2.jpg"), std::string("fg/p2.jpg\t") + c.p2 + "\n") << c.name;
        EXPECT_EQ(Caption(top.Path(), "other/p3.jpg"), "other/p3.jpg\told\n") << c.name;
    }
    // exiftool's "*" row gave every photo its city, the one row its caption.
    TempDir top;
    // The loop above reads only captions, so the city given by "*" needs a run of its own.
    MakeTree(top);
    RunTool(top.Path(), "set --csv=- fg/p1.jpg fg/p2.jpg", "SourceFile,City\n*,Oslo\n");
    EXPECT_EQ(RunTool(top.Path(), "show --field=city fg/p1.jpg fg/p2.jpg").out,
              "fg/p1.jpg\tOslo\nfg/p2.jpg\tOslo\n");
}

TEST(SetImportRoundTrip, ShowCsvThenSetCsvChangesNoByte)
{
    // Beside plain lists, these hold what a CSV cell could lose: the separators "; " and ", "
    // inside a keyword, text that looks like a JSON array, outer spaces and letters beyond ASCII.
    const std::vector<std::vector<std::string>> keywordSets = {
        {},
        {"fjord", "dusk"},
        {"Smith; John", "Bergen"},
        {"Smith, John"},
        {"a;b", "c,d", "e; f, g"},
        {"", "after an empty one"},
        {"[draft]"},
        {"[\"x\"]"},
        {" spaced ", "Kålltorp"},
    };
    for (const char* name : kFixtures) {
        for (const auto& keywords : keywordSets) {
            TempDir dir;
            WriteFile(dir.File("a.jpg"), Fixture(name));
            {
                // A list of pairs that begin with a string becomes a JSON object; dump() then
                // escapes quotes inside the keywords.
                const std::string object =
                    nlohmann::json({{"keywords", keywords}, {"supplementalCategories", keywords}}).dump();
                // --create is for plain_jfif.jpg, which has no IPTC block to write into.
                ASSERT_EQ(RunTool(dir.Path(), "set -q --create --json=- a.jpg", object).status, 0) << name;
            }
            // The baseline is the photo after the keywords went in, since that is the state show
            // exports.
            const Bytes before = ReadFile(dir.File("a.jpg"));
            const Stat stat = StatOf(dir.File("a.jpg"));
            const ToolRun shown = RunTool(dir.Path(), "show --csv a.jpg");
            const ToolRun set = RunTool(dir.Path(), "set --csv=- a.jpg", shown.out);
            EXPECT_EQ(set.status, 0) << name << " " << shown.out << set.err;
            EXPECT_EQ(set.err, "") << name;
            EXPECT_EQ(ReadFile(dir.File("a.jpg")), before) << name << " " << shown.out;
            // Equal bytes are not enough: the same inode and modification time show that the photo
            // was not written again.
            EXPECT_TRUE(StatOf(dir.File("a.jpg")) == stat) << name;
            EXPECT_EQ(RunTool(dir.Path(), "show --csv a.jpg").out, shown.out) << name;
            // If the CSV writer and reader shared an error, their round trip would still agree.
            // JSON shows where one keyword ends and the next begins.
            const auto back = nlohmann::json::parse(RunTool(dir.Path(), "show --jsonl a.jpg").out);
            EXPECT_EQ(back["keywords"], nlohmann::json(keywords)) << name << " " << shown.out;
        }
    }
}

TEST(SetImportRoundTrip, TypedListsPartAtSemicolonsAndCommas)
{
    // Cells are raw CSV, quotes included. The separators that part keywords here have a space
    // behind them; fjord;dusk, with none, stays one keyword. A cell that parses as a JSON array is
    // taken as that list: "[""Smith, John""]" unquotes to ["Smith, John"], one keyword. [not,
    // json] does not parse and is split at its comma, which leaves a bracket on each half.
    const struct {
        const char* cell;
        std::vector<std::string> keywords;
    } cases[] = {
        {"fjord; dusk", {"fjord", "dusk"}},
        {"\"fjord, dusk\"", {"fjord", "dusk"}},
        {"\"fjord, dusk; night\"", {"fjord", "dusk", "night"}},
        {"fjord;dusk", {"fjord;dusk"}},
        {"\"[\"\"Smith, John\"\"]\"", {"Smith, John"}},
        {"\"[not, json]\"", {"[not", "json]"}},
    };
    for (const auto& c : cases) {
        TempDir dir;
        WriteFile(dir.File("a.jpg"), Fixture("exif_iptc.jpg"));
        const ToolRun r = RunTool(dir.Path(), "set --csv=- a.jpg", std::string("keywords\n") + c.cell + "\n");
        EXPECT_EQ(r.status, 0) << c.cell << r.err;
        EXPECT_EQ(nlohmann::json::parse(RunTool(dir.Path(), "show --jsonl a.jpg").out)["keywords"],
                  nlohmann::json(c.keywords))
            << c.cell;
    }
}

TEST(SetImportUnchanged, TheSameEditTwiceWritesOnce)
{
    const struct {
        const char* name;
        const char* args;
        const char* input;
    } cases[] = {
        {"a text option", "--caption=again", ""},
        {"a list option", "--keyword=one --keyword=two", ""},
        {"a list change", "--add-keyword=extra", ""}, // the second adds a second one: written again
        {"JSON", "--json=-", R"({"caption":"again","keywords":["k"]})"},
        {"CSV", "--csv=-", "headline,city\nH,Oslo\n"},
        {"a copy", "--copy-from=source.jpg", ""},
    };
    for (const auto& c : cases) {
        TempDir dir;
        for (const char* f : {"a.jpg", "b.jpg"})
            WriteFile(dir.File(f), Fixture("exif_iptc.jpg"));
        // source.jpg is read by --copy-from but not edited, so the summaries count two photos.
        WriteFile(dir.File("source.jpg"), Fixture("exiftool_utf8.jpg"));
        const std::string args = std::string("set ") + c.args + " a.jpg b.jpg";
        const ToolRun first = RunTool(dir.Path(), args, c.input);
        EXPECT_EQ(first.status, 0) << c.name << ": " << first.err;
        EXPECT_EQ(first.err, "2 image files updated\n") << c.name;
        const Bytes once = ReadFile(dir.File("a.jpg"));
        const Stat stat = StatOf(dir.File("a.jpg"));
        const ToolRun second = RunTool(dir.Path(), args, c.input);
        EXPECT_EQ(second.status, 0) << c.name << ": " << second.err;
        // --add-keyword appends on each run, so its second run has to write and change the stat;
        // the other edits must find nothing to do.
        const bool adds = std::string(c.args).find("--add-") != std::string::npos;
        EXPECT_EQ(second.err, adds ? "2 image files updated\n" : "0 image files updated, 2 unchanged\n")
            << c.name;
        EXPECT_EQ(StatOf(dir.File("a.jpg")) == stat, !adds) << c.name;
        if (!adds) {
            EXPECT_EQ(ReadFile(dir.File("a.jpg")), once) << c.name;
        }
        // One photo: no summary; -n says what it would do.
        EXPECT_EQ(RunTool(dir.Path(), std::string("set ") + c.args + " a.jpg", c.input).err, "") << c.name;
        if (!adds) {
            EXPECT_EQ(RunTool(dir.Path(), std::string("set -n ") + c.args + " a.jpg", c.input).out,
                      "a.jpg: unchanged\n")
                << c.name;
        }
    }
}

// exiftool's own output of a photo, applied to the photo after other edits,
// gives back what it read.
TEST(SetImportExiftool, ItsCsvAndJsonAreInput)
{
    if (!HaveTool("exiftool"))
        GTEST_FAIL() << "exiftool is needed (scripts/packages)";
    const struct {
        const char* name;
        const char* exiftool; // the export
        // Only the start of the warning is looked for; the names that follow come from the photo's
        // other tags.
        const char* ignored;  // a part of what set says it read past
    } cases[] = {
        {"-csv of the IPTC tags", "-csv -IPTC:all", ""},
        {"-csv with groups", "-csv -G -IPTC:all", ""},
        {"-j of the IPTC tags", "-j -IPTC:all", ""},
        {"-j with groups, lists as arrays", "-j -G1 -IPTC:all", ""},
        {"-j of every tag", "-j",
         "norvane-iptc: set: --json: warning: read past, as no IPTC caption field: ExifToolVersion, "
         "FileName, "
         "Directory, "},
        {"-csv of every tag", "-csv",
         "norvane-iptc: set: --csv: warning: read past, as no IPTC caption field: "},
    };
    // The loop variable bears the namespace's name. fixture::Run below still finds the namespace,
    // since the lookup of a name before :: passes over variables.
    for (const char* fixture : {"exif_iptc.jpg", "exiftool_utf8.jpg", "exiv2_iptc.jpg"}) {
        for (const auto& c : cases) {
            TempDir dir;
            WriteFile(dir.File("a.jpg"), Fixture(fixture));
            const std::string before = RunTool(dir.Path(), "show --jsonl a.jpg").out;
            // The name serves twice: it is the export's file, and without its first two characters
            // the option, so x.csv is read with --csv=x.csv.
            const std::string ext = std::string(c.exiftool).find("-csv") == 0 ? "x.csv" : "x.json";
            fixture::Run("cd " + Quoted(dir.Path()) + " && exiftool -charset iptc=utf8 " + c.exiftool +
                         " a.jpg > " + ext);
            // The export is taken first; these edits then move the photo away from it, so an
            // import that did nothing cannot pass.
            ASSERT_EQ(RunTool(dir.Path(), "set -q --caption=other --keyword=z --byline= a.jpg").status, 0);
            const ToolRun r = RunTool(dir.Path(), "set --" + ext.substr(2) + "=" + ext + " a.jpg");
            EXPECT_EQ(r.status, 0) << fixture << ", " << c.name << ": " << r.err;
            EXPECT_NE(r.err.find(c.ignored), std::string::npos) << fixture << ", " << c.name << ": " << r.err;
            EXPECT_EQ(RunTool(dir.Path(), "show --jsonl a.jpg").out, before)
                << fixture << ", " << c.name << ":\n"
                << ReadFile(dir.File(ext));
        }
    }
}

// exiftool prints a value that looks like a number as a JSON number: its
// export applied to another photo gives each value its characters back, as
// exiftool's own import and the CSV do.
TEST(SetImportExiftool, ItsNumbersKeepTheirCharacters)
{
    if (!HaveTool("exiftool"))
        GTEST_FAIL() << "exiftool is needed (scripts/packages)";
    // Several values would change if they were read as numbers and printed again: 1.10 would come
    // back as 1.1, 1e5 as 100000, and the 30 digits of City are more than a double can hold.
    const std::vector<std::pair<const char*, const char*>> values = {
        {"Caption-Abstract", "1.10"},
        {"Headline", "1e5"},
        {"City", "123456789012345678901234567890"},
        {"Source", "-0"},
        {"Credit", "-12"},
        {"ObjectName", "2.50E-3"},
        {"Province-State", "0"},
        {"Writer-Editor", "1.5e+10"},
    };
    TempDir dir;
    WriteFile(dir.File("src.jpg"), Fixture("plain_jfif.jpg"));
    std::string args;
    for (const auto& [tag, value] : values)
        args += std::string(" '-IPTC:") + tag + "=" + value + "'";
    fixture::Run("exiftool -q -overwrite_original" + args + " " + Quoted(dir.File("src.jpg")));
    for (const char* format : {"-j", "-csv"}) {
        SCOPED_TRACE(format);
        // Written afresh for each format, so that the second pass cannot succeed on values left by
        // the first.
        WriteFile(dir.File("dst.jpg"), Fixture("plain_jfif.jpg"));
        const bool json = std::string(format) == "-j";
        fixture::Run("cd " + Quoted(dir.Path()) + " && exiftool " + format + " -IPTC:all src.jpg > export");
        if (json) {
            // Makes sure that exiftool wrote a bare number; with quotes around it the rest would
            // prove nothing about numbers.
            ASSERT_NE(ReadFile(dir.File("export")).find("\"Headline\": 1e5"), std::string::npos)
                << ReadFile(dir.File("export"));
        }
        // The export's SourceFile is src.jpg, so --all is needed to give it to dst.jpg, and
        // --create because dst.jpg has no IPTC block yet.
        const ToolRun r = RunTool(dir.Path(), std::string("set -q --all --create ") +
                                                  (json ? "--json" : "--csv") + "=export dst.jpg");
        ASSERT_EQ(r.status, 0) << r.err;
        for (const auto& [tag, value] : values)
            EXPECT_EQ(
                fixture::Run("exiftool -s3 -IPTC:" + std::string(tag) + " " + Quoted(dir.File("dst.jpg"))),
                std::string(value) + "\n")
                << tag;
    }
}

// Objects without a file go to every FILE without a copy for each: 100,000
// of them over 100 photos are applied in the input's order with those for
// one file, the last one winning.
TEST(SetImportMatching, ObjectsForEveryFileAreAppliedInOrder)
{
    TempDir dir;
    std::string lines;
    // The object for b.jpg stands just before row 50000 and the one for a.jpg behind the last row.
    // So a.jpg ends with its own caption, while rows 50000 to 99999 still come after b.jpg's
    // object and leave it at row 99999.
    for (int i = 0; i < 100000; ++i)
        lines += (i == 50000 ? R"({"file":"b.jpg","caption":"for b"})"
                               "\n"
                             : "") +
                 std::string(R"({"caption":"row )") + std::to_string(i) + "\"}\n";
    lines += R"({"file":"a.jpg","caption":"for a"})"
             "\n";
    WriteFile(dir.File("rows.json"), lines);
    std::string files;
    for (int i = 0; i < 100; ++i) {
        const std::string name = i == 0 ? "a.jpg" : i == 1 ? "b.jpg" : "p" + std::to_string(i) + ".jpg";
        WriteFile(dir.File(name), Fixture("exif_iptc.jpg"));
        files += " " + name;
    }
    const ToolRun r = RunTool(dir.Path(), "set -q --json=rows.json" + files);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(RunTool(dir.Path(), "show --field=caption a.jpg b.jpg p2.jpg p99.jpg").out,
              "a.jpg\tfor a\nb.jpg\trow 99999\np2.jpg\trow 99999\np99.jpg\trow 99999\n");
}

TEST(SetImportTree, HiddenFilesAndExtensions)
{
    TempDir top;
    for (const char* d : {"t", "t/.hidden", "t/sub"})
        ::mkdir(top.File(d).c_str(), 0755);
    for (const char* f : {"t/a.JPG", "t/.dot.jpg", "t/.hidden/h.jpg", "t/sub/c.jpeg", "t/sub/d.jpe"})
        WriteFile(top.File(f), Fixture("exif_iptc.jpg"));
    WriteFile(top.File("t/b.gif"), "not a photo");
    // A dot name is skipped only when the walk meets it; named on the command line, t/.hidden and
    // t/.dot.jpg are taken. Extensions compare without regard to case or a leading dot, and --ext
    // also filters files named outright. With '*' the walk tries t/b.gif as well, which then fails
    // as no JPEG.
    const struct {
        const char* args;
        const char* files; // show --field lines' files, in order
        const char* err;
    } cases[] = {
        {"-r t", "t/a.JPG t/sub/c.jpeg t/sub/d.jpe", ""},
        {"-r t/.hidden", "t/.hidden/h.jpg", ""},
        {"-r t/.dot.jpg t", "t/.dot.jpg t/a.JPG t/sub/c.jpeg t/sub/d.jpe", ""},
        {"-r --ext jpg t", "t/a.JPG", ""},
        {"-r --ext .JPEG --ext jpe t", "t/sub/c.jpeg t/sub/d.jpe", ""},
        {"--ext jpeg t/a.JPG t/sub/c.jpeg", "t/sub/c.jpeg", ""},
        {"-r --ext '*' t", "t/a.JPG t/sub/c.jpeg t/sub/d.jpe", "norvane-iptc: t/b.gif: not a JPEG file\n"},
    };
    for (const auto& c : cases) {
        const ToolRun r = RunTool(top.Path(), std::string("show --field=city ") + c.args);
        std::string files;
        // Cuts each line at its first tab, or at its end if it has none: find then gives npos or a
        // tab of a later line, and the smaller position is taken.
        for (std::size_t at = 0; at < r.out.size();) {
            const std::size_t tab = r.out.find('\t', at), nl = r.out.find('\n', at);
            files += (files.empty() ? "" : " ") + r.out.substr(at, std::min(tab, nl) - at);
            at = nl + 1;
        }
        EXPECT_EQ(files, c.files) << c.args;
        EXPECT_EQ(r.err, c.err) << c.args;
    }
    // set walks the same way.
    const ToolRun set = RunTool(top.Path(), "set --city=Oslo -r t");
    EXPECT_EQ(set.status, 0) << set.err;
    EXPECT_EQ(set.err, "3 image files updated\n");
    // The hidden photos still have the fixture's city, so set passed them by.
    EXPECT_EQ(RunTool(top.Path(), "show --field=city t/.dot.jpg t/.hidden/h.jpg").out,
              "t/.dot.jpg\tBergen\nt/.hidden/h.jpg\tBergen\n");
}

TEST(SetImportTree, TheSummaryAndTheProgressLine)
{
    TempDir dir;
    for (const char* f : {"a.jpg", "b.jpg", "c.jpg"})
        WriteFile(dir.File(f), Fixture("exif_iptc.jpg"));
    WriteFile(dir.File("notes.txt"), "text");
    // The cases run in order on the same photos, whose city is Bergen at first. So the first finds
    // nothing to change, the second writes Oslo to three photos, and the dry run at the end leaves
    // Rome in a.jpg and Oslo in the others. A single photo gets no summary, nor does a run with
    // -q.
    const struct {
        const char* args;
        int status;
        const char* err;
    } cases[] = {
        {"set --city=Bergen a.jpg b.jpg", 0, "0 image files updated, 2 unchanged\n"},
        {"set --city=Oslo a.jpg b.jpg c.jpg notes.txt", 1,
         "norvane-iptc: notes.txt: not a JPEG file\n3 image files updated, 1 failed\n"},
        {"set -q --city=Rome a.jpg notes.txt", 1, "norvane-iptc: notes.txt: not a JPEG file\n"},
        {"set --city=Rome a.jpg", 0, ""},
        {"set -n --city=Paris a.jpg b.jpg", 0, "2 image files would be updated\n"},
    };
    for (const auto& c : cases) {
        const ToolRun r = RunTool(dir.Path(), c.args);
        EXPECT_EQ(r.status, c.status) << c.args;
        EXPECT_EQ(r.err, c.err) << c.args;
    }
    // Into a pipe, --progress writes whole lines; the last one is the end.
    const ToolRun progress = RunTool(dir.Path(), "set --progress --city=Lima a.jpg b.jpg c.jpg");
    EXPECT_EQ(progress.status, 0);
    EXPECT_NE(progress.err.find("norvane-iptc: 3/3 photos, "), std::string::npos) << progress.err;
    // rfind starts one byte before the final newline and finds the one that ends the line before.
    // In "x\ny\n" it starts at 2 and finds 1, and the text from 2 on is "y\n". Without an earlier
    // newline npos + 1 is 0, which takes the whole text.
    EXPECT_EQ(progress.err.substr(progress.err.rfind('\n', progress.err.size() - 2) + 1),
              "3 image files updated\n");
}

} // namespace
