// SPDX-License-Identifier: MIT
// The copy of a byte range between two files: in the kernel, through the
// buffer where the kernel cannot, with the kernel's short copies, and what
// it reports when a step fails or the source ends early.
#include <cerrno>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "fault_hooks.h"
#include "file_copy.h"
#include "jpeg_builder.h"
#include "temp_dir.h"

using namespace fixture;
using file_faults::Op;

namespace {

// Bytes that show a piece in the wrong place: no two 4 KiB pages alike.
Bytes Noise(std::size_t n, std::uint32_t seed)
{
    Bytes b(n, '\0');
    std::uint32_t x = seed | 1;
    for (auto& c : b) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        c = static_cast<char>(x);
    }
    return b;
}

struct Files {
    TempDir dir;
    CFile from;
    CFile to;
    Bytes source;

    // The source holds `size` bytes; the target starts with 16 bytes of its own.
    Files(std::size_t size, const std::string& targetDir = "")
    {
        source = Noise(size, 7);
        WriteFile(dir.File("from"), source);
        const std::string target = (targetDir.empty() ? dir.Path() : targetDir) + "/norvane-copy-target";
        WriteFile(target, "0123456789abcdef");
        EXPECT_TRUE(from.Open(CString(dir.File("from")), CFile::modeRead));
        EXPECT_TRUE(to.Open(CString(target), CFile::modeWrite));
    }
    ~Files()
    {
        const CString target = to.GetFilePath();
        to.Abort();
        ::unlink(target.GetString());
    }
    Bytes Target() const { return ReadFile(to.GetFilePath().Str()); }
};

// What the target must hold after the source's [at, at + n) went to toAt.
Bytes Expected(const Files& f, std::size_t at, std::size_t toAt, std::size_t n)
{
    Bytes b = "0123456789abcdef";
    if (b.size() < toAt)
        b.resize(toAt, '\0');
    const Bytes piece = f.source.substr(at, n);
    if (b.size() < toAt + piece.size())
        b.resize(toAt + piece.size());
    b.replace(toAt, piece.size(), piece);
    return b;
}

struct Mode {
    const char* name;
    ScopedFileHook::Fn hook; // null: the kernel as it is
    bool buffered;
};

// Every errno for which the kernel says "not here": each turns the copy to
// the buffer. A short copy in every call; the kernel failing only after it
// has copied part of the run.
std::vector<Mode> Modes()
{
    std::vector<Mode> modes = {
        {"kernel", nullptr, false},
        {"short copies", [](Op op, const CString&) { return op == Op::CopyShort; }, false}};
    for (const int err : {EXDEV, ENOSYS, EOPNOTSUPP, EINVAL})
        modes.push_back(
            {"buffer", [err](Op op, const CString&) { return op == Op::CopyRange ? err : 0; }, true});
    auto calls = std::make_shared<int>(0);
    modes.push_back({"kernel, then buffer",
                     [calls](Op op, const CString&) {
                         if (op == Op::CopyShort)
                             return 1;
                         return op == Op::CopyRange && ++*calls > 3 ? EXDEV : 0;
                     },
                     true});
    return modes;
}

TEST(FileCopy, EveryModeCopiesTheRangeExactly)
{
    constexpr std::size_t kBig = 3 * kCopyBufferBytes + 17; // more than one buffer
    const struct {
        std::size_t size, at, toAt, n;
    } cases[] = {
        {70000, 0, 0, 70000},        // a whole file over the target's bytes
        {70000, 1234, 16, 60001},    // a run from the middle, appended
        {70000, 5, 3, 10},           // a few bytes into the target's own
        {kBig, 100, 16, kBig - 100}, // several buffers' worth
        {70000, 70000, 16, 0},       // nothing
        {100, 0, 4096, 100},         // behind the target's end: a hole, then the bytes
    };
    for (const auto& c : cases) {
        for (const auto& mode : Modes()) { // new counters for each case
            SCOPED_TRACE(std::string(mode.name) + ", " + std::to_string(c.n) + " bytes from " +
                         std::to_string(c.at));
            Files f(c.size);
            f.from.Seek(3, CFile::begin);
            std::unique_ptr<ScopedFileHook> hook;
            if (mode.hook)
                hook = std::make_unique<ScopedFileHook>(mode.hook);
            const CopyOutcome out = CopyFileRange(f.from, c.at, f.to, c.toAt, c.n);
            hook.reset();
            EXPECT_TRUE(out.Complete(c.n)) << out.osError;
            EXPECT_EQ(out.copied, c.n);
            EXPECT_EQ(out.buffered, mode.buffered && c.n > 0);
            EXPECT_EQ(f.Target(), Expected(f, c.at, c.toAt, c.n));
            EXPECT_EQ(f.from.Seek(0, CFile::current), 3u) << "the source's position moved";
            EXPECT_EQ(f.to.Seek(0, CFile::current), 0u) << "the target's position moved";
        }
    }
}

TEST(FileCopy, ASourceThatEndsEarlyIsReportedAsShort)
{
    for (const auto& mode : Modes()) {
        SCOPED_TRACE(mode.name);
        Files f(50000);
        std::unique_ptr<ScopedFileHook> hook;
        if (mode.hook)
            hook = std::make_unique<ScopedFileHook>(mode.hook);
        const CopyOutcome out = CopyFileRange(f.from, 40000, f.to, 16, 20000);
        hook.reset();
        EXPECT_FALSE(out.Complete(20000));
        EXPECT_EQ(out.osError, 0);
        EXPECT_EQ(out.copied, 10000u);
        EXPECT_EQ(f.Target(), Expected(f, 40000, 16, 10000));
    }
}

// A failing step stops the copy with its errno; what arrived before it is
// counted, and nothing beyond it is written.
TEST(FileCopy, AFailingStepStopsTheCopyWithItsError)
{
    constexpr std::size_t kSize = 2 * kCopyBufferBytes + 5;
    const struct {
        const char* name;
        ScopedFileHook::Fn hook;
        int error;
        std::size_t copied;
        bool buffered;
    } cases[] = {
        {"kernel copy fails", [](Op op, const CString&) { return op == Op::CopyRange ? EIO : 0; }, EIO, 0,
         false},
        {"kernel copy fails after a short copy",
         [calls = std::make_shared<int>(0)](Op op, const CString&) {
             if (op == Op::CopyShort)
                 return 1;
             return op == Op::CopyRange && ++*calls == 2 ? ENOSPC : 0;
         },
         ENOSPC, kSize / 2, false},
        {"buffer's second read fails",
         [reads = std::make_shared<int>(0)](Op op, const CString&) {
             if (op == Op::CopyRange)
                 return EXDEV;
             return op == Op::Read && ++*reads == 2 ? EIO : 0;
         },
         EIO, kCopyBufferBytes, true},
        {"buffer's first write fails",
         [](Op op, const CString&) { return op == Op::CopyRange ? EXDEV
                                            : op == Op::Write   ? ENOSPC
                                                                : 0; },
         ENOSPC, 0, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Files f(kSize);
        CopyOutcome out;
        {
            ScopedFileHook hook(c.hook);
            out = CopyFileRange(f.from, 0, f.to, 0, kSize);
        }
        EXPECT_FALSE(out.Complete(kSize));
        EXPECT_EQ(out.osError, c.error);
        EXPECT_EQ(out.copied, c.copied);
        EXPECT_EQ(out.buffered, c.buffered);
        Bytes expected = f.source.substr(0, c.copied);
        if (expected.size() < 16)
            expected += Bytes("0123456789abcdef").substr(expected.size());
        EXPECT_EQ(f.Target(), expected);
    }
}

TEST(FileCopy, NoBufferToBeHadIsOutOfMemory)
{
    Files f(5000);
    ScopedFileHook hook([](Op op, const CString&) { return op == Op::CopyRange ? ENOSYS : 0; });
    ScopedAllocHook refuse([](std::size_t) { return true; });
    const CopyOutcome out = CopyFileRange(f.from, 0, f.to, 0, 5000);
    EXPECT_EQ(out.osError, ENOMEM);
    EXPECT_EQ(out.copied, 0u);
    EXPECT_EQ(f.Target(), "0123456789abcdef");
}

// A target opened for reading only: the kernel's refusal is an error, not
// a reason to try the buffer.
TEST(FileCopy, ATargetNotOpenForWritingFails)
{
    Files f(5000);
    CFile readOnly;
    ASSERT_TRUE(readOnly.Open(f.to.GetFilePath(), CFile::modeRead));
    const CopyOutcome out = CopyFileRange(f.from, 0, readOnly, 0, 5000);
    EXPECT_EQ(out.osError, EBADF);
    EXPECT_FALSE(out.buffered);
    EXPECT_EQ(f.Target(), "0123456789abcdef");
}

// Between two file systems the kernel may refuse (EXDEV); the copy is then
// made through the buffer, without any seam.
TEST(FileCopy, BetweenTwoFileSystemsTheCopyArrives)
{
    struct stat shm {
    }, tmp{};
    TempDir probe;
    if (::stat("/dev/shm", &shm) != 0 || ::access("/dev/shm", W_OK) != 0 ||
        ::stat(probe.Path().c_str(), &tmp) != 0 || shm.st_dev == tmp.st_dev)
        GTEST_SKIP() << "no second file system at /dev/shm: the copy between two file systems needs one";
    Files f(kCopyBufferBytes + 999, "/dev/shm");
    const CopyOutcome out = CopyFileRange(f.from, 0, f.to, 0, f.source.size());
    EXPECT_TRUE(out.Complete(f.source.size())) << out.osError;
    EXPECT_EQ(f.Target(), f.source);
}

} // namespace
