// SPDX-License-Identifier: MIT
#include "batch_save.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <thread>

#include "file.h"
#include "save_steps.h"
#include "signal_cleanup.h"
#include "text_codec.h"

namespace norvane::cli {

namespace {

// New files written before they are synced together: enough that their
// syncs overlap, few enough that open files and unsynced data stay small.
constexpr std::size_t kGroupFiles = 64;
// A journalling file system commits syncs that arrive together at once.
constexpr unsigned kSyncThreads = 16;

// A save writes each list from its last item to its first. Handing it the
// lists reversed keeps the order in the file.
void ReverseLists(CIptcData& record)
{
    for (CStringArray* list : {&record.m_saKeywords, &record.m_saSupplementalCategories}) {
        CStringArray reversed;
        for (int i = list->GetSize() - 1; i >= 0; --i)
            reversed.Add((*list)[i]);
        *list = reversed;
    }
}

std::string TimesNotKept(int err)
{
    return std::string("the modification time could not be kept: ") + std::strerror(err);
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
        // The threads take no signals, so that the handler runs on the
        // thread that names the new files.
        signal_cleanup::Hold hold;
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
    dev_t dev = 0;
    ino_t ino = 0;
    bool done = false;
    std::unique_ptr<SaveRequest> request;
    std::unique_ptr<CIptcSave> save;
    int cleanupSlot = -1;
};

BatchSave::BatchSave(bool dryRun, Deliver deliver)
    : m_dryRun(dryRun), m_deliver(std::move(deliver)), m_syncs(kSyncThreads)
{
    if (!dryRun)
        signal_cleanup::Install();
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

void BatchSave::Report(FileReport report)
{
    auto p = std::make_unique<Pending>();
    p->report = std::move(report);
    p->done = true;
    m_queue.push_back(std::move(p));
    DeliverDone();
}

void BatchSave::Save(SaveRequest request, FileReport report)
{
    auto p = std::make_unique<Pending>();
    p->report = std::move(report);
    p->request = std::make_unique<SaveRequest>(std::move(request));
    SaveRequest& r = *p->request;
    ReverseLists(r.record);
    p->save = std::make_unique<CIptcSave>();
    IptcOutcome outcome;
    {
        // The new file is made and named for removal on a signal as one step.
        signal_cleanup::Hold hold;
        if (!p->save->Prepare(r.record, CString(r.path), &outcome, r.create ? TRUE : FALSE, m_dryRun))
            p->report.errors.push_back(outcome.Message());
        else if (p->save->Pending())
            p->cleanupSlot = signal_cleanup::Add(p->save->NewFilePath().Str());
    }
    struct stat st {};
    if (::stat(r.path.c_str(), &st) == 0) {
        p->dev = st.st_dev;
        p->ino = st.st_ino;
    }
    if (!p->report.errors.empty() || !p->save->Pending()) {
        // Refused, planned only, or rewritten in place already.
        if (p->report.errors.empty() && m_dryRun) {
            p->report.notes.push_back("would be saved");
        } else if (p->report.errors.empty()) {
            p->report.warnings.push_back("saved in place (" + p->save->InPlaceReason() +
                                         "): a crash during the save could damage the file");
            if (r.keepTimes) {
                const struct timespec times[2] = {r.atime, r.mtime};
                if (::utimensat(AT_FDCWD, r.path.c_str(), times, 0) != 0)
                    p->report.warnings.push_back(TimesNotKept(errno));
            }
        }
        p->done = true;
        p->save.reset();
        p->request.reset();
    } else if (r.keepTimes) {
        // Before the sync, so that the times are as durable as the bytes.
        const struct timespec times[2] = {r.atime, r.mtime};
        if (::utimensat(AT_FDCWD, p->save->NewFilePath().GetString(), times, 0) != 0)
            p->report.warnings.push_back(TimesNotKept(errno));
    }
    m_queue.push_back(std::move(p));
    const std::size_t waiting = static_cast<std::size_t>(
        std::count_if(m_queue.begin(), m_queue.end(), [](const auto& q) { return !q->done; }));
    if (waiting >= kGroupFiles)
        Flush();
    DeliverDone();
}

void BatchSave::Finish()
{
    Flush();
    DeliverDone();
    // Each directory once, for every rename in it.
    for (const auto& dir : m_directories) {
        try {
            CFile::SyncDirectory(CString(dir));
        } catch (const CFileException& e) {
            FileReport r{dir, {}, {}, {}};
            r.warnings.push_back("the directory could not be synced (" + e.Reason() +
                                 "): the photos saved in it may not be durable yet");
            m_deliver(r);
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
    if (group.empty())
        return;

    // The syncs run side by side, on threads made once for the run.
    std::vector<std::string> syncErrors(group.size());
    m_syncs.Run(group.size(), [&](std::size_t i) {
        IptcOutcome outcome;
        if (!group[i]->save->Sync(&outcome))
            syncErrors[i] = outcome.Message();
    });

    for (std::size_t i = 0; i < group.size(); ++i) {
        Pending& p = *group[i];
        if (!syncErrors[i].empty()) {
            p.report.errors.push_back(syncErrors[i]);
        } else {
            // The rename and the end of the name's removal on a signal, as one step.
            signal_cleanup::Hold hold;
            IptcOutcome outcome;
            if (p.save->Commit(&outcome)) {
                const std::string dir = p.save->Directory().Str();
                if (std::find(m_directories.begin(), m_directories.end(), dir) == m_directories.end())
                    m_directories.push_back(dir);
            } else {
                p.report.errors.push_back(outcome.Message());
            }
        }
        {
            signal_cleanup::Hold hold;
            signal_cleanup::Forget(p.cleanupSlot);
            p.save.reset(); // removes a new file that was not put in place
        }
        p.done = true;
        p.request.reset();
    }
}

void BatchSave::DeliverDone()
{
    while (!m_queue.empty() && m_queue.front()->done) {
        m_deliver(m_queue.front()->report);
        m_queue.pop_front();
    }
}

} // namespace norvane::cli
