// SPDX-License-Identifier: MIT
// The saves of one set run, done together: the new files are written a
// bounded number at a time, made durable together, then put in place one
// by one, and each directory is synced once. What each file's save gives
// is reported in the order of the files, as a save one after another would.
#pragma once

#include <ctime>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "iptc_data.h"

namespace norvane::cli {

// What is said about one file: lines for standard error and output.
struct FileReport {
    std::string path;
    std::vector<std::string> errors;   // failures: the file counts as failed
    std::vector<std::string> warnings; // said unless -q
    std::vector<std::string> notes;    // on standard output (a dry run's)
};

struct SaveRequest {
    std::string path;
    CIptcData record;
    bool create = false;
    // -P: the times the file had when it was loaded.
    bool keepTimes = false;
    struct timespec atime {};
    struct timespec mtime {};
};

class BatchSave {
public:
    using Deliver = std::function<void(const FileReport&)>;
    BatchSave(bool dryRun, Deliver deliver);
    ~BatchSave();
    BatchSave(const BatchSave&) = delete;
    BatchSave& operator=(const BatchSave&) = delete;

    // A file with nothing to save: a failure before the save, or no change.
    void Report(FileReport report);
    void Save(SaveRequest request, FileReport report);
    // Saves what is pending and delivers every report.
    void Finish();

private:
    struct Pending;
    void Flush();
    void DeliverDone();

    bool m_dryRun;
    Deliver m_deliver;
    std::deque<std::unique_ptr<Pending>> m_queue;
    std::vector<std::string> m_directories; // of the renames not yet synced
};

} // namespace norvane::cli
