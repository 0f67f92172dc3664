// SPDX-License-Identifier: MIT
// The replace of a file by a new copy beside it: nobody else can open the
// copy while it is written, the copy carries everything the original had,
// another program's change is never overwritten, and whatever the replace
// cannot keep is told as a reason to rewrite in place instead.
#include <cerrno>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include "child_process.h"
#include "fault_hooks.h"
#include "file_replace.h"
#include "jpeg_builder.h"
#include "save_support.h"
#include "skips.h"
#include "temp_dir.h"

using namespace fixture;
using file_faults::Op;

namespace {

const Bytes kOld = "the old contents of the photo";
const Bytes kNew = "the new contents, a little longer than the old";

struct Outcome {
    CReplaceResult create, carry, commit;
    CReplaceResult last; // the first step that was not Done
    std::string left;    // the old file a swap could not remove, kept
};

// The whole replace of path with bytes, as a save goes through it.
Outcome Replace(const std::string& path, const Bytes& bytes, const std::function<void()>& whileOpen = {})
{
    Outcome o;
    CFileSite site;
    CFileStatus before;
    const int original = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (!site.Open(CString(path)) || !site.StatFile(before) || original < 0) {
        o.last.kind = CReplaceResult::Failed;
        o.last.operation = "status query";
        ::close(original);
        return o;
    }
    CReplacement r;
    o.last = o.create = r.Create(site);
    if (o.create.Ok()) {
        r.File().Write(bytes.data(), bytes.size());
        if (whileOpen)
            whileOpen();
        o.last = o.carry = r.Carry(original, before);
        if (o.carry.Ok())
            o.last = o.commit = r.Commit(CFileStamp::Of(before));
        if (const auto left = r.TakeLeft())
            o.left = left->Name();
    }
    ::close(original);
    return o;
}

ino_t Inode(const std::string& path)
{
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? st.st_ino : 0;
}

std::string Xattr(const std::string& path, const char* name)
{
    char value[256];
    const ssize_t n = ::getxattr(path.c_str(), name, value, sizeof value);
    return n < 0 ? std::string("<none>") : std::string(value, static_cast<std::size_t>(n));
}

} // namespace

TEST(FileReplace, TheNewFileIsUnseenUntilItReplacesTheOld)
{
    TempDir dir;
    const std::string path = dir.File("photo.jpg");
    WriteFile(path, kOld);
    const ino_t oldInode = Inode(path);
    bool checked = false;
    const Outcome o = Replace(path, kNew, [&] {
        // While written: no name beside the photo, nothing to open.
        EXPECT_EQ(ListDir(dir.Path()), std::vector<std::string>{"photo.jpg"});
        checked = true;
    });
    ASSERT_TRUE(o.commit.Ok()) << o.last.operation << " " << o.last.osError;
    EXPECT_TRUE(checked);
    EXPECT_EQ(ReadFile(path), kNew);
    EXPECT_NE(Inode(path), oldInode);
    EXPECT_EQ(ListDir(dir.Path()), std::vector<std::string>{"photo.jpg"});
}

// Where the file system has no O_TMPFILE: a 0600 file with a short name,
// which goes with the rename; and where it has no exchange, a plain rename.
TEST(FileReplace, FallsBackToANamedFileAndAPlainRename)
{
    TempDir dir;
    const std::string path = dir.File(std::string(255 - 4, 'n') + ".jpg"); // the longest name there is
    WriteFile(path, kOld);
    std::vector<Op> ops;
    ScopedFileHook hook([&](Op op, const CString& name) {
        ops.push_back(op);
        if (op == Op::Create && name.View().find(".nv-") == std::string_view::npos)
            return EOPNOTSUPP; // the nameless file
        return op == Op::Exchange ? EINVAL : 0;
    });
    const Outcome o = Replace(path, kNew, [&] {
        const auto names = ListDir(dir.Path());
        ASSERT_EQ(names.size(), 2u);
        const std::string& temp = names[0];
        EXPECT_TRUE(temp.size() == 16 && temp.starts_with(".nv-") &&
                    temp.find_first_not_of("0123456789abcdef", 4) == std::string::npos)
            << temp;
        struct stat st {};
        ASSERT_EQ(::stat(dir.File(names[0]).c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, 0600u);
    });
    ASSERT_TRUE(o.commit.Ok()) << o.last.operation << " " << o.last.osError;
    EXPECT_EQ(ReadFile(path), kNew);
    EXPECT_EQ(ListDir(dir.Path()).size(), 1u);
    EXPECT_NE(std::find(ops.begin(), ops.end(), Op::Rename), ops.end());
}

TEST(FileReplace, KeepsOwnerModeAttributesAndAcl)
{
    if (!Privileged())
        GTEST_SKIP() << "needs root to give the photo another owner";
    TempDir dir;
    const std::string path = dir.File("photo.jpg");
    WriteFile(path, kOld);
    ASSERT_EQ(::chown(path.c_str(), 12346, 12345), 0);
    ASSERT_EQ(::chmod(path.c_str(), 06751), 0);
    if (::setxattr(path.c_str(), "user.note", "kept", 4, 0) != 0)
        GTEST_SKIP() << "no user extended attributes on the file system of TMPDIR: the replace must keep one";
    const bool acl = NeedTool("setfacl", "it sets the ACL the replace must keep");
    if (acl) {
        ASSERT_EQ(std::system(("setfacl -m u:65534:r " + path).c_str()), 0);
    }
    const std::string aclBefore = Xattr(path, "system.posix_acl_access");
    struct stat before {};
    ASSERT_EQ(::stat(path.c_str(), &before), 0);

    const Outcome o = Replace(path, kNew);
    ASSERT_TRUE(o.commit.Ok()) << o.last.operation << " " << o.last.osError;
    struct stat after {};
    ASSERT_EQ(::stat(path.c_str(), &after), 0);
    EXPECT_EQ(ReadFile(path), kNew);
    EXPECT_EQ(after.st_uid, 12346u);
    EXPECT_EQ(after.st_gid, 12345u);
    EXPECT_EQ(after.st_mode & 07777, before.st_mode & 07777);
    EXPECT_EQ(Xattr(path, "user.note"), "kept");
    EXPECT_EQ(Xattr(path, "system.posix_acl_access"), aclBefore);
    if (acl) {
        EXPECT_NE(fixture::Run("getfacl -cpn " + path).find("user:65534:r--"), std::string::npos);
    }
}

// A user saving their own setuid/setgid file keeps both bits: the mode is
// given after the writes, which clear them.
TEST(FileReplace, AnOwnerKeepsSetuidAndSetgid)
{
    if (!Privileged())
        GTEST_SKIP() << "needs root to act as another user";
    TempDir dir(SharedTempBase());
    ASSERT_EQ(::chmod(dir.Path().c_str(), 0777), 0);
    const std::string path = dir.File("photo.jpg");
    WriteFile(path, kOld);
    ASSERT_EQ(::chown(path.c_str(), kOtherUid, kOtherGid), 0);
    ASSERT_EQ(::chmod(path.c_str(), 06755), 0);
    const int rc = InChild(OtherUser(), [&] {
        const Outcome o = Replace(path, kNew);
        return o.commit.Ok() ? 0 : 10 + o.last.kind;
    });
    ASSERT_EQ(rc, 0);
    struct stat after {};
    ASSERT_EQ(::stat(path.c_str(), &after), 0);
    EXPECT_EQ(after.st_mode & 07777, 06755u);
    EXPECT_EQ(ReadFile(path), kNew);
}

// Another program's change since the stamp is never overwritten: seen by
// the look before the exchange, or (when it comes between that look and
// the exchange) by the look at the old file after it, which swaps back.
TEST(FileReplace, AnotherProgramsChangeIsKept)
{
    struct Case {
        const char* name;
        Op when; // the change happens just before this step
    };
    for (const Case c : {Case{"before the last look", Op::Stat}, Case{"before the exchange", Op::Exchange}}) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const std::string path = dir.File("photo.jpg");
        WriteFile(path, kOld);
        const Bytes theirs = "another program's version";
        bool changed = false;
        {
            int stats = 0;
            ScopedFileHook hook([&](Op op, const CString&) {
                // The first Stat is the one of the site; the one that matters
                // is the look in Commit.
                if (op == c.when && (op != Op::Stat || ++stats == 2) && !changed) {
                    WriteFile(path, theirs);
                    changed = true;
                }
                return 0;
            });
            const Outcome again = Replace(path, kNew);
            EXPECT_EQ(again.commit.kind, CReplaceResult::Changed);
        }
        EXPECT_TRUE(changed);
        EXPECT_EQ(ReadFile(path), theirs);
        EXPECT_EQ(ListDir(dir.Path()), std::vector<std::string>{"photo.jpg"});
    }
}

// When a replace cannot give the file what it had, or the directory does not
// allow it, the reason says so and nothing is left behind.
TEST(FileReplace, TellsWhyAFileIsRewrittenInPlace)
{
    if (!Privileged())
        GTEST_SKIP() << "needs root to act as other users and to mount";
    struct Case {
        const char* name;
        InPlaceReason want;
        std::function<void(const std::string& dir, const std::string& path)> setUp;
        ChildAs as;
        bool checkOnly; // found by Check before anything is written
    };
    const ChildAs other = OtherUser();
    const ChildAs groupMember = OtherUser({12345});
    const Case cases[] = {
        {"hard links",
         InPlaceReason::HardLinks,
         [](const std::string& d, const std::string& p) {
             ASSERT_EQ(::link(p.c_str(), (d + "/b.jpg").c_str()), 0);
         },
         {},
         true},
        {"bind mount", InPlaceReason::MountPoint,
         [](const std::string& d, const std::string& p) {
             WriteFile(d + "/../src.jpg", kOld);
             ASSERT_EQ(::mount((d + "/../src.jpg").c_str(), p.c_str(), nullptr, MS_BIND, nullptr), 0);
         },
         OwnMounts(), true},
        {"another owner, writable by the group", InPlaceReason::OtherOwner,
         [](const std::string&, const std::string& p) {
             ASSERT_EQ(::chown(p.c_str(), 12346, 12345), 0);
             ASSERT_EQ(::chmod(p.c_str(), 0664), 0);
         },
         groupMember, true},
        {"a group that is not ours", InPlaceReason::OtherGroup,
         [](const std::string&, const std::string& p) { ASSERT_EQ(::chown(p.c_str(), kOtherUid, 12345), 0); },
         other, true},
        {"sticky directory of another user", InPlaceReason::StickyDirectory,
         [](const std::string& d, const std::string& p) {
             ASSERT_EQ(::chmod(d.c_str(), 01777), 0);
             ASSERT_EQ(::chown(p.c_str(), 12346, 12346), 0);
             ASSERT_EQ(::chmod(p.c_str(), 0666), 0);
         },
         other, true},
        {"a directory we cannot write", InPlaceReason::DirectoryNotWritable,
         [](const std::string& d, const std::string& p) {
             ASSERT_EQ(::chmod(d.c_str(), 0755), 0);
             ASSERT_EQ(::chown(p.c_str(), kOtherUid, kOtherGid), 0);
         },
         other, false},
        {"no free inodes", InPlaceReason::NoInodes,
         [](const std::string& d, const std::string& p) {
             ASSERT_EQ(::mount("tmpfs", d.c_str(), "tmpfs", 0, "size=1m,nr_inodes=2"), 0);
             WriteFile(p, kOld); // the root and this take both inodes
         },
         OwnMounts(), false},
        {"an attribute only a privileged process may set", InPlaceReason::Attributes,
         [](const std::string&, const std::string& p) {
             ASSERT_EQ(::chown(p.c_str(), kOtherUid, kOtherGid), 0);
             // A file capability: readable by all, set only with CAP_SETFCAP.
             const unsigned char cap[20] = {0, 0, 0, 2, 0, 4, 0, 0}; // v2, cap_net_bind_service
             ASSERT_EQ(::setxattr(p.c_str(), "security.capability", cap, sizeof cap, 0), 0);
         },
         other, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir top(SharedTempBase());
        ASSERT_EQ(::chmod(top.Path().c_str(), 0755), 0);
        const std::string d = top.File("d");
        ASSERT_EQ(::mkdir(d.c_str(), 0777), 0);
        ASSERT_EQ(::chmod(d.c_str(), 0777), 0);
        const std::string path = d + "/photo.jpg";
        WriteFile(path, kOld);
        ASSERT_EQ(::chmod(path.c_str(), 0666), 0);
        const int rc = InChild(c.as.ownMounts ? OwnMounts() : ChildAs(), [&] {
            c.setUp(d, path);
            if (::testing::Test::HasFatalFailure())
                return 80;
            ChildAs user = c.as;
            user.ownMounts = false;
            return InChild(user, [&] {
                CFileSite site;
                CFileStatus st;
                if (!site.Open(CString(path)) || !site.StatFile(st))
                    return 81;
                const InPlaceReason checked = CReplacement::Check(site, st);
                if (c.checkOnly)
                    return checked == c.want ? 0 : 20 + static_cast<int>(checked);
                if (checked != InPlaceReason::None)
                    return 40 + static_cast<int>(checked);
                const Outcome o = Replace(path, kNew);
                if (o.last.kind != CReplaceResult::InPlace)
                    return 60 + o.last.kind;
                if (o.last.reason != c.want)
                    return 20 + static_cast<int>(o.last.reason);
                return ReadFile(path) == kOld && ListDir(d).size() == 1 ? 0 : 82;
            });
        });
        EXPECT_EQ(rc, 0) << "20+: another reason, 40+: Check gave a reason, 60+: the replace did not stop";
    }
}

// The steps a save takes after the rename: a sync of the directory, whose
// failure is given back as the errno for the caller to warn of.
TEST(FileReplace, DirectorySyncFailureIsGivenBack)
{
    TempDir dir;
    const std::string path = dir.File("photo.jpg");
    WriteFile(path, kOld);
    CFileSite site;
    ASSERT_TRUE(site.Open(CString(path)));
    CReplacement r;
    ASSERT_TRUE(r.Create(site).Ok());
    EXPECT_EQ(r.SyncDirectory(), 0);
    ScopedFileHook hook([](Op op, const CString&) { return op == Op::SyncDirectory ? EIO : 0; });
    EXPECT_EQ(r.SyncDirectory(), EIO);
}

// A path whose absolute form is longer than PATH_MAX, and a symbolic link:
// the replace works on the directory it is in, and the link stays a link.
TEST(FileReplace, LongPathsAndSymbolicLinks)
{
    TempDir dir;
    char cwd[4096];
    ASSERT_NE(::getcwd(cwd, sizeof cwd), nullptr);
    ASSERT_EQ(::chdir(dir.Path().c_str()), 0);
    const std::string component(200, 'd');
    for (int i = 0; i < 22; ++i) // 22 * 201 bytes > PATH_MAX
        ASSERT_TRUE(::mkdir(component.c_str(), 0700) == 0 && ::chdir(component.c_str()) == 0);
    WriteFile("photo.jpg", kOld);
    ASSERT_EQ(::symlink("photo.jpg", "link.jpg"), 0);
    const Outcome deep = Replace("link.jpg", kNew);
    EXPECT_TRUE(deep.commit.Ok()) << deep.last.operation << " " << deep.last.osError;
    EXPECT_EQ(ReadFile("photo.jpg"), kNew);
    struct stat st {};
    EXPECT_EQ(::lstat("link.jpg", &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    ASSERT_EQ(::chdir(cwd), 0);
    // Deeper than TempDir's removal goes; rm walks any depth.
    EXPECT_EQ(std::system(("rm -rf " + dir.File(component)).c_str()), 0);
}

// Each step of the replace made to fail in turn: the result says which and
// the original is left as it was, with nothing beside it.
TEST(FileReplace, EveryFailingStepLeavesTheOriginal)
{
    TempDir dir;
    const std::string path = dir.File("photo.jpg");
    std::vector<Op> clean;
    WriteFile(path, kOld);
    {
        ScopedFileHook hook([&](Op op, const CString&) {
            clean.push_back(op);
            return 0;
        });
        ASSERT_TRUE(Replace(path, kNew).commit.Ok());
    }
    for (std::size_t k = 0; k < clean.size(); ++k) {
        SCOPED_TRACE("step " + std::to_string(k));
        WriteFile(path, kOld);
        std::size_t n = 0;
        ScopedFileHook hook([&](Op, const CString&) { return n++ == k ? EIO : 0; });
        Outcome o;
        try {
            o = Replace(path, kNew);
        } catch (const CFileException& e) {
            EXPECT_EQ(e.m_lOsError, EIO); // the write itself, through CFile
            o.last.kind = CReplaceResult::Failed;
        }
        if (clean[k] == Op::Unlink) {
            // After the swap: the new file is in place, and the old one,
            // under the name it could not be removed from, is told.
            EXPECT_TRUE(o.commit.Ok());
            EXPECT_EQ(ReadFile(path), kNew);
            ASSERT_EQ(ListDir(dir.Path()), (std::vector<std::string>{o.left, "photo.jpg"}));
            EXPECT_EQ(ReadFile(dir.File(o.left)), kOld);
            std::remove(dir.File(o.left).c_str());
            continue;
        }
        EXPECT_FALSE(o.last.Ok());
        EXPECT_EQ(ReadFile(path), kOld);
        EXPECT_EQ(ListDir(dir.Path()), std::vector<std::string>{"photo.jpg"});
    }
}
