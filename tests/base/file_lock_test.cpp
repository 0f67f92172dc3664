// SPDX-License-Identifier: MIT
// The lock that makes saves of one photo by several processes run one
// after the other: a bounded wait, the re-check that follows a replace of
// the file by its holder, and a second lock in the same process.
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "fault_hooks.h"
#include "file_lock.h"
#include "jpeg_builder.h"
#include "save_support.h"
#include "temp_dir.h"

using namespace fixture;

namespace {

// A child that takes the lock, tells the parent, and holds it until the
// parent writes a byte; then runs `before` and lets go.
struct Holder {
    pid_t pid = -1;
    int go[2] = {-1, -1};

    Holder(const std::string& path, const std::function<void()>& beforeUnlock = {})
    {
        int ready[2];
        EXPECT_EQ(::pipe(ready), 0);
        EXPECT_EQ(::pipe(go), 0);
        pid = ::fork();
        if (pid == 0) {
            CFileLock lock;
            const bool locked = lock.Lock(CString(path), 1000) == CFileLock::Result::Locked;
            (void)!::write(ready[1], locked ? "L" : "F", 1);
            char c;
            (void)!::read(go[0], &c, 1);
            if (beforeUnlock)
                beforeUnlock();
            ::_exit(0);
        }
        char c = 0;
        EXPECT_EQ(::read(ready[0], &c, 1), 1);
        EXPECT_EQ(c, 'L');
        ::close(ready[0]);
        ::close(ready[1]);
    }
    void Release() { (void)!::write(go[1], "g", 1); }
    ~Holder()
    {
        Release();
        ::waitpid(pid, nullptr, 0);
        ::close(go[0]);
        ::close(go[1]);
    }
};

// Whether another process could take the lock on what path names now.
bool FreeForOthers(const std::string& path)
{
    const int fd = ::open(path.c_str(), O_RDONLY);
    const bool free = fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) == 0;
    ::close(fd);
    return free;
}

bool FreeInChild(const std::string& path)
{
    const pid_t pid = ::fork();
    if (pid == 0)
        ::_exit(FreeForOthers(path) ? 0 : 1);
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

} // namespace

TEST(FileLock, ASecondHolderWaitsABoundedTime)
{
    TempDir dir;
    const std::string path = dir.File("photo.jpg");
    WriteFile(path, "x");
    Holder holder(path);
    CFileLock lock;
    EXPECT_EQ(lock.Lock(CString(path), 100), CFileLock::Result::Busy);
    EXPECT_FALSE(lock.IsLocked());
    holder.Release();
    EXPECT_EQ(lock.Lock(CString(path), 5000), CFileLock::Result::Locked);
    EXPECT_FALSE(FreeInChild(path));
    lock.Unlock();
    EXPECT_TRUE(FreeInChild(path));
}

// The holder replaces the file (a new inode at the path) before it lets go:
// the waiter then holds the new file, not the old one it waited on.
TEST(FileLock, FollowsAReplaceByTheHolder)
{
    TempDir dir;
    const std::string path = dir.File("photo.jpg");
    WriteFile(path, "old");
    Holder holder(path, [&] {
        WriteFile(dir.File("new"), "new");
        std::rename(dir.File("new").c_str(), path.c_str());
    });
    const pid_t waiter = ::fork();
    if (waiter == 0) {
        CFileLock lock;
        if (lock.Lock(CString(path), 5000) != CFileLock::Result::Locked)
            ::_exit(1);
        ::_exit(FreeInChild(path) || ReadFile(path) != "new" ? 2 : 0);
    }
    ::usleep(50000); // the waiter is waiting on the old file
    holder.Release();
    int status = 0;
    ::waitpid(waiter, &status, 0);
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "1: not locked, 2: the new file was not the one locked";
}

TEST(FileLock, ASecondLockInTheSameProcessIsGrantedAtOnce)
{
    TempDir dir;
    const std::string path = dir.File("photo.jpg");
    WriteFile(path, "x");
    CFileLock outer;
    ASSERT_EQ(outer.Lock(CString(path), 100), CFileLock::Result::Locked);
    {
        CFileLock inner;
        EXPECT_EQ(inner.Lock(CString(path), 0), CFileLock::Result::Locked);
    }
    EXPECT_FALSE(FreeInChild(path)) << "the inner lock let go of the outer one";
    outer.Unlock();
    EXPECT_TRUE(FreeInChild(path));
}

// Threads of one process take turns as processes do; the thread that holds
// the photo is the one granted a second lock.
TEST(FileLock, AnotherThreadWaitsItsTurn)
{
    TempDir dir;
    const std::string path = dir.File("photo.jpg");
    WriteFile(path, "x");
    CFileLock held;
    ASSERT_EQ(held.Lock(CString(path), 100), CFileLock::Result::Locked);
    std::thread([&] {
        CFileLock lock;
        EXPECT_EQ(lock.Lock(CString(path), 100), CFileLock::Result::Busy);
        EXPECT_FALSE(lock.IsLocked());
    }).join();
    EXPECT_FALSE(held.Wanted());
    std::atomic<bool> got{false};
    std::thread waiter([&] {
        CFileLock lock;
        got = lock.Lock(CString(path), 5000) == CFileLock::Result::Locked;
        EXPECT_FALSE(FreeInChild(path));
    });
    while (!held.Wanted())
        std::this_thread::yield();
    EXPECT_FALSE(got);
    held.Unlock();
    waiter.join();
    EXPECT_TRUE(got);
    EXPECT_TRUE(FreeInChild(path));
}

// A holder of a higher photo only tries a lower one: it is told so at once
// rather than wait, and waits for a higher one as ever.
TEST(FileLock, BelowTheOrderGivenItIsOnlyTried)
{
    TempDir dir;
    const std::string path = dir.File("photo.jpg");
    WriteFile(path, "x");
    Holder holder(path);
    const CFileLock::Key key = [&] {
        struct stat st {};
        ::stat(path.c_str(), &st);
        return CFileLock::Key{static_cast<ULONGLONG>(st.st_dev), static_cast<ULONGLONG>(st.st_ino)};
    }();
    CFileLock lock;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(lock.Lock(CString(path), 5000, nullptr, &key), CFileLock::Result::WouldWait);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(4));
    const CFileLock::Key below{key.dev, key.ino - 1};
    std::thread release([&] {
        ::usleep(50000);
        holder.Release();
    });
    EXPECT_EQ(lock.Lock(CString(path), 5000, nullptr, &below), CFileLock::Result::Locked);
    release.join();
}

TEST(FileLock, FailuresSayWhy)
{
    TempDir dir;
    CFileLock lock;
    int err = 0;
    EXPECT_EQ(lock.Lock(CString(dir.File("missing.jpg")), 100, &err), CFileLock::Result::Failed);
    EXPECT_EQ(err, ENOENT);
    const std::string path = dir.File("photo.jpg");
    WriteFile(path, "x");
    ScopedFileHook hook(
        [](file_faults::Op op, const CString&) { return op == file_faults::Op::Lock ? EIO : 0; });
    EXPECT_EQ(lock.Lock(CString(path), 100, &err), CFileLock::Result::Failed);
    EXPECT_EQ(err, EIO);
}
