// SPDX-License-Identifier: MIT
#include "batch_save.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>

#include "file.h"

namespace norvane::cli {

struct BatchSave::Pending {
    FileReport report;
    bool done = false;
    std::unique_ptr<SaveRequest> request;
};

namespace {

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

void KeepTimes(const SaveRequest& request, FileReport& report)
{
    if (!request.keepTimes)
        return;
    const struct timespec times[2] = {request.atime, request.mtime};
    if (::utimensat(AT_FDCWD, request.path.c_str(), times, 0) != 0)
        report.warnings.push_back(std::string("the modification time could not be kept: ") +
                                  std::strerror(errno));
}

} // namespace

BatchSave::BatchSave(bool dryRun, Deliver deliver) : m_dryRun(dryRun), m_deliver(std::move(deliver)) {}

BatchSave::~BatchSave() = default;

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
    m_queue.push_back(std::move(p));
    Flush();
}

void BatchSave::Finish()
{
    Flush();
    DeliverDone();
}

void BatchSave::Flush()
{
    for (auto& p : m_queue) {
        if (p->done)
            continue;
        SaveRequest& r = *p->request;
        if (m_dryRun) {
            p->report.notes.push_back("would be saved");
        } else {
            ReverseLists(r.record);
            IptcOutcome outcome;
            try {
                if (r.record.SaveToFile(CString(r.path), &outcome, r.create ? TRUE : FALSE))
                    KeepTimes(r, p->report);
                else
                    p->report.errors.push_back(outcome.Message());
            } catch (const CFileException& e) {
                p->report.errors.push_back(e.Reason());
            }
        }
        p->done = true;
        p->request.reset();
    }
    DeliverDone();
}

void BatchSave::DeliverDone()
{
    while (!m_queue.empty() && m_queue.front()->done) {
        m_deliver(m_queue.front()->report);
        m_queue.pop_front();
    }
}

} // namespace norvane::cli
