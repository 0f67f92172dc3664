// SPDX-License-Identifier: MIT
// norvane-iptc show, run as a program: which files, the output forms for
// scripts, files without IPTC data, and output that cannot be written.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <sys/stat.h>
#include <unistd.h>

#include "document.h"
#include "jpeg_builder.h"
#include "run_tool.h"
#include "save_support.h"
#include "skips.h"
#include "temp_dir.h"

using namespace fixture;

namespace {

// The values are awkward on purpose: the caption holds a newline, a comma, quotes and a semicolon,
// and the middle keyword holds "; ", the separator that joins list items in CSV. Expected strings
// in several tests spell these values out, so a change here has to be carried into them.
const Bytes kCaptioned = JfifWithIptc({Ds(120, "Two\nlines, \"quoted\"; semi"), Ds(80, "Ann"),
                                       Ds(25, "fjord"), Ds(25, "dusk; late"), Ds(25, "night")});

// Each newline ends a line, so text after the last newline is dropped: "a\nb" gives just "a", and
// empty text gives no lines. Output that lost its final newline therefore shows up as a wrong line
// count.
std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t nl; (nl = text.find('\n', start)) != std::string::npos; start = nl + 1)
        lines.push_back(text.substr(start, nl - start));
    return lines;
}

// Keeps the array's order, so comparing the result checks the order of the files too. Output that
// is no JSON, or an object without a "file" key, throws and fails the test.
std::vector<std::string> FilesOf(const std::string& jsonArray)
{
    std::vector<std::string> files;
    for (const auto& o : nlohmann::json::parse(jsonArray))
        files.push_back(o.at("file"));
    return files;
}

TEST(ShowFiles, DirectoriesArgumentFilesAndStandardInput)
{
    TempDir dir;
    const std::string d = dir.Path();
    ASSERT_EQ(::mkdir(dir.File("tree").c_str(), 0755), 0);
    ASSERT_EQ(::mkdir(dir.File("tree/sub").c_str(), 0755), 0);
    ASSERT_EQ(::mkdir(dir.File("other").c_str(), 0755), 0);
    // The mixed case is part of the check: B.JPG is expected ahead of a.jpeg, as in byte order,
    // where 'B' (0x42) comes before 'a' (0x61). The three extensions under tree must all be picked
    // up by the walk.
    for (const char* f : {"tree/B.JPG", "tree/a.jpeg", "tree/sub/c.jpe", "other/d.jpg"})
        WriteFile(dir.File(f), kCaptioned);
    // No expected list names this file, so a walk that took files of every extension would fail
    // the first case.
    WriteFile(dir.File("tree/notes.txt"), "text");
    // The target is relative to the directory of the link, so it leads from tree to other. A walk
    // that followed it would add tree/link/d.jpg to the first case.
    ASSERT_EQ(::symlink("../other", dir.File("tree/link").c_str()), 0);
    // The names are relative to the directory the tool runs in. The last one shows that a whole
    // line is one name and is not split at spaces.
    WriteFile(dir.File("list.txt"), "tree/a.jpeg\nother/d.jpg\nname with spaces.jpg\n");
    WriteFile(dir.File("name with spaces.jpg"), kCaptioned);

    // The files are compared in order. With -@ - tree/B.JPG the file on the command line comes
    // first, although the list is named before it. A trailing slash, as in tree/, must not give
    // tree//B.JPG. With -r, a directory read from standard input is walked as well. Without -r, a
    // directory still gets its object in the array, but the status is 1.
    const struct {
        std::string args;
        std::string input;
        std::vector<std::string> files;
        int status;
    } cases[] = {
        {"show --json -r tree", "", {"tree/B.JPG", "tree/a.jpeg", "tree/sub/c.jpe"}, 0},
        {"show --json --recursive tree/ other/d.jpg",
         "",
         {"tree/B.JPG", "tree/a.jpeg", "tree/sub/c.jpe", "other/d.jpg"},
         0},
        {"show --json -@ list.txt", "", {"tree/a.jpeg", "other/d.jpg", "name with spaces.jpg"}, 0},
        {"show --json -@ - tree/B.JPG", "other/d.jpg\n", {"tree/B.JPG", "other/d.jpg"}, 0},
        {"show --json -r -@ -", "tree/sub\n", {"tree/sub/c.jpe"}, 0},
        {"show --json tree", "", {"tree"}, 1},
    };
    for (const auto& c : cases) {
        const ToolRun r = RunTool(d, c.args, c.input);
        EXPECT_EQ(r.status, c.status) << c.args << "\n" << r.err;
        EXPECT_EQ(FilesOf(r.out), c.files) << c.args;
    }
    const ToolRun plain = RunTool(d, "show tree");
    EXPECT_EQ(plain.err, "norvane-iptc: tree: not a regular file\n");
    // A list that cannot be opened ends the run with status 2 and prints nothing, unlike a single
    // bad file, which gives status 1 while the others are still shown.
    const ToolRun missing = RunTool(d, "show -@ nolist.txt");
    EXPECT_EQ(missing.status, 2);
    EXPECT_EQ(missing.err,
              "norvane-iptc: nolist.txt: cannot open the argument file: No such file or directory\n"
              "Try 'norvane-iptc --help' for more information.\n");
    EXPECT_EQ(missing.out, "");
}

// The closed directory takes its own place in the output, ahead of open.jpg and z.jpg, and the
// walk goes on after it. Its x.jpg must not appear anywhere, as the tool cannot learn of it.
TEST(ShowFiles, AnUnreadableDirectoryIsOneFailureAndTheRestIsShown)
{
    TempDir dir(SharedTempBase());
    ASSERT_EQ(::mkdir(dir.File("tree").c_str(), 0755), 0);
    ASSERT_EQ(::mkdir(dir.File("tree/closed").c_str(), 0755), 0);
    WriteFile(dir.File("tree/closed/x.jpg"), kCaptioned);
    WriteFile(dir.File("tree/open.jpg"), kCaptioned);
    WriteFile(dir.File("tree/z.jpg"), kCaptioned);
    // This has to come after x.jpg is written, since an ordinary user could no longer create it.
    // Root passes such a mode, so the run below needs an ordinary user to meet the error.
    ASSERT_EQ(::chmod(dir.File("tree/closed").c_str(), 0), 0);
    const ToolRun r = RunToolAsUser(dir.Path(), "show --jsonl -r tree");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "norvane-iptc: tree/closed: cannot open the directory: Permission denied\n");
    const auto lines = Lines(r.out);
    // Stops the test here when the count is off, because the checks below index all three lines.
    ASSERT_EQ(lines.size(), 3u) << r.out;
    EXPECT_EQ(lines[0],
              R"({"file":"tree/closed","ok":false,"error":"cannot open the directory: Permission denied"})");
    EXPECT_EQ(nlohmann::json::parse(lines[1])["file"], "tree/open.jpg");
    EXPECT_EQ(nlohmann::json::parse(lines[2])["file"], "tree/z.jpg");
}

// The JSON array serves as the reference: the other forms are run over the same files and compared
// with it. A change of a value that all forms share is thus caught by the literal strings at the
// end, not by the comparisons.
TEST(ShowOutputForms, JsonLinesCsvAndFieldsSayWhatJsonSays)
{
    if (!NeedTool("python3", "its csv module reads the CSV back"))
        return;
    TempDir dir;
    WriteFile(dir.File("a.jpg"), kCaptioned);
    WriteFile(dir.File("plain.jpg"), ReadFile(NORVANE_FIXTURES "/plain_jfif.jpg"));
    WriteFile(dir.File("text.jpg"), "no JPEG");
    WriteFile(dir.File("utf8.jpg"), ReadFile(NORVANE_FIXTURES "/exiftool_utf8.jpg"));
    // One file for each outcome: a full record, a JPEG without IPTC data, a file that is no JPEG,
    // and a record with UTF-8 text. The third is what makes the status 1.
    const std::string files = "a.jpg plain.jpg text.jpg utf8.jpg";

    const ToolRun json = RunTool(dir.Path(), "show --json " + files);
    EXPECT_EQ(json.status, 1);
    // The ordered type keeps the keys as they were printed. The plain json type sorts them, and
    // the byte comparisons with dump() below would then fail.
    const auto array = nlohmann::ordered_json::parse(json.out);
    ASSERT_EQ(array.size(), 4u);
    // The array as it was printed when it was built whole first.
    EXPECT_EQ(json.out, array.dump(2) + "\n");

    const ToolRun jsonl = RunTool(dir.Path(), "show --jsonl " + files);
    const auto lines = Lines(jsonl.out);
    ASSERT_EQ(lines.size(), 4u);
    // Each line is the compact dump of the array element at the same index, so the two forms agree
    // in key order and escapes as well as in values.
    for (std::size_t i = 0; i < lines.size(); ++i)
        EXPECT_EQ(lines[i], array[i].dump()) << i;
    EXPECT_EQ(jsonl.err, json.err);

    // Python's csv module reads the CSV into the same values; lists are
    // the items joined by "; ".
    const ToolRun csv = RunTool(dir.Path(), "show --csv " + files);
    WriteFile(dir.File("out.csv"), csv.out);
    // The newline='' leaves line ends to the csv module. Without it, Python would translate them
    // first, and a line break inside a quoted cell could change.
    const std::string script =
        "import csv, json, sys\n"
        "rows = list(csv.DictReader(open(sys.argv[1], newline='', encoding='utf-8')))\n"
        "print(json.dumps(rows, ensure_ascii=False))\n";
    WriteFile(dir.File("read.py"), script);
    const auto rows = nlohmann::json::parse(
        fixture::Run("python3 " + Quoted(dir.File("read.py")) + " " + Quoted(dir.File("out.csv"))));
    ASSERT_EQ(rows.size(), 4u);
    // Every cell comes back from Python as a string, so booleans are compared with the words
    // "true" and "false", and a missing "error" with an empty cell.
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const auto& o = array[i];
        const auto& row = rows[i];
        EXPECT_EQ(row["file"], o["file"]);
        EXPECT_EQ(row["ok"], o["ok"].get<bool>() ? "true" : "false");
        EXPECT_EQ(row["error"], o.value("error", ""));
        // The object of a file that failed has no field values to compare, and asking it for
        // "iptc" would be wrong.
        if (!o["ok"].get<bool>())
            continue;
        EXPECT_EQ(row["iptc"], o["iptc"].get<bool>() ? "true" : "false");
        for (auto it = o.begin(); it != o.end(); ++it) {
            if (it.value().is_string() && it.key() != "file") {
                EXPECT_EQ(row[it.key()], it.value()) << it.key();
            } else if (it.value().is_array()) {
                // ListOfCell turns the cell back into items, whether it holds them joined or as a
                // JSON array, so one check covers both.
                EXPECT_EQ(norvane::ops::ListOfCell(row[it.key()].get<std::string>()),
                          it.value().get<std::vector<std::string>>())
                    << it.key();
            }
        }
    }
    EXPECT_EQ(rows[0]["caption"], "Two\nlines, \"quoted\"; semi");
    // An item holding the separator: the cell is the list as a JSON array.
    EXPECT_EQ(rows[0]["keywords"], R"(["fjord","dusk; late","night"])");

    // Both spellings, --field=KEY and --field KEY, are mixed here, and the columns must follow the
    // order of the options: keywords, caption, byline.
    const ToolRun fields =
        RunTool(dir.Path(), "show --field=keywords --field caption --field=byline " + files);
    EXPECT_EQ(fields.status, 1);
    // The file that failed has no line at all, while the one without IPTC data keeps its three
    // empty columns. List items are joined by ", " here, and a newline in a value is printed as a
    // backslash and an n, so that each file stays on one line.
    EXPECT_EQ(fields.out, "a.jpg\tfjord, dusk; late, night\tTwo\\nlines, \"quoted\"; semi\tAnn\n"
                          "plain.jpg\t\t\t\n"
                          "utf8.jpg\tfjord, skumring\t" +
                              array[3]["caption"].get<std::string>() + "\t" +
                              array[3]["byline"].get<std::string>() + "\n");
}

TEST(ShowOutputForms, TextNamesTheFileOnEachLineWhenThereAreSeveral)
{
    TempDir dir;
    WriteFile(dir.File("a.jpg"), kCaptioned);
    WriteFile(dir.File("plain.jpg"), ReadFile(NORVANE_FIXTURES "/plain_jfif.jpg"));
    const ToolRun one = RunTool(dir.Path(), "show a.jpg");
    EXPECT_EQ(one.status, 0);
    EXPECT_EQ(Lines(one.out)[0], "File: a.jpg");
    EXPECT_NE(one.out.find("\nCaption: Two\\nlines, \"quoted\"; semi\n"), std::string::npos) << one.out;

    const ToolRun two = RunTool(dir.Path(), "show a.jpg plain.jpg");
    const auto lines = Lines(two.out);
    // That is 18 lines for a.jpg and a single one for plain.jpg.
    EXPECT_EQ(lines.size(), 19u);
    // The call rfind(prefix, 0) == 0 asks whether the line starts with the prefix, as it looks at
    // position 0 alone.
    for (const auto& line : lines)
        EXPECT_TRUE(line.rfind("a.jpg: ", 0) == 0 || line == "plain.jpg: (no IPTC data)") << line;
    EXPECT_NE(two.out.find("\na.jpg: Keywords: fjord; dusk; late; night\n"), std::string::npos);
}

TEST(ShowOutputForms, TheFormsExcludeEachOtherAndKeysAreChecked)
{
    TempDir dir;
    WriteFile(dir.File("a.jpg"), kCaptioned);
    // These are usage errors: status 2, an empty standard output even though a.jpg could be read,
    // and the hint about --help after the message.
    const struct {
        const char* args;
        const char* err;
    } cases[] = {
        {"show --json --csv a.jpg",
         "norvane-iptc: show: --json, --jsonl, --csv and --field exclude each other\n"},
        {"show --jsonl --field=caption a.jpg",
         "norvane-iptc: show: --json, --jsonl, --csv and --field exclude each other\n"},
        {"show --field=captoin a.jpg",
         "norvane-iptc: show: --field: no field is called captoin; did you mean caption?\n"},
    };
    for (const auto& c : cases) {
        const ToolRun r = RunTool(dir.Path(), c.args);
        EXPECT_EQ(r.status, 2) << c.args;
        EXPECT_EQ(r.err, std::string(c.err) + "Try 'norvane-iptc --help' for more information.\n") << c.args;
        EXPECT_EQ(r.out, "") << c.args;
    }
    // A field by its IIM name, in any case.
    const ToolRun r = RunTool(dir.Path(), "show --field=Caption-Abstract --field=by-line a.jpg");
    EXPECT_EQ(r.out, "a.jpg\tTwo\\nlines, \"quoted\"; semi\tAnn\n");
}

TEST(ShowOutputForms, MemoryDoesNotGrowWithTheNumberOfFiles)
{
    if (!NeedTool("/usr/bin/time", "it measures the peak memory"))
        return;
    TempDir dir;
    WriteFile(dir.File("a.jpg"), kCaptioned);
    std::string list;
    // The same small file is listed 5,000 times, so the length of the list is the only thing that
    // differs between the two runs.
    for (int i = 0; i < 5000; ++i)
        list += "a.jpg\n";
    WriteFile(dir.File("many.txt"), list);
    WriteFile(dir.File("one.txt"), "a.jpg\n");
    // Peak resident memory in KiB of show over the list.
    auto peak = [&](const char* form, const char* listFile) {
        // The sanitizers' quarantine would hold on to what is freed.
        return std::stol(fixture::Run("cd " + Quoted(dir.Path()) +
                                      " && ASAN_OPTIONS=\"$ASAN_OPTIONS:quarantine_size_mb=1\" " +
                                      "/usr/bin/time -f %M " + Quoted(kTool) + " show " + form + " -@ " +
                                      listFile + " 2>&1 >/dev/null | tail -n 1"));
    };
    // The empty string stands for the text form. In the command, 2>&1 comes before >/dev/null, so
    // standard error goes into the pipe while the output is thrown away, and tail keeps the figure
    // that time prints last.
    for (const char* form : {"--json", "--jsonl", "--csv", ""}) {
        const long one = peak(form, "one.txt");
        // Taking the difference cancels what the program needs for itself. The limit of 8192 KiB
        // allows about 1.6 KiB for each of the 5,000 files, well under the 6 KiB or so that whole
        // objects took.
        const long many = peak(form, "many.txt");
        // Built whole, 5,000 objects took some 30 MiB; the sanitizers' own
        // bookkeeping grows by a few.
        EXPECT_LT(many - one, 8192) << form << ": " << one << " KiB for one file, " << many
                                    << " KiB for 5,000";
    }
}

TEST(ShowNoIptc, AJpegWithoutAnIptcBlockIsNoFailure)
{
    TempDir dir;
    // The block is missing at three depths: no APP13 segment, an APP13 with another signature, and
    // Photoshop data without the IPTC resource. The length 10 is given because the literal holds a
    // zero byte, where a plain C string would end: 8 letters, the zero and one more byte.
    const struct {
        const char* name;
        Bytes bytes;
    } cases[] = {
        {"no-app13.jpg", Jpeg({Jfif()})},
        {"other-app13.jpg", Jpeg({Jfif(), Segment(0xED, Bytes("Adobe_CM\0\x01", 10))})},
        {"no-0404.jpg", Jpeg({Jfif(), Segment(0xED, Photoshop({Resource(0x03ED, Bytes(16, '\0'))}))})},
    };
    for (const auto& c : cases) {
        WriteFile(dir.File(c.name), c.bytes);
        const ToolRun r = RunTool(dir.Path(), std::string("show --jsonl ") + c.name);
        EXPECT_EQ(r.status, 0) << c.name << ": " << r.err;
        EXPECT_EQ(r.err, "") << c.name;
        const auto o = nlohmann::json::parse(r.out);
        EXPECT_EQ(o["ok"], true) << c.name;
        EXPECT_EQ(o["iptc"], false) << c.name;
        const ToolRun text = RunTool(dir.Path(), std::string("show ") + c.name);
        EXPECT_EQ(text.out, std::string("File: ") + c.name + "\n(no IPTC data)\n");
    }
}

TEST(ShowOutputErrors, OutputThatCannotBeWrittenIsAnError)
{
    TempDir dir;
    WriteFile(dir.File("a.jpg"), kCaptioned);
    // Help and version texts are covered too, since a script must be able to tell that they were
    // cut off.
    for (const char* args : {"show a.jpg", "show --json a.jpg", "show --csv a.jpg", "--help", "show --help",
                             "set --help", "--version"}) {
        int status = 0;
        // The order of the redirections matters: standard error is first sent to where the output
        // is captured, and then standard output alone goes to /dev/full, where each write fails
        // for want of space.
        const std::string err = fixture::Run(
            "cd " + Quoted(dir.Path()) + " && " + Quoted(kTool) + " " + args + " 2>&1 >/dev/full", &status);
        EXPECT_EQ(status, 1) << args;
        EXPECT_EQ(err, "norvane-iptc: cannot write to standard output: No space left on device\n") << args;
    }
}

} // namespace
