// SPDX-License-Identifier: MIT
// libnorvane through its public header: reads and writes give what
// norvane-iptc show and set give, failures the command line's statuses and
// words.
#include <algorithm>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "../cli/run_tool.h"
#include "iptc_fields.h"
#include "jpeg_builder.h"
#include "norvane/norvane.h"
#include "temp_dir.h"

namespace {

using fixture::Ds;
using fixture::JfifWithIptc;
using fixture::ReadFile;
using fixture::WriteFile;
using norvane::Edit;
using norvane::Status;

// Exercises the library's public calls on photos written to temporary directories, and in several
// tests runs the command line tool on the same input to compare messages, warnings or whole files.
// Most photos start as these bytes, whose keyword fjord stands twice so that a dropped duplicate
// or a changed order shows. Single reads and writes come back as a result holding either a value
// or an error with status, path and message; batches give one such result per input, at the
// input's index. Tests check ok() before they use a result, since reaching for the side it does
// not hold throws.
const fixture::Bytes kCaptioned = JfifWithIptc(
    {Ds(80, "Ingrid Haugen"), Ds(120, "Fjord at dusk"), Ds(25, "fjord"), Ds(25, "dusk"), Ds(25, "fjord")});

// A failed stat is recorded without ending the test, and the zeroed struct is returned. The word
// struct is needed in the return type because the function stat hides the type of the same name.
struct stat StatOf(const std::string& path)
{
    struct stat st {};
    EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
    return st;
}

TEST(LibraryRead, GivesEveryFieldByItsKeyInShowsOrder)
{
    TempDir dir;
    WriteFile(dir.File("a.jpg"), kCaptioned);
    const auto photo = norvane::Read(dir.File("a.jpg"));
    ASSERT_TRUE(photo.ok()) << photo.error().message;
    EXPECT_TRUE(photo->iptc);
    EXPECT_EQ(photo->Text("byline"), "Ingrid Haugen");
    EXPECT_EQ(photo->Text("caption"), "Fjord at dusk");
    // The list is compared as a vector, so both order and the repeated fjord must survive the
    // read.
    EXPECT_EQ(photo->Items("keywords"), (std::vector<std::string>{"fjord", "dusk", "fjord"}));
    EXPECT_EQ(photo->Find("nothing"), nullptr);
    const auto keys = norvane::FieldKeys();
    // Sizes must match before the loop indexes both lists by i. It also shows that fields the
    // photo lacks are still listed, as it holds only a byline, a caption and keywords.
    ASSERT_EQ(photo->fields.size(), keys.size());
    for (std::size_t i = 0; i < keys.size(); ++i) {
        EXPECT_EQ(photo->fields[i].key, keys[i].first);
        EXPECT_EQ(photo->fields[i].list, keys[i].second);
    }
    EXPECT_FALSE(photo->xmp);
}

TEST(LibraryRead, FailuresCarryTheCommandLinesStatusAndWords)
{
    TempDir dir;
    WriteFile(dir.File("notes.txt"), "not a photo at all, just some text");
    WriteFile(dir.File("plain.jpg"), fixture::Jpeg({fixture::Jfif()}));
    // systemError carries an errno only where the system refused: the missing file gives ENOENT,
    // while the text file and the directory are turned down by the library's own checks and give
    // 0.
    const struct {
        std::string path;
        Status status;
        int systemError;
    } rows[] = {
        {dir.File("notes.txt"), Status::NotJpeg, 0},
        {dir.File("missing.jpg"), Status::CannotOpen, ENOENT},
        {dir.Path(), Status::NotRegularFile, 0},
    };
    std::vector<std::string> paths;
    for (const auto& row : rows) {
        paths.push_back(row.path);
        const auto read = norvane::Read(row.path);
        ASSERT_FALSE(read.ok()) << row.path;
        EXPECT_EQ(read.error().status, row.status) << row.path;
        EXPECT_EQ(read.error().path, row.path);
        EXPECT_EQ(read.error().systemError, row.systemError) << row.path;
        // The words norvane-iptc prints after "norvane-iptc: FILE: ".
        const auto shown = fixture::RunTool(dir.Path(), "show " + fixture::Quoted(row.path));
        // The whole of the tool's error output is compared, so an extra line or a different ending
        // fails as well.
        EXPECT_EQ(shown.err, "norvane-iptc: " + row.path + ": " + read.error().message + "\n");
    }
    // A photo without IPTC data is no failure; in a batch a failure stands
    // in its place.
    paths.push_back(dir.File("plain.jpg"));
    const auto many = norvane::ReadMany(paths);
    ASSERT_EQ(many.size(), paths.size());
    // The failing rows were pushed first, so they hold indexes 0 to 2 and plain.jpg holds index 3,
    // the back.
    for (std::size_t i = 0; i < std::size(rows); ++i)
        EXPECT_EQ(many[i].error().status, rows[i].status);
    ASSERT_TRUE(many.back().ok());
    // The missing block shows in the iptc flag; Text then gives an empty string instead of
    // failing.
    EXPECT_FALSE(many.back()->iptc);
    EXPECT_EQ(many.back()->Text("caption"), "");
}

// The broken keyword declares 3 bytes but brings only the two of "kw", so its third byte would be
// the first one of the next dataset. Its bytes are given with an explicit length of 7 because the
// zero inside would otherwise end the literal.
TEST(LibraryRead, WarnsAsShowWarns)
{
    TempDir dir;
    // A keyword whose length runs over the next dataset: the block is read
    // up to it.
    WriteFile(dir.File("a.jpg"),
              JfifWithIptc({fixture::Cat({Ds(120, "cap"), fixture::Bytes("\x1C\x02\x19\x00\x03kw", 7),
                                          Ds(25, "next"), Ds(120, "more")})}));
    WriteFile(dir.File("b.jpg"), kCaptioned);
    const auto many = norvane::ReadMany({dir.File("a.jpg"), dir.File("b.jpg")});
    // A damaged block is still a successful read; what went wrong is told in warnings, not in an
    // error.
    ASSERT_TRUE(many[0].ok() && many[1].ok());
    // The tool gets the bare name, so its line starts with a.jpg and not with the full path that
    // ReadMany was given.
    const auto shown = fixture::RunTool(dir.Path(), "show a.jpg");
    ASSERT_EQ(many[0]->warnings.size(), 1u);
    EXPECT_EQ(shown.err, "norvane-iptc: a.jpg: warning: " + many[0]->warnings[0] + "\n");
    // The second photo of the batch must not inherit the warnings of the first.
    EXPECT_EQ(many[1]->warnings, std::vector<std::string>());
}

TEST(LibraryStatus, NamesAndSentencesAreTheOutcomes)
{
    EXPECT_STREQ(norvane::StatusName(Status::CannotOpen), "CannotOpen");
    EXPECT_STREQ(norvane::StatusMessage(Status::NoBlockToReplace), "no IPTC block to replace");
    EXPECT_STREQ(norvane::StatusName(Status::InvalidEdit), "InvalidEdit");
    EXPECT_STREQ(norvane::Version(), NORVANE_VERSION);
    // Programs built against the library hold these numbers: they never move.
    const struct {
        // A new status must take a number not yet used; putting one in the middle of the enum
        // without a fixed value would shift those behind it and fail here.
        Status status;
        int number;
        const char* name;
    } pinned[] = {
        {Status::NotRun, 0, "NotRun"},
        {Status::Loaded, 1, "Loaded"},
        {Status::CannotOpen, 3, "CannotOpen"},
        {Status::Saved, 13, "Saved"},
        {Status::WriteFailed, 33, "WriteFailed"},
        {Status::InvalidEdit, 36, "InvalidEdit"},
    };
    for (const auto& p : pinned) {
        EXPECT_EQ(static_cast<int>(p.status), p.number) << p.name;
        EXPECT_STREQ(norvane::StatusName(p.status), p.name);
    }
    // A number with no status gives an empty string, not a null pointer; EXPECT_STREQ tells the
    // two apart.
    EXPECT_STREQ(norvane::StatusName(static_cast<Status>(1000)), "");
}

TEST(LibraryResult, ValueOfAFailureThrowsTheFailure)
{
    const auto read = norvane::Read("/nonexistent/photo.jpg");
    ASSERT_FALSE(read.ok());
    try {
        (void)read.value();
        // Without this line a value() that returned normally would skip the catch block and let
        // the test pass.
        FAIL() << "value() of a failure returned";
    } catch (const norvane::BadResultAccess& e) {
        EXPECT_EQ(e.error().status, Status::CannotOpen);
        // what() puts the path before the message, so a caller that logs only the exception still
        // learns which photo failed.
        EXPECT_EQ(std::string(e.what()), "/nonexistent/photo.jpg: " + read.error().message);
    }
    // Callers that caught what value() threw before it had a name still do.
    EXPECT_THROW((void)*read, std::bad_variant_access);
    // The fixture directory is a string literal from the build, joined to the file name at compile
    // time. The file is only read here, never written.
    const auto photo = norvane::Read(NORVANE_FIXTURES "/plain_jfif.jpg");
    ASSERT_TRUE(photo.ok());
    // The check works both ways: asking a success for its error throws too.
    EXPECT_THROW((void)photo.error(), std::bad_variant_access);
}

// Each edit applied by the library and by norvane-iptc set to a copy of the
// same photo gives the same bytes.
TEST(LibraryWrite, EachEditGivesTheBytesSetGives)
{
    // The two columns must say the same thing, once as Edit values and once as options. Values
    // with spaces are quoted so that each stays one argument.
    const struct {
        const char* name;
        std::vector<Edit> edits;
        const char* setArgs;
    } rows[] = {
        {"text",
         {Edit::Set("caption", "Boats at dawn"), Edit::Set("city", "Bergen")},
         "--caption='Boats at dawn' --city=Bergen"},
        {"list", {Edit::Set("keywords", std::vector<std::string>{"a", "b"})}, "--keyword=a --keyword=b"},
        {"add", {Edit::Add("keywords", "Norway")}, "--add-keyword=Norway"},
        {"remove", {Edit::Remove("keywords", "fjord")}, "--remove-keyword=fjord"},
        {"clear",
         {Edit::Clear("keywords"), Edit::Add("supplementalCategories", "x")},
         "--clear-keywords --add-supplemental-category=x"},
        {"date", {Edit::Set("dateCreated", "2024-05-01")}, "--date-created=2024-05-01"},
        {"more fields",
         {Edit::Set("altText", "A fjord, dawn"), Edit::Add("personsShown", "Kari"),
          Edit::Set("digitalSourceType", "digitalCapture")},
         "--alt-text='A fjord, dawn' --add-person-shown=Kari --digital-source-type=digitalCapture"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // A new directory for each row, so both copies start from the unedited photo and no row
        // sees an earlier row's edit.
        TempDir dir;
        WriteFile(dir.File("lib.jpg"), kCaptioned);
        WriteFile(dir.File("cli.jpg"), kCaptioned);
        const auto written = norvane::Write(dir.File("lib.jpg"), row.edits);
        ASSERT_TRUE(written.ok()) << written.error().message;
        EXPECT_TRUE(written->saved);
        const auto set = fixture::RunTool(dir.Path(), std::string("set ") + row.setArgs + " cli.jpg");
        // The tool must have succeeded before the files are compared, or a mismatch would say
        // nothing about the edit itself.
        ASSERT_EQ(set.status, 0) << set.err;
        // Whole files are compared, so the two must agree on everything around the edited values
        // too, not just on the values a read would show.
        EXPECT_EQ(ReadFile(dir.File("lib.jpg")), ReadFile(dir.File("cli.jpg")));
    }
}

TEST(LibraryWrite, OptionsAreSetsOptions)
{
    TempDir dir;
    const std::string path = dir.File("a.jpg");
    const std::string bare = dir.File("bare.jpg");
    WriteFile(path, kCaptioned);
    WriteFile(bare, fixture::Jpeg({fixture::Jfif()}));

    // A dry run writes nothing and says what it would do.
    auto r = norvane::Write(path, {Edit::Set("caption", "new")}, {.dryRun = true});
    ASSERT_TRUE(r.ok());
    // changed tells whether the edits alter the photo and saved whether the file was written. A
    // dry run is where they differ: true and false.
    EXPECT_TRUE(r->changed);
    EXPECT_FALSE(r->saved);
    EXPECT_EQ(ReadFile(path), kCaptioned);

    // Set as --json: a value the photo has already leaves the file alone.
    const auto before = StatOf(path);
    r = norvane::Write(path, {Edit::Set("caption", "Fjord at dusk")});
    ASSERT_TRUE(r.ok());
    EXPECT_FALSE(r->changed);
    EXPECT_FALSE(r->saved);
    // Equal bytes would not prove that nothing was written, as the value is the same. The inode
    // number shows whether another file was put under the name.
    EXPECT_EQ(StatOf(path).st_ino, before.st_ino);

    // The modification time kept.
    const struct timespec old[2] = {{1000000000, 0}, {1000000000, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), old, 0), 0);
    // The caption differs from the one in the file, so this write really saves; an unchanged value
    // would keep the time without testing the option.
    r = norvane::Write(path, {Edit::Set("caption", "kept")}, {.keepTimes = true});
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(StatOf(path).st_mtim.tv_sec, 1000000000);

    // A photo without a block is given one only when asked.
    r = norvane::Write(bare, {Edit::Set("caption", "first")});
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error().status, Status::NoBlockToReplace);
    EXPECT_EQ(r.error().message, "no IPTC block to replace");
    r = norvane::Write(bare, {Edit::Set("caption", "first")}, {.create = true});
    ASSERT_TRUE(r.ok()) << r.error().message;
    EXPECT_EQ(norvane::Read(bare)->Text("caption"), "first");

    // An overlong value is written whole, with set's warning.
    r = norvane::Write(path, {Edit::Set("city", std::string(33, 'x'))});
    // 33 bytes is one over the 32 allowed, the smallest length that can draw the warning. The
    // write still succeeds.
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(r->warnings, std::vector<std::string>{"City (2:90) is 33 bytes long; IIM allows 32"});
}

TEST(LibraryWrite, AnEditNoFieldTakesIsRefusedBeforeTheFileIsTouched)
{
    TempDir dir;
    const std::string path = dir.File("a.jpg");
    WriteFile(path, kCaptioned);
    // The rows cover an unknown key, a value of the wrong shape in either direction, Add on a
    // field that holds one text, and a date that does not parse. The messages quote the key as the
    // caller gave it.
    const struct {
        Edit edit;
        const char* message;
    } rows[] = {
        {Edit::Set("captoin", "x"), "\"captoin\" is no field"},
        {Edit::Set("keywords", "one"), "\"keywords\" must be a list of text"},
        {Edit::Set("caption", std::vector<std::string>{"x"}), "\"caption\" must be text"},
        {Edit::Add("caption", "x"), "\"caption\" is no list"},
        {Edit::Add("altText", "x"), "\"altText\" is no list"},
        {Edit::Set("personsShown", "x"), "\"personsShown\" must be a list of text"},
        {Edit::Set("dateCreated", "May"),
         "\"dateCreated\": May is no date (CCYYMMDD, CCYY-MM-DD or CCYY:MM:DD)"},
    };
    for (const auto& row : rows) {
        // The city edit is valid and comes first, so a write that applied edits one by one until
        // the bad one would change the file and fail the byte comparison below.
        const auto r = norvane::Write(path, {Edit::Set("city", "Oslo"), row.edit});
        ASSERT_FALSE(r.ok()) << row.message;
        EXPECT_EQ(r.error().status, Status::InvalidEdit);
        EXPECT_EQ(r.error().message, row.message);
        EXPECT_EQ(ReadFile(path), kCaptioned);
    }
}

// A batch over two directories with failures among the photos: each
// result in its place, every photo written as a write of its own writes it.
TEST(LibraryWriteMany, GivesEachPhotoItsOwnResultInOrder)
{
    TempDir dir;
    ::mkdir(dir.File("one").c_str(), 0755);
    ::mkdir(dir.File("two").c_str(), 0755);
    std::vector<norvane::WriteJob> jobs;
    for (int i = 0; i < 150; ++i) {
        // Odd numbers go to one/ and even numbers to two/, so neighbouring jobs lie in different
        // directories.
        const std::string path = dir.File(i % 2 ? "one/" : "two/") + std::to_string(i) + ".jpg";
        WriteFile(path, kCaptioned);
        jobs.push_back({path, {Edit::Set("caption", "photo " + std::to_string(i))}});
    }
    WriteFile(dir.File("one/notes.jpg"), "text");
    // The later insert at 3 pushes this job from index 70 to 71, which is why the loop below looks
    // for it there. Swapping the two inserts would break those indexes.
    jobs.insert(jobs.begin() + 70, {dir.File("one/notes.jpg"), {Edit::Set("caption", "x")}});
    // This refused job names the same photo as the valid job that now follows it at index 4. That
    // photo must still get its caption, so a refusal may not spoil other jobs on the same path.
    jobs.insert(jobs.begin() + 3, {dir.File("one/3.jpg"), {Edit::Set("nothing", "x")}});
    const auto results = norvane::WriteMany(jobs);
    ASSERT_EQ(results.size(), jobs.size());
    for (std::size_t i = 0; i < jobs.size(); ++i) {
        SCOPED_TRACE(jobs[i].path);
        if (i == 3 || i == 71) {
            ASSERT_FALSE(results[i].ok());
            EXPECT_EQ(results[i].error().status, i == 3 ? Status::InvalidEdit : Status::NotJpeg);
            // A failed result names its own job's path, so a caller can report it without going
            // back to the job list.
            EXPECT_EQ(results[i].error().path, jobs[i].path);
            continue;
        }
        ASSERT_TRUE(results[i].ok()) << results[i].error().message;
        EXPECT_TRUE(results[i]->saved);
        // Each photo has a caption of its own number, so a result or an edit that slipped to a
        // neighbour would show.
        EXPECT_EQ(norvane::Read(jobs[i].path)->Text("caption"), jobs[i].edits[0].value);
    }
}

// A stop asked between photos: by another thread, or by the token's poll.
TEST(LibraryBatch, StopsBetweenPhotosAndGivesWhatWasDone)
{
    TempDir dir;
    std::vector<std::string> paths;
    std::vector<norvane::WriteJob> jobs;
    for (int i = 0; i < 10; ++i) {
        paths.push_back(dir.File(std::to_string(i) + ".jpg"));
        WriteFile(paths.back(), kCaptioned);
        jobs.push_back({paths.back(), {Edit::Set("caption", "new")}});
    }
    // The token asks this function, which counts its calls and says stop from call asked + 1 on.
    // With 4, calls one to four return false and the fifth true, so photos 0 to 3 are done. The
    // test therefore relies on one poll before each photo. The lambda is mutable because it
    // changes its own count.
    const auto stopAt = [](int asked) {
        return norvane::StopToken([n = 0, asked]() mutable { return ++n > asked; });
    };
    // Each batch gets its own token, so the second count starts from zero again.
    const auto reads = norvane::ReadMany(paths, stopAt(4));
    const auto writes = norvane::WriteMany(jobs, {}, stopAt(6));
    // A stopped batch still returns one result for each input, so the indexes stay usable.
    ASSERT_EQ(reads.size(), paths.size());
    ASSERT_EQ(writes.size(), jobs.size());
    for (std::size_t i = 0; i < paths.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(reads[i].ok(), i < 4);
        EXPECT_EQ(writes[i].ok(), i < 6);
        // Looks at the read's and the write's error for this photo together; a null pointer stands
        // for a result that succeeded and is skipped.
        for (const norvane::Error* e :
             {reads[i].ok() ? nullptr : &reads[i].error(), writes[i].ok() ? nullptr : &writes[i].error()})
            if (e) {
                EXPECT_EQ(e->status, Status::NotRun);
                EXPECT_STREQ(e->message.c_str(), norvane::kNotReached);
                EXPECT_EQ(e->path, paths[i]);
            }
        // What a stopped batch saved is saved; what it did not reach is as it was.
        EXPECT_EQ(ReadFile(paths[i]) == kCaptioned, i >= 6);
    }
    // A stop asked before the batch: nothing is done.
    norvane::StopToken stopped;
    // Here the stop is set directly on a token with no poll function, before the batch sees it.
    stopped.RequestStop();
    const auto none = norvane::WriteMany(jobs, {}, stopped);
    EXPECT_TRUE(std::none_of(none.begin(), none.end(), [](const auto& r) { return r.ok(); }));
    // The last photo is beyond the six written above, so it still has its first bytes, and any
    // write by this batch would show.
    EXPECT_EQ(ReadFile(paths.back()), kCaptioned);
}

} // namespace
