// SPDX-License-Identifier: MIT
// norvane-iptc set, run as a program: the options act in the order given,
// and the file it writes is exactly the one the core writes for the same
// edits.
#include <functional>
#include <gtest/gtest.h>

#include "iptc_data.h"
#include "jpeg_builder.h"
#include "save_support.h"
#include "temp_dir.h"

using namespace fixture;

namespace {

// Set changes directory before it starts the tool, so this has to be a path that still resolves
// from inside the temporary directory.
const std::string kTool = NORVANE_BIN "/norvane-iptc";

struct Result {
    int status = 0;
    std::string err;
};

// The arguments go into the shell line unquoted, so a case can use the shell's own quoting and
// substitutions such as $(printf ...). The directory and tool paths stand in single quotes and so
// must not contain one. Running from inside the directory lets cases name files without a path,
// which is also how they appear in the messages.
Result Set(const TempDir& dir, const std::string& args)
{
    Result r;
    const std::string errFile = dir.File("stderr.txt");
    // The redirection belongs to the tool alone, and && keeps the tool from running if the cd
    // fails.
    Run("cd '" + dir.Path() + "' && '" + kTool + "' set " + args + " 2>'" + errFile + "'", &r.status);
    r.err = ReadFile(errFile);
    std::remove(errFile.c_str());
    return r;
}

// args and edit must describe the same change, one as command-line options and one as direct edits
// of a record; the test compares only their results.
struct SetCase {
    const char* name;
    std::string args;
    std::function<void(CIptcData&)> edit;
    friend void PrintTo(const SetCase& c, std::ostream* os) { *os << c.name; }
};

class SetCommand : public ::testing::TestWithParam<SetCase> {};

// Two copies of one photo take the two routes, the core's load, edit and save and the tool's
// command line, and must end up byte for byte equal. The record is loaded before the edit so that
// fields the case doesn't mention keep the photo's values on the core's side too.
TEST_P(SetCommand, WritesWhatTheCoreWritesForTheSameEdits)
{
    TempDir dir;
    const Bytes before = ReadFile(NORVANE_FIXTURES "/exif_iptc.jpg");
    WriteFile(dir.File("cli.jpg"), before);
    WriteFile(dir.File("core.jpg"), before);

    CIptcData record;
    ASSERT_TRUE(record.LoadFromFile(CString(dir.File("core.jpg"))));
    GetParam().edit(record);
    ASSERT_TRUE(record.SaveToFile(CString(dir.File("core.jpg"))));

    const Result r = Set(dir, GetParam().args + " cli.jpg");
    EXPECT_EQ(r.status, 0) << r.err;
    // A run in which each file succeeds prints nothing to stderr, not even the count of updated
    // files.
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(ReadFile(dir.File("cli.jpg")), ReadFile(dir.File("core.jpg")));
}

CStringArray List(std::initializer_list<const char*> items)
{
    CStringArray a;
    for (const char* i : items)
        a.Add(i);
    return a;
}

INSTANTIATE_TEST_SUITE_P(
    Options, SetCommand,
    ::testing::Values(
        SetCase{"TextFields", "--caption='New caption' --byline=Me --date-created=20261224 --orig-tr=T-1",
                [](CIptcData& r) {
                    r.m_strCaption = "New caption";
                    r.m_strByline = "Me";
                    r.m_strDateCreated = "20261224";
                    r.m_strOrigTR = "T-1";
                }},
        SetCase{"EmptyValueAndLastOneWins", "--city= --copyright=a --copyright=b",
                [](CIptcData& r) {
                    // Nothing after the equals sign is a value of its own: it empties the field
                    // and is not a usage error.
                    r.m_strCity = "";
                    r.m_strCopyright = "b";
                }},
        SetCase{"KeywordReplacesTheListInOrder", "--add-keyword=x --keyword=a --keyword=b",
                [](CIptcData& r) {
                    // The first --keyword drops the list built so far, x included, and the second
                    // appends to it, which leaves a, b.
                    r.m_saKeywords = List({"a", "b"});
                }},
        SetCase{"ListOptionsInTheOrderGiven",
                "--add-keyword=a --remove-keyword=boats --add-keyword=a --clear-supplemental-categories "
                "--add-supplemental-category=s --remove-keyword=a --add-keyword=z",
                [](CIptcData& r) {
                    // The photo starts with harbour, boats, winter. Adding a and removing boats
                    // gives harbour, winter, a; after the second add and --remove-keyword=a no a
                    // may be left, however often it was added, and z goes last.
                    r.m_saKeywords = List({"harbour", "winter", "z"});
                    r.m_saSupplementalCategories = List({"s"});
                }},
        SetCase{"ClearThenKeyword", "--clear-keywords --keyword=only --supplemental-category=c1",
                [](CIptcData& r) {
                    r.m_saKeywords = List({"only"});
                    r.m_saSupplementalCategories = List({"c1"});
                }},
        SetCase{"BytesAsGiven", "--caption=\"$(printf 'caf\\351')\" --headline=\"$(printf 'caf\\303\\251')\"",
                [](CIptcData& r) {
                    // printf reads octal: 351 is the byte E9, and 303 251 are C3 A9. The first
                    // value is not valid UTF-8 and the second is, and both must reach the record
                    // unconverted.
                    r.m_strCaption = "caf\xE9";
                    r.m_strHeadline = "caf\xC3\xA9";
                }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SetCommandFiles, ListsKeepTheirOrderInTheFileAcrossSaves)
{
    TempDir dir;
    WriteFile(dir.File("a.jpg"), ReadFile(NORVANE_FIXTURES "/exif_iptc.jpg"));
    // The steps share one file, so each builds on the last: d joins the a, b, c that the step
    // before wrote, while the caption and city steps must leave the list as it is.
    const struct {
        std::string args;
        std::vector<std::string> keywords;
    } steps[] = {
        {"--caption=x", {"harbour", "boats", "winter"}},
        {"--keyword=a --keyword=b --keyword=c", {"a", "b", "c"}},
        {"--add-keyword=d", {"a", "b", "c", "d"}},
        {"--city=Oslo", {"a", "b", "c", "d"}},
    };
    for (const auto& step : steps) {
        const Result r = Set(dir, step.args + " a.jpg");
        ASSERT_EQ(r.status, 0) << r.err;
        CIptcData loaded;
        ASSERT_TRUE(loaded.LoadFromFile(CString(dir.File("a.jpg"))));
        std::vector<std::string> got;
        for (const auto& k : loaded.m_saKeywords)
            got.push_back(k.Str());
        EXPECT_EQ(got, step.keywords) << step.args;
    }
}

// b.jpg stands behind the three failing files, so finding its caption changed shows that the run
// went on. One failure is enough for exit status 1.
TEST(SetCommandFiles, EachFailureIsOneLineAndTheOtherFilesAreStillSaved)
{
    TempDir dir;
    const Bytes withBlock = ReadFile(NORVANE_FIXTURES "/exif_iptc.jpg");
    const Bytes noBlock = ReadFile(NORVANE_FIXTURES "/plain_jfif.jpg");
    WriteFile(dir.File("a.jpg"), withBlock);
    WriteFile(dir.File("plain.jpg"), noBlock);
    WriteFile(dir.File("notes.txt"), "just text");
    WriteFile(dir.File("b.jpg"), withBlock);

    const Result r = Set(dir, "--caption=done a.jpg plain.jpg notes.txt missing.jpg b.jpg");
    EXPECT_EQ(r.status, 1);
    // The whole text is compared, which also fixes the order of the lines to that of the arguments
    // and puts the totals last.
    EXPECT_EQ(r.err, "norvane-iptc: plain.jpg: no IPTC block to replace (--create adds one)\n"
                     "norvane-iptc: notes.txt: not a JPEG file\n"
                     "norvane-iptc: missing.jpg: cannot open the file: No such file or directory\n"
                     "2 image files updated, 3 failed\n");
    EXPECT_EQ(ReadFile(dir.File("plain.jpg")), noBlock);
    EXPECT_EQ(ReadFile(dir.File("notes.txt")), "just text");
    for (const char* name : {"a.jpg", "b.jpg"}) {
        CIptcData r2;
        ASSERT_TRUE(r2.LoadFromFile(CString(dir.File(name))));
        EXPECT_EQ(r2.m_strCaption, "done") << name;
    }
}

TEST(SetCommandFiles, CreateGivesAFileWithoutABlockOne)
{
    TempDir dir;
    WriteFile(dir.File("plain.jpg"), ReadFile(NORVANE_FIXTURES "/plain_jfif.jpg"));
    // This file does have an APP13 segment, but its payload doesn't start with the Photoshop
    // signature. The length 10 is given because the payload contains a zero byte, at which a plain
    // C string would end.
    WriteFile(dir.File("other.jpg"),
              Jpeg({Jfif(), Segment(0xED, Bytes("Adobe_CM\0\x01", 10)), Segment(0xDB, Bytes(65, 'q'))}));
    WriteFile(dir.File("notes.txt"), "just text");
    const Result r = Set(dir, "--create --caption=fresh --keyword=k plain.jpg other.jpg notes.txt");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "norvane-iptc: notes.txt: not a JPEG file\n2 image files updated, 1 failed\n");
    EXPECT_EQ(ReadFile(dir.File("notes.txt")), "just text");
    for (const char* name : {"plain.jpg", "other.jpg"}) {
        CIptcData loaded;
        ASSERT_TRUE(loaded.LoadFromFile(CString(dir.File(name)))) << name;
        EXPECT_EQ(loaded.m_strCaption, "fresh") << name;
        ASSERT_EQ(loaded.m_saKeywords.GetSize(), 1) << name;
    }
}

TEST(SetCommandFiles, AUsageErrorWritesNothingAndPointsToHelp)
{
    TempDir dir;
    const Bytes before = ReadFile(NORVANE_FIXTURES "/exif_iptc.jpg");
    WriteFile(dir.File("a.jpg"), before);
    // An unknown option, an option without its value, and no file to work on. Only the first names
    // a.jpg, so it is the one that shows a bad option stops the run before a file is written.
    for (const char* args : {"--colour=red a.jpg", "--caption", "--caption=x"}) {
        const Result r = Set(dir, args);
        // Status 2 sets a usage error apart from the 1 given when some files fail.
        EXPECT_EQ(r.status, 2) << args;
        EXPECT_NE(r.err.find("--help"), std::string::npos) << args;
        EXPECT_EQ(ReadFile(dir.File("a.jpg")), before) << args;
    }
}

} // namespace
