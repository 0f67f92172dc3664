// SPDX-License-Identifier: MIT
// The grouped saves of a batch made durable with few syncs: each copy by
// its own (side by side), then the directories of one local file system by
// one sync of it, and each directory by itself wherever that sync fails.
#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <memory>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

#include "batch_save.h"
#include "fault_hooks.h"
#include "file_system_sync.h"
#include "iptc_data.h"
#include "jpeg_builder.h"
#include "photo_read.h"
#include "save_support.h"
#include "temp_dir.h"

using namespace fixture;
using file_faults::Op;

namespace {

Bytes Photo()
{
    return ReadFile(NORVANE_FIXTURES "/exif_iptc.jpg");
}

struct BatchRun {
    std::vector<std::string> failed;  // the files whose report holds an error
    std::vector<std::string> notices; // what the reports say besides
    std::vector<std::string> warnings, errors;
    int fileSystemSyncs = 0, directorySyncs = 0, copyChecks = 0;
};

// Saves a new caption into every file, in one batch, with the hook's
// answers for each operation.
BatchRun SaveAll(const std::vector<std::string>& paths,
                 const std::function<int(Op, const std::string&)>& fail)
{
    BatchRun run;
    // The copies are synced side by side, on the batch's threads.
    std::mutex counting;
    ScopedFileHook hook([&](Op op, const CString& path) {
        const std::lock_guard<std::mutex> lock(counting);
        run.fileSystemSyncs += op == Op::SyncFileSystem;
        run.directorySyncs += op == Op::SyncDirectory;
        run.copyChecks += op == Op::Flush;
        return fail(op, std::string(path.View()));
    });
    norvane::ops::BatchSave batch(false, [&](const norvane::ops::FileReport& r) {
        if (!r.errors.empty())
            run.failed.push_back(r.path);
        run.notices.insert(run.notices.end(), r.notices.begin(), r.notices.end());
        run.warnings.insert(run.warnings.end(), r.warnings.begin(), r.warnings.end());
        run.errors.insert(run.errors.end(), r.errors.begin(), r.errors.end());
    });
    for (const auto& path : paths) {
        norvane::ops::SaveRequest request;
        request.path = path;
        IptcOutcome why;
        EXPECT_TRUE(norvane::ops::LoadForSave(batch, request, false, why)) << path << ": " << why.Message();
        request.record.m_strCaption = "batched";
        norvane::ops::FileReport report;
        report.path = path;
        batch.Save(std::move(request), std::move(report));
    }
    batch.Finish();
    return run;
}

std::string CaptionOf(const std::string& path)
{
    CIptcData r;
    EXPECT_TRUE(r.LoadFromFile(CString(path))) << path;
    return std::string(r.m_strCaption.View());
}

TEST(BatchSync, OneSyncOfTheFileSystemStandsForItsDirectories)
{
    TempDir top;
    const int fd = ::open(top.Path().c_str(), O_RDONLY | O_DIRECTORY);
    const bool shared = CanSyncFileSystem(fd);
    ::close(fd);
    std::vector<std::string> oneDir, threeDirs;
    for (int i = 0; i < 6; ++i)
        oneDir.push_back(top.File("p" + std::to_string(i) + ".jpg"));
    for (const char* d : {"a", "b", "c"}) {
        ::mkdir(top.File(d).c_str(), 0755);
        threeDirs.push_back(top.File(std::string(d) + "/p.jpg"));
    }
    const auto none = [](Op, const std::string&) { return 0; };
    const auto onlyOn = [](Op when, const std::string& file) {
        return [=](Op op, const std::string& path) {
            return op == when && path.find(file) != std::string::npos ? EIO : 0;
        };
    };
    // The sync of the file system fails, and then folder b's own.
    const auto foldersFail = [](Op op, const std::string& path) {
        if (op == Op::SyncFileSystem)
            return EIO;
        return op == Op::SyncDirectory && path.find("/b/") != std::string::npos ? EIO : 0;
    };
    const struct {
        const char* name;
        const std::vector<std::string>* files;
        std::function<int(Op, const std::string&)> fail;
        int fileSystemSyncs, directorySyncs; // when the file system can be synced whole
        std::vector<std::string> failed;     // file names
        std::size_t notices;
    } cases[] = {
        {"one folder: synced by itself", &oneDir, none, 0, 1, {}, 0},
        {"three folders: one sync of the file system for them", &threeDirs, none, 1, 0, {}, 0},
        {"the file system's sync fails: each folder synced itself",
         &threeDirs,
         onlyOn(Op::SyncFileSystem, ""),
         1,
         3,
         {},
         0},
        {"one copy's sync fails: that photo alone",
         &oneDir,
         onlyOn(Op::Flush, "p3.jpg"),
         0,
         1,
         {"p3.jpg"},
         0},
        {"a folder's own sync fails after the file system's: said for its photo",
         &threeDirs,
         foldersFail,
         1,
         3,
         {},
         1},
    };
    for (const auto& c : cases) {
        for (const auto& f : *c.files)
            WriteFile(f, Photo());
        const BatchRun r = SaveAll(*c.files, c.fail);
        EXPECT_EQ(r.copyChecks, static_cast<int>(c.files->size())) << c.name;
        if (shared) {
            EXPECT_EQ(r.fileSystemSyncs, c.fileSystemSyncs) << c.name;
            EXPECT_EQ(r.directorySyncs, c.directorySyncs) << c.name;
        } else {
            EXPECT_EQ(r.fileSystemSyncs, 0) << c.name;
        }
        std::vector<std::string> failed;
        for (const auto& f : r.failed)
            failed.push_back(f.substr(f.rfind('/') + 1));
        EXPECT_EQ(failed, c.failed) << c.name;
        if (shared) {
            EXPECT_EQ(r.notices.size(), c.notices) << c.name;
        }
        for (const auto& f : *c.files) {
            const bool fails =
                std::find(failed.begin(), failed.end(), f.substr(f.rfind('/') + 1)) != failed.end();
            EXPECT_EQ(CaptionOf(f), fails ? "Fishing boats in the harbour" : "batched")
                << c.name << ": " << f;
        }
    }
}

// A disk that has no room for one more copy among the batch's: what is
// written goes in place and that photo is tried again alone; only a photo
// that finds no room even so fails.
TEST(BatchSync, APhotoWithNoRoomIsTriedAgainAlone)
{
    TempDir top;
    std::vector<std::string> files;
    for (int i = 0; i < 6; ++i)
        files.push_back(top.File("p" + std::to_string(i) + ".jpg"));
    // The first `times` such operations on p3 fail with err.
    const auto onP3 = [](std::vector<Op> ops, int err, int times) {
        auto count = std::make_shared<int>(0);
        return [=](Op op, const std::string& path) {
            if (path.find("p3.jpg") == std::string::npos ||
                std::find(ops.begin(), ops.end(), op) == ops.end())
                return 0;
            return ++*count <= times ? err : 0;
        };
    };
    const struct {
        const char* name;
        std::function<int(Op, const std::string&)> fail;
        std::vector<std::string> failed;
    } cases[] = {
        {"its copy's write", onP3({Op::Write, Op::CopyRange}, ENOSPC, 1), {}},
        {"its copy's sync", onP3({Op::Flush}, ENOSPC, 1), {}},
        {"over the quota", onP3({Op::Write, Op::CopyRange}, EDQUOT, 1), {}},
        {"no room even alone", onP3({Op::Write, Op::CopyRange}, ENOSPC, 2), {"p3.jpg"}},
        {"another error is not tried again", onP3({Op::Flush}, EIO, 1), {"p3.jpg"}},
    };
    for (const auto& c : cases) {
        for (const auto& f : files)
            WriteFile(f, Photo());
        const BatchRun r = SaveAll(files, c.fail);
        std::vector<std::string> failed;
        for (const auto& f : r.failed)
            failed.push_back(f.substr(f.rfind('/') + 1));
        EXPECT_EQ(failed, c.failed) << c.name;
        for (const auto& f : files) {
            const bool fails =
                std::find(failed.begin(), failed.end(), f.substr(f.rfind('/') + 1)) != failed.end();
            EXPECT_EQ(CaptionOf(f), fails ? "Fishing boats in the harbour" : "batched")
                << c.name << ": " << f;
        }
        EXPECT_EQ(ListDir(top.Path()).size(), files.size()) << c.name << ": a copy was left";
    }
}

// The old photo, swapped out, whose hidden name cannot be removed: said at
// once, tried again at the end of the run, and a failure of the run when it
// is still there (the photo itself is saved).
TEST(BatchSync, AnOldPhotoLeftUnderItsHiddenNameIsSaidAndTriedAgain)
{
    TempDir top;
    std::vector<std::string> files;
    for (int i = 0; i < 4; ++i)
        files.push_back(top.File("p" + std::to_string(i) + ".jpg"));
    for (const int times : {1, 2}) {
        SCOPED_TRACE(times == 1 ? "removed at the end" : "still there at the end");
        for (const auto& f : files)
            WriteFile(f, Photo());
        int unlinks = 0;
        const BatchRun r = SaveAll(files, [&](Op op, const std::string& path) {
            // The swap's unlink names the photo, the second try the copy.
            const bool p2 = path.find("p2.jpg") != std::string::npos || path.starts_with(".nv-");
            return op == Op::Unlink && p2 && ++unlinks <= times ? EIO : 0;
        });
        for (const auto& f : files)
            EXPECT_EQ(CaptionOf(f), "batched") << f;
        ASSERT_EQ(r.warnings.size(), 1u);
        const auto names = ListDir(top.Path());
        std::string hidden;
        for (const auto& n : names)
            if (n.starts_with(".nv-"))
                hidden = n;
        const std::string said = "the photo as it was is left beside it in the hidden file ";
        EXPECT_TRUE(r.warnings[0].starts_with(said + ".nv-")) << r.warnings[0];
        EXPECT_TRUE(r.warnings[0].ends_with(" (unlink failed: Input/output error); tried again at the end of "
                                            "the run"))
            << r.warnings[0];
        if (times == 1) {
            EXPECT_EQ(hidden, "");
            EXPECT_TRUE(r.failed.empty());
            continue;
        }
        ASSERT_NE(hidden, "");
        EXPECT_EQ(ReadFile(top.File(hidden)), Photo()) << "the hidden file is not the old photo";
        EXPECT_EQ(r.failed, std::vector<std::string>{files[2]});
        EXPECT_EQ(r.errors, std::vector<std::string>{"saved, but " + said + hidden +
                                                     " (unlink failed: Input/output error)"});
        std::remove(top.File(hidden).c_str());
    }
}

} // namespace
