// SPDX-License-Identifier: MIT
#include "batch_save.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>

#include "file_system_sync.h"
#include "save_steps.h"
#include "temp_names.h"
#include "text_codec.h"

namespace norvane::ops {

namespace {

// Copies written before they are synced together: enough that their syncs
// overlap, few enough that open files, unsynced data and the photos held in
// memory (for a rewrite in place, should the copy fail at the last) stay
// small.
constexpr std::size_t kGroupFiles = 64;
constexpr std::size_t kGroupBytes = 64u << 20;
// A journalling file system commits syncs that arrive together at once.
constexpr unsigned kSyncThreads = 16;

std::string TimesNotKept(int err)
{
    return std::string("the modification time could not be kept: ") + std::strerror(err);
}

void KeepTimes(const SaveRequest& r, FileReport& report)
{
    if (!r.keepTimes)
        return;
    const struct timespec times[2] = {r.atime, r.mtime};
    if (::utimensat(AT_FDCWD, r.path.c_str(), times, 0) != 0)
        report.warnings.push_back(TimesNotKept(errno));
}

// A save that ended well but with something to say (in place, or not yet
// durable) says it as a warning.
void Said(const IptcOutcome& o, FileReport& report)
{
    if (o.status != IptcStatus::Saved)
        report.notices.push_back(o.Message());
    // Saved, but an XMP packet or Exif data that cannot be read were left as
    // they were: other programs may still show the old values.
    for (const IptcStatus note : o.notes)
        report.warnings.push_back(StatusMessage(note));
}

// A copy that found no room: alone, with the room the batch's other copies
// held given back, it may fit.
bool NoRoom(const IptcOutcome& o)
{
    return !IsSaved(o.status) && (o.osError == ENOSPC || o.osError == EDQUOT);
}

} // namespace

SyncPool::SyncPool(unsigned threads) : m_size(threads) {}

SyncPool::~SyncPool()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stop = true;
    }
    m_wake.notify_all();
    for (auto& t : m_threads)
        t.join();
}

void SyncPool::Run(std::size_t n, const std::function<void(std::size_t)>& job)
{
    if (n == 1) { // one file alone, as a single save is: no thread to make
        job(0);
        return;
    }
    if (m_threads.size() < std::min<std::size_t>(m_size, n)) {
        // The threads take no terminating signal: its handler runs on the
        // thread that names and renames the copies.
        temp_names::CHoldSignals hold;
        while (m_threads.size() < std::min<std::size_t>(m_size, n))
            m_threads.emplace_back([this] { Work(); });
    }
    std::unique_lock<std::mutex> lock(m_mutex);
    m_job = &job;
    m_count = n;
    m_next = 0;
    m_left = n;
    ++m_round;
    m_wake.notify_all();
    m_done.wait(lock, [&] { return m_left == 0; });
    m_job = nullptr;
}

void SyncPool::Work()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    unsigned long seen = 0;
    for (;;) {
        m_wake.wait(lock, [&] { return m_stop || (m_round != seen && m_next < m_count); });
        if (m_stop)
            return;
        while (m_next < m_count) {
            const std::size_t i = m_next++;
            const auto* job = m_job;
            lock.unlock();
            (*job)(i);
            lock.lock();
            if (--m_left == 0)
                m_done.notify_all();
        }
        seen = m_round;
    }
}

struct BatchSave::Pending {
    FileReport report;
    bool done = false;
    dev_t dev = 0;
    ino_t ino = 0;
    std::unique_ptr<SaveRequest> request;
    std::unique_ptr<CIptcSave> save;
};

BatchSave::BatchSave(bool dryRun, Deliver deliver)
    : m_dryRun(dryRun), m_deliver(std::move(deliver)), m_syncs(kSyncThreads)
{
}

BatchSave::~BatchSave() = default;

void BatchSave::BeforeLoad(const std::string& path)
{
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0)
        return;
    for (const auto& p : m_queue)
        if (!p->done && p->dev == st.st_dev && p->ino == st.st_ino) {
            Flush();
            return;
        }
}

CFileLock::Result BatchSave::Lock(const std::string& path, CFileLock& lock)
{
    std::optional<CFileLock::Key> top;
    for (const auto& p : m_queue)
        if (!p->done && p->request && p->request->lock && p->request->lock->IsLocked())
            top = std::max(top.value_or(CFileLock::Key{}), p->request->lock->Photo());
    const CFileLock::Result r =
        lock.Lock(CString(path), CFileLock::kDefaultWaitMs, nullptr, top ? &*top : nullptr);
    if (r != CFileLock::Result::WouldWait)
        return r;
    Flush();
    DeliverDone();
    return lock.Lock(CString(path), CFileLock::kDefaultWaitMs);
}

std::size_t BatchSave::Waiting() const
{
    return static_cast<std::size_t>(
        std::count_if(m_queue.begin(), m_queue.end(), [](const auto& q) { return !q->done; }));
}

bool BatchSave::HeldWanted() const
{
    return std::any_of(m_queue.begin(), m_queue.end(), [](const auto& p) {
        return !p->done && p->request && p->request->lock && p->request->lock->Wanted();
    });
}

void BatchSave::Report(FileReport report)
{
    auto p = std::make_unique<Pending>();
    p->report = std::move(report);
    p->done = true;
    m_queue.push_back(std::move(p));
    DeliverDone();
}

bool BatchSave::Prepare(Pending& p, IptcOutcome& outcome)
{
    SaveRequest& r = *p.request;
    p.save.reset(); // a copy that failed gives its room back first
    p.save = std::make_unique<CIptcSave>();
    p.save->ReplaceUnreadableXmp(r.replaceXmp);
    outcome = IptcOutcome();
    return p.save->Prepare(r.record, CString(r.path), &outcome, r.create ? TRUE : FALSE, &r.loaded, m_dryRun,
                           r.photo.get()) != FALSE;
}

void BatchSave::Save(SaveRequest request, FileReport report)
{
    auto p = std::make_unique<Pending>();
    p->report = std::move(report);
    p->request = std::make_unique<SaveRequest>(std::move(request));
    SaveRequest& r = *p->request;
    IptcOutcome outcome;
    bool prepared = Prepare(*p, outcome);
    if (!prepared && NoRoom(outcome) && Waiting() > 0) {
        // The copies waiting hold the room: they go in place (and their old
        // photos' room is freed), then the batch goes on one photo at a time.
        p->save.reset();
        m_oneByOne = true;
        Flush();
        prepared = Prepare(*p, outcome);
    }
    if (p->save->PutBackFirst()) {
        IptcOutcome found;
        found.putBack = true;
        p->report.warnings.push_back(PutBackMessage(found));
    }
    if (!prepared)
        p->report.Fail(outcome);
    else if (m_dryRun) {
        p->report.notes.push_back("would be saved");
        for (const IptcStatus note : outcome.notes)
            p->report.warnings.push_back(StatusMessage(note));
    }
    if (!p->save->Pending()) {
        // Refused, planned only, or rewritten in place already.
        if (p->report.errors.empty() && !m_dryRun) {
            Said(outcome, p->report);
            KeepTimes(r, p->report);
        }
        p->done = true;
        p->save.reset();
        p->request.reset();
    } else {
        struct stat st {};
        if (::stat(r.path.c_str(), &st) == 0) {
            p->dev = st.st_dev;
            p->ino = st.st_ino;
        }
        m_waitingBytes += p->save->Bytes();
        // On the copy before its sync, so that the times last as the bytes do.
        if (r.keepTimes) {
            const struct timespec times[2] = {r.atime, r.mtime};
            if (!p->save->SetCopyTimes(times))
                p->report.warnings.push_back(TimesNotKept(errno));
            r.keepTimes = false;
        }
    }
    m_queue.push_back(std::move(p));
    // Another thread of the process waiting for a photo held here is not
    // kept waiting for the rest of the group.
    if (m_oneByOne || Waiting() >= kGroupFiles || m_waitingBytes >= kGroupBytes || HeldWanted())
        Flush();
    DeliverDone();
}

void BatchSave::Finish()
{
    Flush();
    DeliverDone();
    SyncDirectories();
    // An old photo still under its hidden name is a failure of the run: it
    // holds what the save was to change.
    for (auto& [path, left] : m_left)
        if (left->Remove() != 0) {
            FileReport r;
            r.path = path;
            r.afterward = true;
            r.errors.push_back("saved, but " + LeftCopyMessage(left->Name(), left->Error()));
            m_deliver(r);
        }
    m_left.clear();
}

void BatchSave::SyncDirectories()
{
    // Each directory once, for every replace in it; the directories of one
    // local file system by one sync of it, where there are several.
    std::vector<int> errors(m_directories.size(), 0);
    std::vector<bool> tried(m_directories.size(), false), done(m_directories.size(), false);
    for (std::size_t i = 0; i < m_directories.size(); ++i) {
        if (tried[i])
            continue;
        const int fd = m_directories[i].save->FileSystemHandle();
        std::vector<std::size_t> same;
        for (std::size_t k = i; k < m_directories.size(); ++k)
            if (!tried[k] && m_directories[k].dev == m_directories[i].dev &&
                m_directories[k].save->FileSystemHandle() >= 0)
                same.push_back(k);
        if (same.size() < 2 || !CanSyncFileSystem(fd))
            continue; // each its own, below
        const bool synced = SyncFileSystem(fd, CString(m_directories[i].files.front())) == 0;
        for (std::size_t k : same) {
            tried[k] = true;
            done[k] = synced;
        }
    }
    for (std::size_t i = 0; i < m_directories.size(); ++i)
        if (!done[i])
            errors[i] = m_directories[i].save->SyncDirectory();
    for (std::size_t i = 0; i < m_directories.size(); ++i) {
        const Directory& d = m_directories[i];
        if (const int err = errors[i]) {
            IptcOutcome o;
            o.status = IptcStatus::SavedNotDurable;
            o.osError = err;
            o.operation = "directory sync failed";
            for (const auto& file : d.files) {
                FileReport r;
                r.path = file;
                r.afterward = true;
                r.notices.push_back(o.Message());
                m_deliver(r);
            }
        }
    }
    m_directories.clear();
}

void BatchSave::Flush()
{
    std::vector<Pending*> group;
    for (auto& p : m_queue)
        if (!p->done)
            group.push_back(p.get());
    m_waitingBytes = 0;
    if (group.empty())
        return;

    // The syncs run side by side, on threads made once for the run: a
    // journalling file system commits syncs that arrive together at once.
    // (One sync of the whole file system for a group's copies measured no
    // faster here, and on a shared disk it also writes out what others left
    // there; bench/cli_batch.sh.)
    std::vector<IptcOutcome> synced(group.size());
    m_syncs.Run(group.size(), [&](std::size_t i) { group[i]->save->Sync(&synced[i]); });

    std::vector<Pending*> again;
    for (std::size_t i = 0; i < group.size(); ++i) {
        Pending& p = *group[i];
        IptcOutcome outcome = synced[i];
        if (NoRoom(outcome) && group.size() > 1) {
            again.push_back(&p);
            continue;
        }
        if (IsSaved(outcome.status) && p.save->Pending())
            p.save->Commit(&outcome);
        Settle(p, outcome);
    }
    // A copy with no room for its sync among the group's, now alone.
    for (Pending* p : again) {
        m_oneByOne = true;
        IptcOutcome outcome;
        if (Prepare(*p, outcome) && p->save->Pending() && p->save->Sync(&outcome) && p->save->Pending())
            p->save->Commit(&outcome);
        Settle(*p, outcome);
    }
    // A walk over many folders would hold a handle on each: a bounded number.
    if (m_directories.size() >= kGroupFiles) {
        DeliverDone();
        SyncDirectories();
    }
}

void BatchSave::Settle(Pending& p, const IptcOutcome& outcome)
{
    if (!IsSaved(outcome.status)) {
        p.report.Fail(outcome);
    } else {
        Said(outcome, p.report);
        KeepTimes(*p.request, p.report);
    }
    if (auto left = p.save->TakeLeft()) {
        p.report.warnings.push_back(LeftCopyMessage(left->Name(), left->Error()) +
                                    "; tried again at the end of the run");
        m_left.push_back({p.request->path, std::move(left)});
    }
    ULONGLONG dev = 0, ino = 0;
    if (p.save->Committed() && p.save->DirectoryOf(dev, ino)) {
        auto d = std::find_if(m_directories.begin(), m_directories.end(),
                              [&](const Directory& x) { return x.dev == dev && x.ino == ino; });
        if (d == m_directories.end())
            d = m_directories.insert(m_directories.end(), {dev, ino, std::move(p.save), {}});
        d->files.push_back(p.request->path);
    }
    p.save.reset(); // discards a copy that was not put in place
    p.request.reset();
    p.done = true;
}

void BatchSave::DeliverDone()
{
    while (!m_queue.empty() && m_queue.front()->done) {
        m_deliver(m_queue.front()->report);
        m_queue.pop_front();
    }
}

} // namespace norvane::ops
