// SPDX-License-Identifier: MIT
// The save under failure: every step of the file layer made to fail in
// turn, and a saving process killed at random moments. Afterwards the
// photo is always whole: the old file, or (where the replace had already
// happened) exactly the new one; never anything in between.
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>
#include <random>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "iptc_data.h"
#include "jpeg_builder.h"
#include "save_support.h"
#include "temp_dir.h"

using namespace fixture;
using file_faults::Op;

namespace {

const char* OpName(Op op)
{
    switch (op) {
    case Op::Read: return "read";
    case Op::Write: return "write";
    case Op::Seek: return "seek";
    case Op::GetLength: return "status";
    case Op::SetLength: return "length change";
    case Op::Flush: return "sync";
    case Op::Close: return "close";
    case Op::Create: return "create";
    case Op::OpenWrite: return "open for writing";
    case Op::Rename: return "rename";
    case Op::SetMode: return "permission change";
    case Op::SyncDirectory: return "directory sync";
    case Op::Lock: return "lock";
    case Op::Stat: return "stamp";
    case Op::Link: return "link";
    case Op::SetOwner: return "owner change";
    case Op::CopyAttributes: return "attribute copy";
    case Op::Exchange: return "exchange";
    case Op::CopyRange: return "kernel copy";
    case Op::CopyShort: return "short kernel copy";
    case Op::SyncFileSystem: return "file system sync";
    case Op::Unlink: return "unlink";
    case Op::Journal: return "journal";
    }
    return "?";
}

CIptcData NewRecord()
{
    CIptcData r;
    r.m_strCaption = "after the failure";
    r.m_strByline = "Kari Nordmann";
    r.m_saKeywords.Add("harbour");
    return r;
}

struct Attempt {
    BOOL ok = FALSE;
    IptcOutcome outcome;
    Bytes after;
    std::vector<std::string> files;
    std::vector<Op> ops;
};

// How the new file reaches the disk: through a new copy (its image data
// copied in the kernel, or with the kernel refusing, through the copy's
// buffer), or in place (every temporary file refused).
enum class Way { Replace, Buffered, InPlace };

// One save of the fixture with the hook failing the operation numbered
// failAt (none for -1).
Attempt SaveWithFault(const Bytes& before, int failAt, Way way, BOOL create)
{
    TempDir dir;
    const std::string path = dir.File("photo.jpg");
    WriteFile(path, before);
    Attempt a;
    {
        ScopedFileHook hook([&](Op op, const CString&) {
            if (way == Way::InPlace && op == Op::Create)
                return EACCES;
            if (way == Way::Buffered && op == Op::CopyRange)
                return EXDEV;
            const int n = static_cast<int>(a.ops.size());
            a.ops.push_back(op);
            if (n != failAt)
                return 0;
            return op == Op::Write ? ENOSPC : EIO;
        });
        CIptcData record = NewRecord();
        a.ok = record.SaveToFile(CString(path), &a.outcome, create);
    }
    a.after = ReadFile(path);
    a.files = ListDir(dir.Path());
    return a;
}

// A photo larger than the head's first read, so that its image data is
// copied.
Bytes LargePhoto()
{
    return "\xFF\xD8" + Jfif() + Segment(0xED, Photoshop({IptcResource({Ds(120, "old")})})) +
           Segment(0xDA, Bytes("\x01\x01\x00\x00\x3F\x00", 6)) + Bytes(300000, '\x5A') + "\xFF\xD9";
}

} // namespace

TEST(SaveFaults, EveryFailingStepLeavesTheOriginalAndReachesTheCaller)
{
    int points = 0;
    int damaged = 0;
    // A block replaced, one created in a file without, and a block replaced
    // in a photo whose image data is copied.
    const struct {
        const char* name;
        Bytes bytes;
        BOOL create;
    } photos[] = {
        {"exif_iptc.jpg", ReadFile(NORVANE_FIXTURES "/exif_iptc.jpg"), FALSE},
        {"plain_jfif.jpg", ReadFile(NORVANE_FIXTURES "/plain_jfif.jpg"), TRUE},
        {"large", LargePhoto(), FALSE},
    };
    for (const auto& photo : photos) {
        for (const Way way : {Way::Replace, Way::Buffered, Way::InPlace}) {
            const Bytes& before = photo.bytes;
            const bool inPlace = way == Way::InPlace;
            const Attempt clean = SaveWithFault(before, -1, way, photo.create);
            ASSERT_TRUE(clean.ok);
            EXPECT_EQ(clean.outcome.status, inPlace ? IptcStatus::SavedInPlace : IptcStatus::Saved);
            if (inPlace) {
                EXPECT_EQ(clean.outcome.Message(),
                          "saved in place (no new file can be made in the directory)");
            }
            const Bytes expectedNew = clean.after;
            ASSERT_NE(expectedNew, before);
            // Operations before the open for writing belong to the read.
            const auto openWrite = std::find(clean.ops.begin(), clean.ops.end(), Op::OpenWrite);
            ASSERT_NE(openWrite, clean.ops.end());
            const auto readSteps = static_cast<int>(openWrite - clean.ops.begin());
            // The large photo's image data goes through the kernel's copy,
            // or through the buffer's reads and writes.
            if (std::string(photo.name) == "large" && !inPlace) {
                const Op copyStep = way == Way::Replace ? Op::CopyRange : Op::Read;
                EXPECT_NE(std::find(openWrite, clean.ops.end(), copyStep), clean.ops.end());
            }
            for (int k = 0; k < static_cast<int>(clean.ops.size()); ++k) {
                const Op op = clean.ops[static_cast<std::size_t>(k)];
                SCOPED_TRACE(std::string(photo.name) +
                             (inPlace                ? ", in place, "
                              : way == Way::Buffered ? ", buffered, "
                                                     : ", replace, ") +
                             "step " + std::to_string(k) + " (" + OpName(op) + ")");
                const Attempt a = SaveWithFault(before, k, way, photo.create);
                ++points;
                const bool journalEnd =
                    op == Op::Journal &&
                    std::find(clean.ops.begin() + k + 1, clean.ops.end(), Op::Journal) == clean.ops.end();
                if (!journalEnd) {
                    EXPECT_EQ(a.files, std::vector<std::string>{"photo.jpg"}) << "a temporary file was left";
                }
                if (op == Op::Create || op == Op::Lock || op == Op::CopyShort) {
                    // No new copy: the save goes on in place, says so, and
                    // succeeds. No lock: the save goes on without. A short
                    // copy is carried on where it stopped.
                    EXPECT_TRUE(a.ok);
                    EXPECT_EQ(a.outcome.status,
                              op == Op::Create || inPlace ? IptcStatus::SavedInPlace : IptcStatus::Saved);
                    EXPECT_EQ(a.after, expectedNew);
                    continue;
                }
                if (journalEnd) {
                    // The journal's removal after the photo is synced: the
                    // save is done; the next look finds the journal's photo
                    // whole and new, and only removes it.
                    EXPECT_TRUE(a.ok);
                    EXPECT_EQ(a.outcome.status, IptcStatus::SavedInPlace);
                    EXPECT_EQ(a.after, expectedNew);
                    continue;
                }
                if (op == Op::Unlink) {
                    // After the swap the old photo's hidden name stays; the
                    // try again at the end of the save removes it.
                    EXPECT_TRUE(a.ok);
                    EXPECT_EQ(a.outcome.status, IptcStatus::Saved);
                    EXPECT_EQ(a.outcome.leftover, "");
                    EXPECT_EQ(a.after, expectedNew);
                    continue;
                }
                if (op == Op::SyncDirectory) {
                    // After the rename: the photo is the new one, and the
                    // save a success with a warning.
                    EXPECT_TRUE(a.ok);
                    EXPECT_EQ(a.outcome.status, IptcStatus::SavedNotDurable);
                    EXPECT_EQ(a.outcome.Message(),
                              "saved, but the change may not yet be durable (directory sync "
                              "failed: Input/output error)");
                    EXPECT_EQ(a.after, expectedNew);
                    continue;
                }
                EXPECT_FALSE(a.ok) << "the failure did not reach the caller";
                if (op == Op::OpenWrite) {
                    EXPECT_EQ(a.outcome.status, IptcStatus::CannotOpen);
                    EXPECT_EQ(a.outcome.osError, EIO);
                } else {
                    // The failing operation by name and its error, as the
                    // command line prints them.
                    const int err = op == Op::Write ? ENOSPC : EIO;
                    EXPECT_EQ(a.outcome.status,
                              k < readSteps ? IptcStatus::ReadFailed : IptcStatus::WriteFailed);
                    EXPECT_EQ(a.outcome.osError, err);
                    EXPECT_EQ(a.outcome.Message(), a.outcome.operation + ": " + std::strerror(err));
                    EXPECT_EQ(a.outcome.operation.substr(a.outcome.operation.size() - 7), " failed");
                }
                // After the in-place sync (close) the new file is complete;
                // before, the old one.
                const bool committed = inPlace && op == Op::Close && k > 3;
                const Bytes& expected = committed ? expectedNew : before;
                if (a.after != expected)
                    ++damaged;
                EXPECT_EQ(a.after, expected);
            }
        }
    }
    std::cout << "[ figures  ] injection points=" << points << " damaged=" << damaged << '\n';
    EXPECT_GE(points, 50);
    EXPECT_EQ(damaged, 0);
}

// A child process saves a large file and is killed at a random moment; the
// file must then be exactly the old or exactly the new version.
TEST(SaveFaults, AKilledSaveLeavesTheOldOrTheNewFile)
{
    const char* env = std::getenv("NORVANE_CRASH_RUNS");
#if defined(__SANITIZE_ADDRESS__)
    const int defaultRuns = 10; // each save is several times slower here
#else
    const int defaultRuns = 20;
#endif
    const int runs = env ? std::atoi(env) : defaultRuns;
    const Bytes scan(2 * 1024 * 1024, '\x5A');
    const Bytes old = "\xFF\xD8" + Jfif() + Segment(0xED, Photoshop({IptcResource({Ds(120, "old")})})) +
                      Segment(0xDA, Bytes("\x01\x01\x00\x00\x3F\x00", 6)) + scan + "\xFF\xD9";

    TempDir dir;
    const std::string path = dir.File("big.jpg");
    // The new version, and how long one save takes (the quickest of three).
    auto took = std::chrono::steady_clock::duration::max();
    for (int i = 0; i < 3; ++i) {
        WriteFile(path, old);
        const auto t0 = std::chrono::steady_clock::now();
        CIptcData r = NewRecord();
        ASSERT_TRUE(r.SaveToFile(CString(path)));
        took = std::min(took, std::chrono::steady_clock::now() - t0);
    }
    const Bytes fresh = ReadFile(path);
    ASSERT_NE(fresh, old);

    std::mt19937 rng(12345);
    const auto span = std::chrono::duration_cast<std::chrono::microseconds>(took).count() * 6 / 5 + 1;
    std::uniform_int_distribution<long long> delay(0, span);
    int olds = 0, news = 0, torn = 0, leftovers = 0;
    for (int i = 0; i < runs; ++i) {
        WriteFile(path, old);
        int started[2];
        ASSERT_EQ(::pipe(started), 0);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            CIptcData r = NewRecord();
            const char go = 1;
            (void)!::write(started[1], &go, 1);
            r.SaveToFile(CString(path));
            ::_exit(0);
        }
        // The moment is drawn over the save itself, not the fork.
        char go = 0;
        (void)!::read(started[0], &go, 1);
        ::close(started[0]);
        ::close(started[1]);
        std::this_thread::sleep_for(std::chrono::microseconds(delay(rng)));
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);
        const Bytes now = ReadFile(path);
        if (now == old)
            ++olds;
        else if (now == fresh)
            ++news;
        else
            ++torn;
        // The new copy has no name until just before the swap: only a kill
        // in those few system calls leaves a name behind, and what it names
        // is a whole file (the new copy, or the old file swapped out).
        bool left = false;
        for (const auto& name : ListDir(dir.Path()))
            if (name != "big.jpg") {
                ++leftovers;
                left = true;
                const Bytes bytes = ReadFile(dir.File(name));
                EXPECT_TRUE(bytes == old || bytes == fresh) << name << " is " << bytes.size() << " bytes";
            }
        // The next save of the photo removes what the killed one left.
        if (left) {
            CIptcData r = NewRecord();
            EXPECT_TRUE(r.SaveToFile(CString(path)));
            EXPECT_EQ(ListDir(dir.Path()), std::vector<std::string>{"big.jpg"});
        }
    }
    std::cout << "[ figures  ] crash runs=" << runs << " old=" << olds << " new=" << news << " torn=" << torn
              << " temporary files left by a kill=" << leftovers << " (save took "
              << std::chrono::duration_cast<std::chrono::milliseconds>(took).count() << " ms)\n";
    EXPECT_EQ(torn, 0);
    // Kills land all over the save; most of it runs before the copy has a
    // name, so a leftover is the exception.
    EXPECT_LE(leftovers * 2, runs);
}

// A photo with another hard link is rewritten in place. A kill before each
// operation of the save in turn (the writes over the photo among them):
// the next load puts the old bytes back from the journal where the kill
// tore the photo, says so, and leaves the old photo or the new one under
// both names, and nothing beside them.
TEST(SaveFaults, AKillAtEveryStepOfASaveInPlaceLeavesTheOldOrTheNewPhoto)
{
    const Bytes old = LargePhoto();
    TempDir dir;
    const std::string path = dir.File("photo.jpg");
    const std::string link = dir.File("link.jpg");
    auto fresh = [&] {
        std::remove(path.c_str());
        std::remove(link.c_str());
        WriteFile(path, old);
        ASSERT_EQ(::link(path.c_str(), link.c_str()), 0);
    };
    // Many small writes, so that a kill can fall between two of them.
    auto save = [&] {
        CIptcData r = NewRecord();
        for (int i = 0; i < 400; ++i)
            r.m_saKeywords.Add(CString(("keyword " + std::to_string(i)).c_str()));
        IptcOutcome o;
        return r.SaveToFile(CString(path), &o) && o.status == IptcStatus::SavedInPlace;
    };
    fresh();
    int steps = 0;
    {
        ScopedFileHook count([&](Op, const CString&) {
            ++steps;
            return 0;
        });
        ASSERT_TRUE(save());
    }
    const Bytes updated = ReadFile(path);
    ASSERT_NE(updated, old);
    int olds = 0, news = 0, putBack = 0;
    for (int k = 0; k < steps; ++k) {
        SCOPED_TRACE("killed before step " + std::to_string(k));
        fresh();
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            int n = 0;
            ScopedFileHook kill([&](Op, const CString&) {
                if (n++ == k)
                    ::raise(SIGKILL);
                return 0;
            });
            ::_exit(save() ? 0 : 1);
        }
        int status = 0;
        ::waitpid(child, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status));
        CIptcData loaded;
        IptcOutcome o;
        loaded.LoadFromFile(CString(link), &o);
        putBack += o.putBack;
        const Bytes now = ReadFile(path);
        EXPECT_TRUE(now == old || now == updated) << now.size() << " bytes";
        olds += now == old;
        news += now == updated;
        EXPECT_EQ(ReadFile(link), now);
        EXPECT_EQ(ListDir(dir.Path()), (std::vector<std::string>{"link.jpg", "photo.jpg"}));
    }
    std::cout << "[ figures  ] kills in place=" << steps << " old=" << olds << " new=" << news
              << " put back from the journal=" << putBack << '\n';
    EXPECT_EQ(olds + news, steps);
    EXPECT_GT(putBack, 0) << "no kill fell between the writes over the photo";
}
