// SPDX-License-Identifier: MIT
// norvane-iptc set over many files: kept times, dry runs, failures in the
// middle of a batch, and kills during one.
#include <csignal>
#include <gtest/gtest.h>
#include <random>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "child_process.h"
#include "jpeg_builder.h"
#include "run_tool.h"
#include "save_support.h"
#include "skips.h"
#include "temp_dir.h"

using namespace fixture;

namespace {

// Runs set over photos copied from one fixture and judges it by what is left on disk: bytes, times
// and the folder's listing, besides exit status and messages. MakeBatch lays out the mixed folder
// that the failure test and the dry run share, so both expect the messages of kBatchErrors in the
// order of kBatch. The two signal tests start the tool without waiting for it, send the signal
// while it works, and wait for its end before they judge the photos, as an earlier look could
// catch a save under way.
Bytes Photo()
{
    return ReadFile(NORVANE_FIXTURES "/exif_iptc.jpg");
}

struct timespec MTime(const std::string& path, struct timespec* atime = nullptr)
{
    struct stat st {};
    EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
    if (atime)
        *atime = st.st_atim;
    return st.st_mtim;
}

bool Same(const struct timespec& a, const struct timespec& b)
{
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

TEST(SetBatch, PreserveTimeKeepsModificationAndAccessTime)
{
    TempDir dir;
    for (const char* f : {"kept.jpg", "long.jpg", "new.jpg"}) {
        WriteFile(dir.File(f), Photo());
        // Nanoseconds are set too, so that a save keeping only whole seconds or microseconds is
        // caught. The date names no zone, so the +0000 expected below needs the commands to run in
        // UTC.
        fixture::Run("touch -d '2001-02-03 04:05:06.123456789' " + Quoted(dir.File(f)));
    }
    struct timespec atime0 {};
    // Taken before the tool reads the photo, since a read may move the access time. It stands for
    // long.jpg as well, which got the same touch.
    const struct timespec mtime0 = MTime(dir.File("kept.jpg"), &atime0);
    ASSERT_EQ(RunTool(dir.Path(), "set -P --caption=kept kept.jpg").status, 0);
    ASSERT_EQ(RunTool(dir.Path(), "set --preserve-time --caption=kept long.jpg").status, 0);
    ASSERT_EQ(RunTool(dir.Path(), "set --caption=new new.jpg").status, 0);
    for (const char* f : {"kept.jpg", "long.jpg"}) {
        struct timespec atime {};
        EXPECT_TRUE(Same(MTime(dir.File(f), &atime), mtime0)) << f;
        EXPECT_TRUE(Same(atime, atime0)) << f;
        EXPECT_EQ(fixture::Run("stat -c %y " + Quoted(dir.File(f))), "2001-02-03 04:05:06.123456789 +0000\n")
            << f;
    }
    // The photo saved without the option is the counter-check: its time must move.
    EXPECT_FALSE(Same(MTime(dir.File("new.jpg")), mtime0));
    // Kept times alone would also fit a save that did nothing, so the caption is read back.
    EXPECT_NE(RunTool(dir.Path(), "show --field=caption kept.jpg").out.find("kept"), std::string::npos);
}

// A batch with failures in the middle: the photos around them are saved and
// each failure is reported once, in the order of the files.
const char* const kBatch = "a.jpg readonly.jpg notes.txt vanished.jpg plain.jpg b.jpg";
const char* const kBatchErrors =
    "norvane-iptc: readonly.jpg: the file is read-only: Permission denied\n"
    "norvane-iptc: notes.txt: not a JPEG file\n"
    "norvane-iptc: vanished.jpg: cannot open the file: No such file or directory\n"
    "norvane-iptc: plain.jpg: no IPTC block to replace (--create adds one)\n";

// kBatch also names vanished.jpg, which is not made here and so gives the "cannot open" line.
// plain.jpg has no IPTC block, and the runs over this batch pass no --create.
void MakeBatch(const TempDir& dir)
{
    WriteFile(dir.File("a.jpg"), Photo());
    WriteFile(dir.File("readonly.jpg"), Photo());
    ::chmod(dir.File("readonly.jpg").c_str(), 0444);
    WriteFile(dir.File("notes.txt"), "just text");
    WriteFile(dir.File("plain.jpg"), ReadFile(NORVANE_FIXTURES "/plain_jfif.jpg"));
    WriteFile(dir.File("b.jpg"), Photo());
}

TEST(SetBatch, FailuresInTheMiddleLeaveTheRestSaved)
{
    TempDir dir(SharedTempBase());
    MakeBatch(dir);
    // Run as root the tool could write readonly.jpg despite mode 0444, and the expected failure
    // would not come.
    const ToolRun r = RunToolAsUser(dir.Path(), std::string("set --caption=batch ") + kBatch);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, std::string(kBatchErrors) + "2 image files updated, 4 failed\n");
    for (const char* f : {"a.jpg", "b.jpg"})
        EXPECT_EQ(RunTool(dir.Path(), std::string("show --field=caption ") + f).out,
                  std::string(f) + "\tbatch\n");
    EXPECT_EQ(ReadFile(dir.File("readonly.jpg")), Photo());
    EXPECT_EQ(ReadFile(dir.File("notes.txt")), "just text");
    // Five names: no temporary copy stays behind and vanished.jpg was not created.
    EXPECT_EQ(ListDir(dir.Path()),
              (std::vector<std::string>{"a.jpg", "b.jpg", "notes.txt", "plain.jpg", "readonly.jpg"}));
    if (NeedTool("exiv2", "it reads the batch's caption back")) {
        EXPECT_NE(
            fixture::Run("exiv2 -g Iptc.Application2.Caption -Pv " + Quoted(dir.File("b.jpg"))).find("batch"),
            std::string::npos);
    }
}

TEST(SetBatch, ADryRunReportsWhatARunWouldAndWritesNothing)
{
    TempDir dir(SharedTempBase());
    MakeBatch(dir);
    WriteFile(dir.File("same.jpg"), Photo());
    const std::vector<std::string> names = {"a.jpg",     "readonly.jpg", "notes.txt",
                                            "plain.jpg", "b.jpg",        "same.jpg"};
    std::vector<Bytes> before;
    std::vector<struct timespec> times;
    for (const auto& n : names) {
        before.push_back(ReadFile(dir.File(n)));
        times.push_back(MTime(dir.File(n)));
    }
    // The 40-byte city exceeds the 32 that IIM allows, so each photo that would be saved draws a
    // warning, while the four failing files report only their failure.
    const ToolRun r = RunToolAsUser(dir.Path(), std::string("set -n --caption=batch --city=") +
                                                    std::string(40, 'c') + " " + kBatch + " same.jpg");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err,
              std::string("norvane-iptc: a.jpg: warning: City (2:90) is 40 bytes long; IIM allows 32\n") +
                  kBatchErrors +
                  "norvane-iptc: b.jpg: warning: City (2:90) is 40 bytes long; IIM allows 32\n"
                  "norvane-iptc: same.jpg: warning: City (2:90) is 40 bytes long; IIM allows 32\n"
                  "3 image files would be updated, 4 failed\n");
    EXPECT_EQ(r.out, "a.jpg: would be saved\nb.jpg: would be saved\nsame.jpg: would be saved\n");
    for (std::size_t i = 0; i < names.size(); ++i) {
        EXPECT_EQ(ReadFile(dir.File(names[i])), before[i]) << names[i];
        EXPECT_TRUE(Same(MTime(dir.File(names[i])), times[i])) << names[i];
    }
    EXPECT_EQ(ListDir(dir.Path()).size(), names.size());
}

TEST(SetBatch, ASaveInPlaceSaysSo)
{
    TempDir dir;
    WriteFile(dir.File("a.jpg"), Photo());
    // Replacing a.jpg by a new file would leave second-name.jpg with the old content, so the save
    // has to write into the shared file. b.jpg has one name and draws no message.
    ASSERT_EQ(::link(dir.File("a.jpg").c_str(), dir.File("second-name.jpg").c_str()), 0);
    WriteFile(dir.File("b.jpg"), Photo());
    fixture::Run("touch -d '2001-02-03 04:05:06' " + Quoted(dir.File("a.jpg")));
    const ToolRun r = RunTool(dir.Path(), "set -P --caption=linked a.jpg b.jpg");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "norvane-iptc: a.jpg: saved in place (the file has other hard links)\n2 image files "
                     "updated\n");
    EXPECT_EQ(RunTool(dir.Path(), "show --field=caption second-name.jpg b.jpg").out,
              "second-name.jpg\tlinked\nb.jpg\tlinked\n");
    EXPECT_EQ(fixture::Run("stat -c %y " + Quoted(dir.File("second-name.jpg"))),
              "2001-02-03 04:05:06.000000000 +0000\n");
    EXPECT_EQ(RunTool(dir.Path(), "set -q --caption=quiet a.jpg").err, "");
}

// Open files stay bounded: a batch holds a few per photo of a group, and a
// handle on each folder only until a bounded number wait for their sync.
TEST(SetBatch, ATreeOfManyFoldersIsSavedWithFewOpenFiles)
{
    TempDir dir;
    ASSERT_EQ(::mkdir(dir.File("tree").c_str(), 0755), 0);
    // With one photo in each, 300 folders make 600 paths, more than the 512 open files the limit
    // allows.
    constexpr int kFolders = 300;
    for (int i = 0; i < kFolders; ++i) {
        const std::string sub = dir.File("tree/" + std::to_string(i));
        ASSERT_EQ(::mkdir(sub.c_str(), 0755), 0);
        WriteFile(sub + "/p.jpg", Photo());
    }
    int status = -1;
    // The limit is set in the shell started here, so it binds the tool but not the test process.
    // 2>&1 puts the error text into err.
    const std::string err = fixture::Run("ulimit -n 512 && cd " + Quoted(dir.Path()) + " && " +
                                             Quoted(kTool) + " set -r --city=Oslo tree 2>&1",
                                         &status);
    EXPECT_EQ(status, 0) << err;
    const ToolRun shown = RunTool(dir.Path(), "show --field=city -r tree");
    std::size_t lines = 0;
    // Each hit moves the search on by one byte. Tab and newline are part of the text, so only a
    // city that is exactly Oslo counts.
    for (std::size_t at = 0; (at = shown.out.find("\tOslo\n", at)) != std::string::npos; ++at)
        ++lines;
    EXPECT_EQ(lines, static_cast<std::size_t>(kFolders));
}

TEST(SetBatch, AFileNamedTwiceGetsBothEdits)
{
    TempDir dir;
    WriteFile(dir.File("a.jpg"), Photo());
    ASSERT_EQ(::symlink("a.jpg", dir.File("link.jpg").c_str()), 0);
    // Three names lead to one file, and each must add its k to the result of the one before; edits
    // that all started from the old bytes would leave a single k.
    const ToolRun r = RunTool(dir.Path(), "set --add-keyword=k a.jpg ./a.jpg link.jpg");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(RunTool(dir.Path(), "show --field=keywords a.jpg").out,
              "a.jpg\tharbour, boats, winter, k, k, k\n");
}

// Kills a batch at random moments: every photo is its old or its new self.
TEST(SetBatch, AKillAtAnyMomentLeavesEveryPhotoOldOrNew)
{
    constexpr int kFiles = 120;
    TempDir ref;
    WriteFile(ref.File("p.jpg"), Photo());
    // The expected new bytes come from the same edit on one photo. The options must match those in
    // args below, and a save must give the same bytes each time.
    ASSERT_EQ(RunTool(ref.Path(), "set --caption=after --keyword=k p.jpg").status, 0);
    const Bytes oldBytes = Photo(), newBytes = ReadFile(ref.File("p.jpg"));

    std::mt19937 random(18);
    int killedEarly = 0;
    for (int round = 0; round < 12; ++round) {
        TempDir dir;
        std::vector<std::string> args = {kTool, "set", "--caption=after", "--keyword=k"};
        for (int i = 0; i < kFiles; ++i) {
            const std::string name = dir.File(std::to_string(i) + ".jpg");
            WriteFile(name, oldBytes);
            args.push_back(name);
        }
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            // execv wants a null-terminated array of non-const pointers; these lead into args,
            // which the child has as its own copy.
            std::vector<char*> argv;
            for (auto& a : args)
                argv.push_back(a.data());
            argv.push_back(nullptr);
            ::execv(kTool.c_str(), argv.data());
            ::_exit(127);
        }
        std::this_thread::sleep_for(
            std::chrono::microseconds(std::uniform_int_distribution<int>(0, 40000)(random)));
        // Rounds 2, 5, 8 and 11 end with SIGTERM, which a program can catch to tidy up; the others
        // use SIGKILL, which it cannot.
        const int sig = round % 3 == 2 ? SIGTERM : SIGKILL;
        ::kill(pid, sig);
        int status = 0;
        ::waitpid(pid, &status, 0);
        // A run that ended with status 0 was faster than the signal and does not count.
        if (WIFSIGNALED(status) || (WIFEXITED(status) && WEXITSTATUS(status) != 0))
            ++killedEarly;
        int olds = 0, news = 0;
        for (int i = 0; i < kFiles; ++i) {
            const Bytes now = ReadFile(dir.File(std::to_string(i) + ".jpg"));
            olds += now == oldBytes;
            news += now == newBytes;
        }
        // A half-written photo equals neither version and makes the sum fall short of 120.
        EXPECT_EQ(olds + news, kFiles) << "round " << round;
        const auto left = ListDir(dir.Path());
        // After SIGKILL a temporary copy may remain, so the number of files is checked only here.
        if (sig == SIGTERM) { // a terminating signal removes what the run made
            EXPECT_EQ(left.size(), static_cast<std::size_t>(kFiles)) << "round " << round;
        }
    }
    EXPECT_GT(killedEarly, 0); // the kills did land in the middle of runs
}

TEST(SetBatch, AnInterruptStopsBetweenPhotosAndSaysWhatWasWritten)
{
    // This many photos keep the run going long enough for the interrupt to land. The polling below
    // ends as soon as 0.jpg changes or the process is gone.
    constexpr int kFiles = 1500;
    TempDir dir;
    const Bytes oldBytes = Photo();
    std::vector<std::string> args = {kTool, "set", "--caption=after"};
    for (int i = 0; i < kFiles; ++i) {
        const std::string name = dir.File(std::to_string(i) + ".jpg");
        WriteFile(name, oldBytes);
        args.push_back(name);
    }
    const pid_t pid = Spawn(args, dir.File("err.txt"));
    ASSERT_GT(pid, 0);
    // The interrupt once the first photo is in: the batch is under way.
    while (ReadFile(dir.File("0.jpg")) == oldBytes && ::kill(pid, 0) == 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ::kill(pid, SIGINT);
    EXPECT_EQ(Wait(pid), 128 + SIGINT) << "ended by the interrupt, as the shell should see";
    const std::string err = ReadFile(dir.File("err.txt"));
    int written = 0, notReached = 0;
    // sscanf gives 2 only if both numbers and the words between them match from the first byte on,
    // so any message before the summary fails this.
    ASSERT_EQ(std::sscanf(err.c_str(), "%d image files updated; interrupted: %d not reached", &written,
                          &notReached),
              2)
        << err;
    EXPECT_LT(notReached, kFiles - 1) << "the run was interrupted after it began";
    EXPECT_GT(notReached, 0) << "the interrupt came before the run ended (the machine was too fast)";
    EXPECT_EQ(written + notReached, kFiles);
    // The photos written are the first ones, every one whole; the rest untouched.
    for (int i = 0; i < kFiles; ++i)
        EXPECT_EQ(ReadFile(dir.File(std::to_string(i) + ".jpg")) == oldBytes, i >= written) << i;
    // The one file more is err.txt.
    EXPECT_EQ(ListDir(dir.Path()).size(), static_cast<std::size_t>(kFiles + 1)) << "no copy left behind";
}

} // namespace
