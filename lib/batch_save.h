// SPDX-License-Identifier: MIT
// The saves of one set run, done together: the new files are written a
// bounded number at a time, made durable together, then put in place one
// by one, and each directory is synced once. A disk found full on the way
// ends the grouping: what is written goes in place, and the rest of the
// run saves one photo at a time, as single saves would. What each file's save gives
// is reported in the order of the files, as a save one after another would.
#pragma once

#include <condition_variable>
#include <ctime>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "file_lock.h"
#include "file_stamp.h"
#include "iptc_data.h"
#include "save_steps.h"

namespace norvane::ops {

// What is said about one file: lines for standard error and output.
struct FileReport {
    std::string path;
    std::vector<std::string> errors;         // failures: the file counts as failed
    std::vector<std::string> warnings;       // "warning: ...", unless -q
    std::vector<std::string> notices;        // a save's own words (in place, not yet durable), unless -q
    std::vector<std::string> notes;          // on standard output (a dry run's)
    bool unchanged = false;                  // nothing to write: the photo holds it all already
    IptcStatus failure = IptcStatus::NotRun; // of the first error a save gave
    bool afterward = false; // a word about a file reported before (its directory's sync, an old copy left)

    void Fail(const IptcOutcome& outcome)
    {
        errors.push_back(outcome.Message());
        if (failure == IptcStatus::NotRun)
            failure = outcome.status;
    }
};

struct SaveRequest {
    std::string path;
    CIptcData record;
    bool create = false;
    bool replaceXmp = false; // an XMP packet that cannot be read is replaced
    // Held from the load to the save, so that another `set` on the same
    // photo starts from what this one wrote; the stamp of the file loaded.
    std::unique_ptr<CFileLock> lock;
    CFileStamp loaded;
    // What the load read, for the save not to read it again.
    std::unique_ptr<CLoadedPhoto> photo;
    // -P: the times the file had when it was loaded.
    bool keepTimes = false;
    struct timespec atime {};
    struct timespec mtime {};
};

// Threads that run the jobs of a round side by side, made at the first
// round and kept for the next.
class SyncPool {
public:
    explicit SyncPool(unsigned threads);
    ~SyncPool();
    SyncPool(const SyncPool&) = delete;
    SyncPool& operator=(const SyncPool&) = delete;

    // Runs job(0) ... job(n - 1) and returns when all are done.
    void Run(std::size_t n, const std::function<void(std::size_t)>& job);

private:
    void Work();

    unsigned m_size;
    std::vector<std::thread> m_threads;
    std::mutex m_mutex;
    std::condition_variable m_wake, m_done;
    const std::function<void(std::size_t)>* m_job = nullptr;
    std::size_t m_count = 0, m_next = 0, m_left = 0;
    unsigned long m_round = 0;
    bool m_stop = false;
};

class BatchSave {
public:
    using Deliver = std::function<void(const FileReport&)>;
    BatchSave(bool dryRun, Deliver deliver);
    ~BatchSave();
    BatchSave(const BatchSave&) = delete;
    BatchSave& operator=(const BatchSave&) = delete;

    // Call before loading a file: when a save of the same file is pending,
    // it is finished first, so that the load sees it.
    void BeforeLoad(const std::string& path);
    // Takes the lock of the photo path names, to be held to its save. The
    // batch waits only for a photo above every one it holds (device, then
    // inode): one below is only tried, and when another holds it the saves
    // pending are finished first (and their photos let go), so that two
    // batches never wait on each other in a circle.
    CFileLock::Result Lock(const std::string& path, CFileLock& lock);
    // A file with nothing to save: a failure before the save, or no change.
    void Report(FileReport report);
    void Save(SaveRequest request, FileReport report);
    // Saves what is pending and delivers every report.
    void Finish();

private:
    struct Pending;
    bool Prepare(Pending& p, IptcOutcome& outcome);
    void Settle(Pending& p, const IptcOutcome& outcome);
    std::size_t Waiting() const;
    bool HeldWanted() const;
    void Flush();
    void SyncDirectories();
    void DeliverDone();

    bool m_dryRun;
    Deliver m_deliver;
    std::deque<std::unique_ptr<Pending>> m_queue;
    // One committed save of each directory with renames not yet synced.
    struct Directory {
        ULONGLONG dev, ino;
        std::unique_ptr<CIptcSave> save;
        std::vector<std::string> files; // saved there
    };
    std::vector<Directory> m_directories;
    std::size_t m_waitingBytes = 0;
    bool m_oneByOne = false; // the disk was found full: one photo at a time
    // Old photos a swap could not remove from their hidden names.
    std::vector<std::pair<std::string, std::unique_ptr<CLeftCopy>>> m_left;
    SyncPool m_syncs;
};

} // namespace norvane::ops
