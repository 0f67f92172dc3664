// SPDX-License-Identifier: MIT
#include "copy_names.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

namespace copy_names {

namespace {

std::string Hex(std::uint64_t v)
{
    char name[20];
    std::snprintf(name, sizeof name, ".nv-%012llx", static_cast<unsigned long long>(v & 0xFFFFFFFFFFFFull));
    return name;
}

std::uint64_t Random()
{
    static std::atomic<unsigned> counter{0};
    std::uint64_t v = 0;
    if (::getrandom(&v, sizeof v, GRND_NONBLOCK) == static_cast<ssize_t>(sizeof v))
        return v;
    const auto tick = static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
    return tick ^ (static_cast<std::uint64_t>(::getpid()) << 24) ^ (counter++ * 0x9E3779B97F4A7C15ull);
}

// Whether the name holds a copy a save left, with the file open and locked
// in fd when it does (so that it is the one removed).
// `gone` when there is no such name at all: a save takes the first of the
// photo's names that is free, so none behind it was taken either.
bool IsStray(int dirFd, const std::string& copy, int& fd, bool& gone)
{
    fd = -1;
    struct stat st {};
    gone = ::fstatat(dirFd, copy.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 && errno == ENOENT;
    if (gone || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid() || st.st_nlink != 1)
        return false;
    fd = ::openat(dirFd, copy.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    struct stat opened {};
    // A live save holds the lock of the old photo it swapped out; a file
    // system without locks cannot tell, and then nothing counts as left.
    if (fd >= 0 && ::fstat(fd, &opened) == 0 && opened.st_ino == st.st_ino && opened.st_dev == st.st_dev &&
        ::flock(fd, LOCK_EX | LOCK_NB) == 0)
        return true;
    if (fd >= 0)
        ::close(fd);
    fd = -1;
    return false;
}

} // namespace

std::string ForAttempt(const std::string& name, int attempt)
{
    if (attempt >= kOwnNames)
        return Hex(Random());
    // FNV-1a over the name and the attempt.
    std::uint64_t h = 0xCBF29CE484222325ull;
    auto mix = [&](unsigned char c) {
        h ^= c;
        h *= 0x100000001B3ull;
    };
    for (const char c : name)
        mix(static_cast<unsigned char>(c));
    mix(static_cast<unsigned char>(attempt));
    return Hex(h ^ (h >> 48));
}

std::vector<std::string> Strays(int dirFd, const std::string& name)
{
    std::vector<std::string> found;
    for (int k = 0; k < kOwnNames; ++k) {
        const std::string copy = ForAttempt(name, k);
        int fd = -1;
        bool gone = false;
        if (IsStray(dirFd, copy, fd, gone)) {
            found.push_back(copy);
            ::close(fd);
        } else if (gone) {
            break;
        }
    }
    return found;
}

int RemoveStrays(int dirFd, const std::string& name)
{
    int first = 0;
    for (int k = 0; k < kOwnNames; ++k) {
        const std::string copy = ForAttempt(name, k);
        int fd = -1;
        bool gone = false;
        if (!IsStray(dirFd, copy, fd, gone)) {
            if (gone)
                break;
            continue;
        }
        if (::unlinkat(dirFd, copy.c_str(), 0) != 0 && first == 0)
            first = errno;
        ::close(fd);
    }
    return first;
}

} // namespace copy_names
