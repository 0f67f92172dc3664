// SPDX-License-Identifier: MIT
// Saves among other users and other programs, through norvane-iptc run as
// a program: two saves of one photo at once both land; nobody else can
// open the new copy while it is written; where the save has to rewrite the
// file in place it says so; the photo keeps its owner, mode, extended
// attributes and ACL; a kill or a terminating signal leaves nothing
// behind; and a save whose only failure comes after the rename succeeds.
#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <random>
#include <sys/file.h>
#include <sys/inotify.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

#include "child_process.h"
#include "copy_names.h"
#include "file_journal.h"
#include "file_site.h"
#include "iptc_data.h"
#include "jpeg_builder.h"
#include "save_support.h"
#include "skips.h"
#include "temp_dir.h"

using namespace fixture;

namespace {

const std::string kTool = NORVANE_BIN "/norvane-iptc";

Bytes SmallPhoto()
{
    return ReadFile(NORVANE_FIXTURES "/exif_iptc.jpg");
}

// A photo of about 5 MB: the save of one takes long enough for another
// process to come between its steps.
Bytes BigPhoto()
{
    const Bytes scan(5 * 1024 * 1024, '\x5A');
    return "\xFF\xD8" + Jfif() + Segment(0xED, Photoshop({IptcResource({Ds(120, "old")})})) +
           Segment(0xDA, Bytes("\x01\x01\x00\x00\x3F\x00", 6)) + scan + "\xFF\xD9";
}

std::vector<std::string> SetArgs(std::initializer_list<std::string> edits, const std::string& file)
{
    std::vector<std::string> a{kTool, "set"};
    a.insert(a.end(), edits);
    a.push_back(file);
    return a;
}

struct SetRun {
    int status = 0;
    std::string err;
};

SetRun RunSet(const TempDir& scratch, std::vector<std::string> args, const ChildAs& as = {},
              mode_t mask = 022)
{
    if (as.uid != static_cast<uid_t>(-1))
        args[0] = ReachableCopy(args[0]);
    const std::string errFile = scratch.File("stderr.txt");
    SetRun r;
    r.status = Wait(Spawn(args, errFile, as, mask));
    r.err = ReadFile(errFile);
    std::remove(errFile.c_str());
    return r;
}

CIptcData Load(const std::string& path)
{
    CIptcData r;
    r.LoadFromFile(CString(path));
    return r;
}

ino_t Inode(const std::string& path)
{
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? st.st_ino : 0;
}

std::string InPlaceWarning(const std::string& file, const std::string& reason, bool journaled = true)
{
    return "norvane-iptc: " + file + ": saved in place (" + reason + ")" +
           (journaled
                ? ""
                : ": no journal could be kept beside it, a crash during the save could damage the file") +
           "\n";
}

} // namespace

// Two `set` runs on one photo at once, one the caption, one the headline:
// in every round both edits are in the file, or one run said it failed and
// the file is the other's result.
TEST(SaveSafety, TwoSetRunsOnOnePhotoBothLand)
{
    struct Case {
        const char* name;
        Bytes photo;
        int rounds;
    };
    for (const Case& c : {Case{"small", SmallPhoto(), 40}, Case{"5 MB", BigPhoto(), 12}}) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const std::string path = dir.File("photo.jpg");
        int both = 0, refused = 0, lost = 0;
        for (int i = 0; i < c.rounds; ++i) {
            WriteFile(path, c.photo);
            const std::string caption = "caption " + std::to_string(i);
            const std::string headline = "headline " + std::to_string(i);
            const pid_t a = Spawn(SetArgs({"--caption=" + caption}, path), dir.File("a.err"));
            const pid_t b = Spawn(SetArgs({"--headline=" + headline}, path), dir.File("b.err"));
            const int ra = Wait(a);
            const int rb = Wait(b);
            const CIptcData r = Load(path);
            const bool hasCaption = r.m_strCaption == CString(caption);
            const bool hasHeadline = r.m_strHeadline == CString(headline);
            if (ra == 0 && rb == 0) {
                if (hasCaption && hasHeadline)
                    ++both;
                else
                    ++lost;
            } else {
                ++refused;
                EXPECT_TRUE(ra == 0 || rb == 0) << ReadFile(dir.File("a.err")) << ReadFile(dir.File("b.err"));
                EXPECT_TRUE(ra == 0 ? hasCaption : hasHeadline);
                EXPECT_NE(ReadFile(dir.File(ra == 0 ? "b.err" : "a.err")), "");
            }
        }
        std::cout << "[ figures  ] " << c.name << ": rounds=" << c.rounds << " both=" << both
                  << " one refused=" << refused << " lost=" << lost << '\n';
        EXPECT_EQ(lost, 0);
        EXPECT_EQ(ListDir(dir.Path()), (std::vector<std::string>{"a.err", "b.err", "photo.jpg"}));
    }
}

// A record saved with the stamp of its load is refused when the file is no
// longer the one loaded: another program wrote to it, or put another file in
// its place. The file is then that program's, untouched.
TEST(SaveSafety, ARecordFromAnEarlierLoadIsRefused)
{
    struct Case {
        const char* name;
        std::function<void(const TempDir& dir, const std::string& path)> theirs;
    };
    const Case cases[] = {
        {"written in place",
         [](const TempDir&, const std::string& path) {
             Bytes b = ReadFile(path);
             b.back() = '\xD8'; // one byte, the size unchanged
             std::FILE* f = std::fopen(path.c_str(), "r+b");
             std::fwrite(b.data(), 1, b.size(), f);
             std::fclose(f);
         }},
        {"replaced by another file",
         [](const TempDir& dir, const std::string& path) {
             WriteFile(dir.File("theirs"), ReadFile(path));
             std::rename(dir.File("theirs").c_str(), path.c_str());
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const std::string path = dir.File("photo.jpg");
        WriteFile(path, SmallPhoto());
        CIptcData record;
        CFileStamp loaded;
        ASSERT_TRUE(record.LoadFromFile(CString(path), nullptr, &loaded));
        EXPECT_TRUE(loaded.m_valid);
        c.theirs(dir, path);
        const Bytes theirs = ReadFile(path);
        record.m_strCaption = "mine";
        IptcOutcome o;
        EXPECT_FALSE(record.SaveToFile(CString(path), &o, FALSE, &loaded));
        EXPECT_EQ(o.status, IptcStatus::FileChanged);
        EXPECT_EQ(ReadFile(path), theirs);
        EXPECT_EQ(ListDir(dir.Path()), std::vector<std::string>{"photo.jpg"});
        // Without the stamp the save knows nothing of the load, as before.
        EXPECT_TRUE(record.SaveToFile(CString(path), &o));
        EXPECT_EQ(Load(path).m_strCaption, CString("mine"));
    }
}

// A second `set` waits for the first a few seconds at most, then says why
// it gave up.
TEST(SaveSafety, ASetWaitsForALockBoundedly)
{
    TempDir dir;
    const std::string path = dir.File("photo.jpg");
    WriteFile(path, SmallPhoto());
    const pid_t holder = Spawn({"/usr/bin/flock", path, "sleep", "8"}, dir.File("flock.err"));
    for (int i = 0; i < 100 && Wait(Spawn({"/usr/bin/flock", "-n", path, "true"}, "/dev/null")) == 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10)); // until the holder has it
    const auto t0 = std::chrono::steady_clock::now();
    const SetRun r = RunSet(dir, SetArgs({"--caption=late"}, path));
    const auto waited = std::chrono::steady_clock::now() - t0;
    ::kill(holder, SIGTERM);
    Wait(holder);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "norvane-iptc: " + path +
                         ": another save of the file is under way (it stayed locked for 5 seconds)\n");
    EXPECT_GE(waited, std::chrono::seconds(4));
    EXPECT_EQ(ReadFile(path), SmallPhoto());
}

// Another user watches the directory and opens whatever name appears in it
// at once: reading a private photo's new copy, or writing into the copy of
// a photo in a shared group directory.
namespace {

struct WatchCounts {
    int opened = 0;
    int denied = 0;
    int leaked = 0;  // an opened file held the marker
    int written = 0; // writes that went into an opened file
};

class Watcher {
public:
    Watcher(const std::string& dir, bool write, const std::string& marker, const ChildAs& as)
    {
        int ready[2];
        EXPECT_EQ(::pipe(ready), 0);
        EXPECT_EQ(::pipe(m_stop), 0);
        EXPECT_EQ(::pipe(m_result), 0);
        m_pid = ::fork();
        if (m_pid == 0)
            Become(as, dir, write, marker, ready[1]);
        char c = 0;
        EXPECT_EQ(::read(ready[0], &c, 1), 1);
        ::close(ready[0]);
        ::close(ready[1]);
    }

    WatchCounts Stop()
    {
        (void)!::write(m_stop[1], "s", 1);
        WatchCounts counts;
        EXPECT_EQ(::read(m_result[0], &counts, sizeof counts), static_cast<ssize_t>(sizeof counts));
        Wait(m_pid);
        for (int fd : {m_stop[0], m_stop[1], m_result[0], m_result[1]})
            ::close(fd);
        return counts;
    }

private:
    [[noreturn]] void Become(const ChildAs& as, const std::string& dir, bool write, const std::string& marker,
                             int ready)
    {
        if (::setgroups(as.groups.size(), as.groups.data()) != 0 ||
            ::setresgid(as.gid, as.gid, as.gid) != 0 || ::setresuid(as.uid, as.uid, as.uid) != 0)
            ::_exit(1);
        const int in = ::inotify_init1(IN_CLOEXEC);
        ::inotify_add_watch(in, dir.c_str(), IN_CREATE | IN_MOVED_TO | IN_MOVED_FROM | IN_CLOSE_WRITE);
        (void)!::write(ready, "r", 1);
        WatchCounts counts;
        std::vector<int> open;
        alignas(inotify_event) char buf[8192];
        for (;;) {
            pollfd fds[2] = {{in, POLLIN, 0}, {m_stop[0], POLLIN, 0}};
            ::poll(fds, 2, -1);
            if (fds[0].revents & POLLIN) {
                const ssize_t n = ::read(in, buf, sizeof buf);
                for (char* p = buf; n > 0 && p < buf + n;) {
                    auto* e = reinterpret_cast<inotify_event*>(p);
                    p += sizeof *e + e->len;
                    if (!e->len || std::strcmp(e->name, "photo.jpg") == 0)
                        continue;
                    if (e->mask & (IN_CREATE | IN_MOVED_TO)) {
                        const int fd = ::open((dir + "/" + e->name).c_str(), write ? O_WRONLY : O_RDONLY);
                        if (fd < 0) {
                            ++counts.denied;
                            continue;
                        }
                        ++counts.opened;
                        open.push_back(fd);
                    }
                    if (write) // each event is another moment to come between the save's steps
                        for (int fd : open)
                            counts.written += ::pwrite(fd, "GARBAGE!", 8, 0) == 8;
                }
            }
            if (fds[1].revents & POLLIN)
                break;
        }
        std::vector<char> data(8 << 20);
        for (int fd : open) {
            const ssize_t got = ::pread(fd, data.data(), data.size(), 0);
            if (got > 0 && std::search(data.begin(), data.begin() + got, marker.begin(), marker.end()) !=
                               data.begin() + got)
                ++counts.leaked;
        }
        (void)!::write(m_result[1], &counts, sizeof counts);
        ::_exit(0);
    }

    pid_t m_pid = -1;
    int m_stop[2] = {-1, -1};
    int m_result[2] = {-1, -1};
};

} // namespace

TEST(SaveSafety, NobodyElseCanOpenTheNewCopy)
{
    if (!Privileged())
        GTEST_SKIP() << "needs root to run the watcher as another user";
    TempDir top(SharedTempBase());
    ASSERT_EQ(::chmod(top.Path().c_str(), 0755), 0);

    // A private photo: another user reads whatever appears.
    {
        const std::string dir = top.File("private");
        ASSERT_EQ(::mkdir(dir.c_str(), 0755), 0);
        const std::string path = dir + "/photo.jpg";
        WriteFile(path, SmallPhoto());
        ASSERT_EQ(::chmod(path.c_str(), 0600), 0);
        Watcher watcher(dir, false, "secret caption", OtherUser());
        for (int i = 0; i < 30; ++i)
            ASSERT_EQ(RunSet(top, SetArgs({"--caption=secret caption " + std::to_string(i)}, path)).status,
                      0);
        const WatchCounts c = watcher.Stop();
        std::cout << "[ figures  ] private photo: saves=30 opened=" << c.opened << " read=" << c.leaked
                  << " denied=" << c.denied << '\n';
        EXPECT_EQ(c.leaked, 0);
        EXPECT_EQ(c.opened, 0);
        struct stat st {};
        ASSERT_EQ(::stat(path.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, 0600u);
    }

    // A shared group directory, saved with umask 002: a member of the group
    // writes into whatever appears.
    {
        const std::string dir = top.File("group");
        ASSERT_EQ(::mkdir(dir.c_str(), 0755), 0);
        ASSERT_EQ(::chown(dir.c_str(), 0, 12345), 0);
        ASSERT_EQ(::chmod(dir.c_str(), 02775), 0);
        const std::string path = dir + "/photo.jpg";
        Watcher watcher(dir, true, "", OtherUser({12345}));
        int damaged = 0;
        for (int i = 0; i < 20; ++i) {
            WriteFile(path, SmallPhoto());
            ASSERT_EQ(::chmod(path.c_str(), 0644), 0);
            ASSERT_EQ(RunSet(top, SetArgs({"--caption=c" + std::to_string(i)}, path), {}, 002).status, 0);
            IptcOutcome o;
            CIptcData r;
            damaged +=
                !r.LoadFromFile(CString(path), &o) || r.m_strCaption != CString("c" + std::to_string(i));
        }
        const WatchCounts c = watcher.Stop();
        std::cout << "[ figures  ] group directory: saves=20 damaged=" << damaged << " writes=" << c.written
                  << " denied=" << c.denied << '\n';
        EXPECT_EQ(damaged, 0);
        EXPECT_EQ(c.written, 0);
    }
}

// Where a replace cannot be made, or could not keep what the file has, the
// save rewrites the file in place and says so; everywhere else it replaces.
TEST(SaveSafety, InPlaceOnlyWhereItMustAndSaidSo)
{
    if (!Privileged())
        GTEST_SKIP() << "needs root to act as other users and to mount";
    struct Case {
        const char* name;
        std::string file; // the name, or a path relative to the case's directory
        std::function<void(const std::string& dir, const std::string& path)> setUp;
        ChildAs as;
        const char* reason;    // null: replaced, no warning
        bool journaled = true; // false: the directory takes no journal either
    };
    const std::string longName = std::string(250, 'n') + ".jpg"; // 254 bytes
    const std::string deep = [] {
        std::string p;
        for (int i = 0; i < 22; ++i) // 22 * 201 bytes: longer than PATH_MAX
            p += std::string(200, 'd') + "/";
        return p;
    }();
    const Case cases[] = {
        {"a name of 254 bytes", longName, {}, {}, nullptr},
        {"a path longer than PATH_MAX", deep + "photo.jpg", {}, {}, nullptr},
        {"a symbolic link",
         "link.jpg",
         [](const std::string& d, const std::string&) {
             WriteFile(d + "/target.jpg", SmallPhoto());
             ASSERT_EQ(::symlink("target.jpg", (d + "/link.jpg").c_str()), 0);
         },
         {},
         nullptr},
        {"hard links",
         "photo.jpg",
         [](const std::string& d, const std::string& p) {
             ASSERT_EQ(::link(p.c_str(), (d + "/b.jpg").c_str()), 0);
         },
         {},
         "the file has other hard links"},
        {"sticky directory of another user", "photo.jpg",
         [](const std::string& d, const std::string& p) {
             ASSERT_EQ(::chmod(d.c_str(), 01777), 0);
             ASSERT_EQ(::chown(p.c_str(), 12346, 12346), 0);
             ASSERT_EQ(::chmod(p.c_str(), 0666), 0);
         },
         OtherUser(), "the directory is sticky and belongs to another user"},
        {"a bind-mounted file", "photo.jpg",
         [](const std::string& d, const std::string& p) {
             WriteFile(d + "/../src.jpg", SmallPhoto());
             ASSERT_EQ(::mount((d + "/../src.jpg").c_str(), p.c_str(), nullptr, MS_BIND, nullptr), 0);
         },
         OwnMounts(), "the file is mounted on its own"},
        {"no free inodes", "photo.jpg",
         [](const std::string& d, const std::string& p) {
             ASSERT_EQ(::mount("tmpfs", d.c_str(), "tmpfs", 0, "size=1m,nr_inodes=2"), 0);
             WriteFile(p, SmallPhoto());
         },
         OwnMounts(), "the file system has no room for a second file", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir top(SharedTempBase());
        ASSERT_EQ(::chmod(top.Path().c_str(), 0755), 0);
        const std::string d = top.File("d");
        ASSERT_EQ(::mkdir(d.c_str(), 0777), 0);
        ASSERT_EQ(::chmod(d.c_str(), 0777), 0);
        const std::string component(200, 'd');
        if (c.file.size() > 4000) {
            const int made = InChild({}, [&] {
                if (::chdir(d.c_str()) != 0)
                    return 1;
                for (int i = 0; i < 22; ++i)
                    if (::mkdir(component.c_str(), 0777) != 0 || ::chdir(component.c_str()) != 0)
                        return 1;
                return 0;
            });
            ASSERT_EQ(made, 0);
        }
        const bool isDeep = c.file.size() > 4000;
        const std::string path = d + "/" + (isDeep ? "photo.jpg" : c.file);
        const int rc = InChild(c.as.ownMounts ? OwnMounts() : ChildAs(), [&] {
            if (isDeep) { // named relative to a directory deep inside
                if (::chdir(d.c_str()) != 0)
                    return 70;
                for (int i = 0; i < 22; ++i)
                    if (::chdir(component.c_str()) != 0)
                        return 71;
                WriteFile("photo.jpg", SmallPhoto());
            } else if (c.file != "link.jpg") {
                WriteFile(path, SmallPhoto());
            }
            if (c.setUp)
                c.setUp(d, path);
            if (::testing::Test::HasFatalFailure())
                return 72;
            const std::string target = isDeep ? "photo.jpg" : path;
            const std::string shown = c.file == "link.jpg" ? d + "/target.jpg" : target;
            const ino_t before = Inode(shown);
            ChildAs user = c.as;
            user.ownMounts = false;
            const SetRun r = RunSet(top, SetArgs({"--caption=new"}, target), user);
            if (r.status != 0) {
                std::cerr << r.err;
                return 73;
            }
            const bool inPlace = Inode(shown) == before;
            if (Load(shown).m_strCaption != CString("new"))
                return 74;
            if (c.reason) {
                if (r.err != InPlaceWarning(target, c.reason, c.journaled)) {
                    std::cerr << "got: " << r.err;
                    return 75;
                }
                return inPlace ? 0 : 76;
            }
            if (!r.err.empty()) {
                std::cerr << "got: " << r.err;
                return 77;
            }
            return inPlace ? 78 : 0;
        });
        EXPECT_EQ(rc, 0)
            << "73: set failed, 74: not saved, 75: another warning, 76: replaced, 77: a warning, "
               "78: in place";
        if (isDeep) { // deeper than TempDir's removal goes
            EXPECT_EQ(std::system(("rm -rf " + d + "/" + component).c_str()), 0);
        }
    }
}

// A full disk: no room for the new copy is refused, not written in place.
TEST(SaveSafety, AFullDiskIsRefused)
{
    if (!Privileged())
        GTEST_SKIP() << "needs root to mount a small file system";
    TempDir top;
    const std::string d = top.File("d");
    ASSERT_EQ(::mkdir(d.c_str(), 0777), 0);
    const int rc = InChild(OwnMounts(), [&] {
        if (::mount("tmpfs", d.c_str(), "tmpfs", 0, "size=64k") != 0)
            return 70;
        const std::string path = d + "/photo.jpg";
        const Bytes photo = SmallPhoto() + Bytes(40 * 1024, '\0'); // more than half the room
        WriteFile(path, photo);
        const SetRun r = RunSet(top, SetArgs({"--caption=new"}, path));
        if (r.status != 1)
            return 71;
        if (r.err.find("No space left on device") == std::string::npos) {
            std::cerr << r.err;
            return 72;
        }
        return ReadFile(path) == photo && ListDir(d).size() == 1 ? 0 : 73;
    });
    EXPECT_EQ(rc, 0) << "71: not refused, 72: another reason, 73: the photo changed or a file was left";
}

// A batch on a nearly full disk: room for a copy or two, not for a group
// of them. Every photo a save one at a time manages is saved.
TEST(SaveSafety, ABatchOnANearlyFullDiskSavesWhatSingleSavesWould)
{
    if (!Privileged())
        GTEST_SKIP() << "needs root to mount a small file system";
    TempDir top;
    const std::string d = top.File("d");
    ASSERT_EQ(::mkdir(d.c_str(), 0777), 0);
    const int rc = InChild(OwnMounts(), [&] {
        if (::mount("tmpfs", d.c_str(), "tmpfs", 0, "size=1m") != 0)
            return 70;
        const Bytes photo = SmallPhoto() + Bytes(80 * 1024, '\0');
        std::vector<std::string> args{kTool, "set", "--caption=new"};
        for (int i = 0; i < 10; ++i) {
            args.push_back(d + "/" + std::to_string(i) + ".jpg");
            WriteFile(args.back(), photo);
        }
        const SetRun r = RunSet(top, args);
        if (r.status != 0 || r.err != "10 image files updated\n") {
            std::cerr << r.err;
            return 71;
        }
        for (std::size_t i = 3; i < args.size(); ++i)
            if (Load(args[i]).m_strCaption != CString("new"))
                return 72;
        return ListDir(d).size() == 10 ? 0 : 73;
    });
    EXPECT_EQ(rc, 0) << "71: a photo failed, 72: not saved, 73: a file was left";
}

// Copies a save cut short left beside a photo, under the photo's own
// hidden names: `show` names them and the next save of the photo removes
// them; a file that is not such a copy stays, and `show` says nothing.
TEST(SaveSafety, CopiesACutShortSaveLeftAreNamedAndRemovedByTheNextSave)
{
    const std::string own = copy_names::ForAttempt("photo.jpg", 0);
    const std::string second = copy_names::ForAttempt("photo.jpg", 1);
    struct Case {
        const char* name;
        std::string file;
        std::function<void(const std::string&)> make; // on the file's path
        bool stray;
    };
    const auto plain = [](const std::string& f) { WriteFile(f, SmallPhoto()); };
    std::vector<Case> cases = {
        {"the first of the photo's names", own, plain, true},
        {"the next of them, the first taken by a link", second,
         [&](const std::string& f) {
             plain(f);
             ASSERT_EQ(::symlink("photo.jpg", (f.substr(0, f.rfind('/') + 1) + own).c_str()), 0);
         },
         true},
        {"a name of another photo's", copy_names::ForAttempt("other.jpg", 0), plain, false},
        {"a symbolic link", own,
         [](const std::string& f) { ASSERT_EQ(::symlink("photo.jpg", f.c_str()), 0); }, false},
        {"a file with another name too", own,
         [&](const std::string& f) {
             plain(f);
             ASSERT_EQ(::link(f.c_str(), (f + ".also").c_str()), 0);
         },
         false},
    };
    if (Privileged())
        cases.push_back({"another user's file", own,
                         [&](const std::string& f) {
                             plain(f);
                             ASSERT_EQ(::chown(f.c_str(), kOtherUid, kOtherGid), 0);
                         },
                         false});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const std::string path = dir.File("photo.jpg");
        WriteFile(path, SmallPhoto());
        c.make(dir.File(c.file));
        const auto before = ListDir(dir.Path());
        const std::string warning =
            "norvane-iptc: " + path + ": warning: " + c.file +
            " beside it is a copy left by a save that was cut short (the next save of "
            "the photo removes it)\n";
        const SetRun shown = RunSet(dir, {kTool, "show", path});
        EXPECT_EQ(shown.status, 0);
        EXPECT_EQ(shown.err, c.stray ? warning : "");
        const SetRun set = RunSet(dir, SetArgs({"--caption=new"}, path));
        EXPECT_EQ(set.status, 0) << set.err;
        EXPECT_EQ(set.err, "");
        auto after = before;
        if (c.stray)
            after.erase(std::find(after.begin(), after.end(), c.file));
        EXPECT_EQ(ListDir(dir.Path()), after);
        EXPECT_EQ(Load(path).m_strCaption, CString("new"));
    }
}

// A copy a live save holds is no stray, even under the photo's own name:
// the old photo it swapped out is locked until it is removed.
TEST(SaveSafety, ACopyALiveSaveHoldsIsLeftAlone)
{
    TempDir dir;
    const std::string path = dir.File("photo.jpg");
    WriteFile(path, SmallPhoto());
    const std::string copy = dir.File(copy_names::ForAttempt("photo.jpg", 0));
    WriteFile(copy, SmallPhoto());
    const int fd = ::open(copy.c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::flock(fd, LOCK_EX), 0);
    const SetRun shown = RunSet(dir, {kTool, "show", path});
    EXPECT_EQ(shown.err, "");
    const SetRun set = RunSet(dir, SetArgs({"--caption=new"}, path));
    EXPECT_EQ(set.status, 0) << set.err;
    EXPECT_EQ(ReadFile(copy), SmallPhoto());
    ::close(fd);
}

// A photo a kill tore in the middle of a rewrite in place, its journal
// beside it: show puts the old bytes back before it reads, and says so.
TEST(SaveSafety, ShowPutsBackWhatACutShortSaveInPlaceTore)
{
    TempDir dir;
    const std::string path = dir.File("photo.jpg");
    const Bytes old = SmallPhoto();
    WriteFile(path, old);
    CFileSite site;
    ASSERT_TRUE(site.Open(CString(path)));
    const std::size_t from = 20;
    const file_journal::Change change{
        Inode(path), old.size(), from, reinterpret_cast<const BYTE*>(old.data()) + from, old.size() + 100, 0};
    ASSERT_EQ(file_journal::Begin(site.Directory(), site.Name(), change, CString(path)), 0);
    WriteFile(path, old.substr(0, from) + Bytes(old.size(), 'x')); // torn
    const SetRun shown = RunSet(dir, {kTool, "show", "--field", "caption", path});
    EXPECT_EQ(shown.status, 0);
    EXPECT_EQ(shown.err,
              "norvane-iptc: " + path +
                  ": warning: a save in place was cut short: the photo was put back as it was before it\n");
    EXPECT_EQ(ReadFile(path), old);
    EXPECT_EQ(ListDir(dir.Path()), std::vector<std::string>{"photo.jpg"});
}

// The photo's metadata after a save: extended attributes and the ACL as
// they were (and with them the group bits), setuid and setgid kept for a
// user who saves their own file, and the owner of a group-writable photo
// saved by another member of the group.
TEST(SaveSafety, ThePhotoKeepsItsMetadata)
{
    if (!Privileged())
        GTEST_SKIP() << "needs root to give photos other owners and act as other users";
    if (!NeedTools({"setfattr", "setfacl"}, "they give the photo the attributes and ACL to keep"))
        return;
    TempDir top(SharedTempBase());
    ASSERT_EQ(::chmod(top.Path().c_str(), 0777), 0);
    auto attrs = [](const std::string& p) {
        return fixture::Run("getfattr --absolute-names -d -m - " + p + " 2>&1; getfacl -cpn " + p +
                            "; stat -c '%A %u:%g' " + p);
    };
    struct Case {
        const char* name;
        const char* setUp; // shell, on $F
        ChildAs as;
        const char* warning; // the in-place reason, or null
    };
    const Case cases[] = {
        {"attributes and ACL",
         "chmod 640 $F && setfattr -n user.note -v hello $F && setfacl -m u:65534:r $F",
         {},
         nullptr},
        {"ACL granting one user more than the group",
         "chmod 640 $F && setfacl -m u:65534:rw $F",
         {},
         nullptr},
        {"setuid and setgid of its owner", "chown 65534:65534 $F && chmod 6755 $F", OtherUser(), nullptr},
        {"group-writable photo of another owner", "chown 12346:12345 $F && chmod 664 $F", OtherUser({12345}),
         "the file belongs to another user"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = top.File("photo.jpg");
        WriteFile(path, SmallPhoto());
        ASSERT_EQ(std::system(("F=" + path + "; " + c.setUp).c_str()), 0);
        const std::string before = attrs(path);
        const SetRun r = RunSet(top, SetArgs({"--caption=kept"}, path), c.as);
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.err, c.warning ? InPlaceWarning(path, c.warning) : "");
        EXPECT_EQ(attrs(path), before);
        EXPECT_EQ(Load(path).m_strCaption, CString("kept"));
        if (NeedTool("exiftool", "it reads the kept caption back")) {
            EXPECT_EQ(fixture::Run("exiftool -s3 -IPTC:Caption-Abstract " + path), "kept\n");
        }
        std::remove(path.c_str());
    }
}

// Kills and terminating signals at random moments of a 5 MB save: the
// photo is the old or the new one, and nothing is left beside it.
TEST(SaveSafety, KillsLeaveNothingBehind)
{
    TempDir dir;
    const std::string path = dir.File("photo.jpg");
    const Bytes old = BigPhoto();
    WriteFile(path, old);
    const auto t0 = std::chrono::steady_clock::now();
    ASSERT_EQ(RunSet(dir, SetArgs({"--caption=new"}, path)).status, 0);
    const auto took =
        std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - t0);
    const Bytes fresh = ReadFile(path);
    std::mt19937 rng(2026);
    std::uniform_int_distribution<long long> delay(0, took.count() * 6 / 5 + 1);
    for (const int sig : {SIGKILL, SIGTERM, SIGINT, SIGHUP}) {
        int leftovers = 0, torn = 0, ended = 0;
        const int runs = 10;
        for (int i = 0; i < runs; ++i) {
            WriteFile(path, old);
            const pid_t p = Spawn(SetArgs({"--caption=new"}, path), "/dev/null");
            std::this_thread::sleep_for(std::chrono::microseconds(delay(rng)));
            ::kill(p, sig);
            const int status = Wait(p);
            ended += status == 128 + sig;
            if (status != 0 && status != 128 + sig)
                ADD_FAILURE() << "exit status " << status;
            const Bytes now = ReadFile(path);
            torn += now != old && now != fresh;
            for (const auto& name : ListDir(dir.Path()))
                if (name != "photo.jpg") {
                    ++leftovers;
                    std::remove(dir.File(name).c_str());
                }
        }
        std::cout << "[ figures  ] " << strsignal(sig) << ": runs=" << runs << " ended by it=" << ended
                  << " torn=" << torn << " left behind=" << leftovers << '\n';
        EXPECT_EQ(torn, 0);
        // A kill (which no handler sees) between the link of the new file
        // and the rename, a few system calls, would leave one.
        EXPECT_LE(leftovers, sig == SIGKILL ? 1 : 0);
    }
}

// A directory the saving user may write and search but not read cannot be
// synced: the photo is already the new one, so the save succeeds and warns.
TEST(SaveSafety, ADirectorySyncFailureAfterTheRenameIsAWarning)
{
    if (!Privileged())
        GTEST_SKIP() << "needs root to act as another user";
    TempDir top(SharedTempBase());
    ASSERT_EQ(::chmod(top.Path().c_str(), 0777), 0);
    const std::string d = top.File("dropbox");
    ASSERT_EQ(::mkdir(d.c_str(), 0733), 0);
    ASSERT_EQ(::chmod(d.c_str(), 0733), 0);
    const std::string path = d + "/photo.jpg";
    WriteFile(path, SmallPhoto());
    ASSERT_EQ(::chown(path.c_str(), kOtherUid, kOtherGid), 0);
    const SetRun r = RunSet(top, SetArgs({"--caption=new"}, path), OtherUser());
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(
        r.err,
        "norvane-iptc: " + path +
            ": saved, but the change may not yet be durable (directory sync failed: Permission denied)\n");
    EXPECT_EQ(Load(path).m_strCaption, CString("new"));
}
