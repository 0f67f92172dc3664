// SPDX-License-Identifier: MIT
// norvane-iptc catalogue and search: a catalogue brought up to date with a
// tree that changed, queries over its fields, and refreshes side by side.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "jpeg_builder.h"
#include "run_tool.h"
#include "save_support.h"
#include "temp_dir.h"

using namespace fixture;

namespace {

void Photo(TempDir& dir, const std::string& name, const std::string& setArgs)
{
    WriteFile(dir.File(name), ReadFile(NORVANE_FIXTURES "/plain_jfif.jpg"));
    const ToolRun r = RunTool(dir.Path(), "set --create " + setArgs + " " + Quoted(name));
    ASSERT_EQ(r.status, 0) << r.err;
}

// A small tree: two photos of a fjord, one in Bergen, one elsewhere.
void Tree(TempDir& dir)
{
    ::mkdir(dir.File("t").c_str(), 0755);
    ::mkdir(dir.File("t/sub").c_str(), 0755);
    Photo(dir, "t/bergen.jpg", "--caption 'A fjord at dawn' --city Bergen --keyword boat --keyword Café");
    Photo(dir, "t/sub/oslo.jpg", "--caption 'City fjord' --city Oslo --byline 'Kari Nordmann'");
    Photo(dir, "t/harbour.jpg", "--headline Harbour --city Bergen --alt-text 'Gulls over the quay'");
}

std::string Search(TempDir& dir, const std::string& query)
{
    const ToolRun r = RunTool(dir.Path(), "search db " + Quoted(query));
    EXPECT_EQ(r.status, 0) << query << ": " << r.err;
    return r.out;
}

TEST(Catalogue, RefreshReadsOnlyWhatChangedAndDropsWhatLeft)
{
    TempDir dir;
    Tree(dir);
    ToolRun r = RunTool(dir.Path(), "catalogue db t");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "3 read, 0 unchanged, 0 removed, 0 failed\n");
    EXPECT_EQ(RunTool(dir.Path(), "catalogue db t").out, "0 read, 3 unchanged, 0 removed, 0 failed\n");

    // One photo changed, one added, one removed.
    ASSERT_EQ(RunTool(dir.Path(), "set --city Stavanger t/harbour.jpg").status, 0);
    Photo(dir, "t/sub/new.jpg", "--caption 'Another fjord' --city Bergen");
    ASSERT_EQ(::unlink(dir.File("t/sub/oslo.jpg").c_str()), 0);
    r = RunTool(dir.Path(), "catalogue db t");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "2 read, 1 unchanged, 1 removed, 0 failed\n");

    EXPECT_EQ(Search(dir, "city:Bergen"), "t/bergen.jpg\nt/sub/new.jpg\n");
    EXPECT_EQ(Search(dir, "city:Stavanger"), "t/harbour.jpg\n");
    EXPECT_EQ(Search(dir, "Oslo OR Nordmann"), "");

    // A row holds what show read: the object show --jsonl prints.
    const ToolRun shown = RunTool(dir.Path(), "show --jsonl t/harbour.jpg");
    EXPECT_EQ(RunTool(dir.Path(), "search --json db Stavanger").out,
              "[\n  " + shown.out.substr(0, shown.out.size() - 1) + "\n]\n");
}

TEST(Catalogue, SearchTakesTheIndexsQueries)
{
    TempDir dir;
    Tree(dir);
    ASSERT_EQ(RunTool(dir.Path(), "catalogue db t").status, 0);
    const struct {
        const char* query;
        const char* paths;
    } cases[] = {
        {"fjord AND city:Bergen", "t/bergen.jpg\n"},
        {"fjord", "t/bergen.jpg\nt/sub/oslo.jpg\n"},
        {"FJO*", "t/bergen.jpg\nt/sub/oslo.jpg\n"},
        {"city:Bergen NOT fjord", "t/harbour.jpg\n"},
        {"\"at dawn\"", "t/bergen.jpg\n"},
        {"\"dawn at\"", ""},
        {"keywords:cafe", "t/bergen.jpg\n"},     // without its accent
        {"byline:nordmann", "t/sub/oslo.jpg\n"}, // in any case
        {"altText:gulls", "t/harbour.jpg\n"},    // a field XMP alone holds
        {"file:sub", "t/sub/oslo.jpg\n"},        // the photo's name
        {"caption:Bergen", ""},                  // only in its own column
    };
    for (const auto& c : cases)
        EXPECT_EQ(Search(dir, c.query), c.paths) << c.query;

    for (const char* bad : {"fjord AND", "nosuch:fjord", "(fjord"}) {
        const ToolRun r = RunTool(dir.Path(), std::string("search db ") + Quoted(bad));
        EXPECT_EQ(r.status, 2) << bad;
        EXPECT_NE(r.err.find("search: the query cannot be taken"), std::string::npos) << r.err;
    }
    const ToolRun none = RunTool(dir.Path(), "search missing.db fjord");
    EXPECT_EQ(none.status, 1);
    EXPECT_FALSE(fixture::Run("ls " + Quoted(dir.Path())).find("missing.db") != std::string::npos)
        << "a search makes no database";
}

TEST(Catalogue, NamesInAnyBytesAndFailuresKeepTheirPlace)
{
    TempDir dir;
    ::mkdir(dir.File("t").c_str(), 0755);
    Photo(dir, "t/f\xf8rde.jpg", "--caption fjord");
    WriteFile(dir.File("t/broken.jpg"), std::string("no photo"));
    ToolRun r = RunTool(dir.Path(), "catalogue db t");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "2 read, 0 unchanged, 0 removed, 1 failed\n");
    EXPECT_NE(r.err.find("t/broken.jpg: not a JPEG file"), std::string::npos) << r.err;
    // The name comes back in its own bytes, for -@ to take.
    EXPECT_EQ(Search(dir, "fjord"), "t/f\xf8rde.jpg\n");
    // A photo that fails unchanged is not read again, nor reported again.
    r = RunTool(dir.Path(), "catalogue db t");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "0 read, 2 unchanged, 0 removed, 0 failed\n");
}

TEST(Catalogue, AnUnreadableDirectoryKeepsItsRows)
{
    TempDir dir;
    Tree(dir);
    // As a user the directory's mode refuses (root reads it all the same).
    ASSERT_EQ(RunToolAsUser(dir.Path(), "catalogue db t").status, 0);
    ASSERT_EQ(::chmod(dir.File("t/sub").c_str(), 0), 0);
    const ToolRun r = RunToolAsUser(dir.Path(), "catalogue db t");
    ::chmod(dir.File("t/sub").c_str(), 0755);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "0 read, 2 unchanged, 0 removed, 1 failed\n");
    EXPECT_NE(r.err.find("t/sub: cannot open the directory"), std::string::npos) << r.err;
    EXPECT_EQ(Search(dir, "Oslo"), "t/sub/oslo.jpg\n");
}

TEST(Catalogue, RefreshesSideBySide)
{
    TempDir dir;
    // Two trees of more photos than one transaction takes, catalogued into
    // one database by two processes at once, each tree twice.
    const std::string seed = dir.File("seed.jpg");
    WriteFile(seed, ReadFile(NORVANE_FIXTURES "/plain_jfif.jpg"));
    ASSERT_EQ(RunTool(dir.Path(), "set --create --caption fjord seed.jpg").status, 0);
    fixture::Run(
        "cd " + Quoted(dir.Path()) +
        " && mkdir a b && for i in $(seq 1 700); do cp seed.jpg a/$i.jpg; cp seed.jpg b/$i.jpg; done");
    const std::string tool = Quoted(kTool);
    int status = -1;
    fixture::Run("cd " + Quoted(dir.Path()) + " && (" + tool + " catalogue db a >1.out 2>1.err & " + tool +
                     " catalogue db b a >2.out 2>2.err & " + tool +
                     " catalogue db b >3.out 2>3.err & wait) && " +
                     "cat 1.err 2.err 3.err && ! test -s 1.err -o -s 2.err -o -s 3.err",
                 &status);
    EXPECT_EQ(status, 0) << ReadFile(dir.File("1.err")) << ReadFile(dir.File("2.err"));
    const std::string paths = Search(dir, "fjord");
    EXPECT_EQ(std::count(paths.begin(), paths.end(), '\n'), 1400);
    EXPECT_EQ(RunTool(dir.Path(), "catalogue db a b").out, "0 read, 1400 unchanged, 0 removed, 0 failed\n");
}

} // namespace
