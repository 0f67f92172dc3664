// Saving the record into a file.
//
// The whole file is read into memory and every decision is taken there:
// where the new bytes go, what they are, and whether they fit. Only then is
// anything written. The new file is the image with the plan's splices
// made: at each offset so many old bytes give way to new ones (the APP13
// length field, the new IPTC block, whole Photoshop segments), and every
// other byte stays as it was; it replaces the old one atomically
// (save_replace.cpp). The steps (CIptcSave, which a caller saving many
// files takes one at a time):
//
//   lock            other saves of the photo by this program wait for this one
//   read            the whole file, and its status to notice another writer
//                   (and a file that is no longer the one loaded)
//   plan            the block's bytes (save_block.cpp) and their place
//                   (save_plan.cpp)
//   check writable  a file that cannot be opened for writing, or that
//                   changed since the read, is not replaced either
//   replace         through a new copy beside it, or in place
//
// A failing operation of the file layer ends the save as ReadFailed (while
// reading) or WriteFailed (from the check on).
#include <sys/stat.h>

#include "file_lock.h"
#include "file_site.h"
#include "save_plan.h"
#include "save_steps.h"

namespace {

// What a successful save left alone (an XMP packet or Exif data it could
// not read) travels with its outcome, for the caller to say.
IptcOutcome WithNotes(IptcOutcome o, const SavePlan& plan)
{
    if (IsSaved(o.status))
        o.notes = plan.notes;
    return o;
}

// The file whole in memory, and its status as read. A failing read raises.
IptcOutcome ReadWhole(const CString& path, CFileStatus& before, HeapBytes& image)
{
    CFile file;
    CFileException error;
    if (!file.Open(path, CFile::modeRead, &error)) {
        if (error.m_cause == CFileException::notRegularFile)
            return Outcome(IptcStatus::NotRegularFile);
        return OutcomeWithError(IptcStatus::CannotOpen, error.m_lOsError);
    }
    before = file.GetStatus();
    if (before.m_size > kMaxFileBytes)
        return Outcome(IptcStatus::FileTooLarge);
    const auto L = static_cast<std::size_t>(before.m_size);
    image.reset(static_cast<BYTE*>(heap::Alloc(L)));
    if (!image)
        return Outcome(IptcStatus::OutOfMemory);
    if (file.ReadBig(image.get(), L) < L)
        return Outcome(IptcStatus::ShortRead);
    file.Close();
    return Outcome(IptcStatus::Saved);
}

// Opens the file for writing and proves it unchanged since the read.
IptcOutcome OpenWritable(const CString& path, const CFileStatus& before, CFile& target)
{
    CFileException error;
    if (!target.Open(path, CFile::modeWrite, &error)) {
        const IptcStatus status =
            error.m_cause == CFileException::accessDenied ? IptcStatus::ReadOnly : IptcStatus::CannotOpen;
        return OutcomeWithError(status, error.m_lOsError);
    }
    if (CFileStamp::Of(target.GetStatus()) != CFileStamp::Of(before))
        return Outcome(IptcStatus::FileChanged);
    return Outcome(IptcStatus::Saved);
}

} // namespace

struct CIptcSave::State {
    CFileLock lock;
    CFileStatus before;
    HeapBytes image;
    SavePlan plan;
    CFile target;
    CFileSite site;
    PendingReplace replace;
};

CIptcSave::CIptcSave() = default;
CIptcSave::~CIptcSave() = default; // a copy not put in place is discarded with it

bool CIptcSave::Pending() const
{
    return m_state && m_state->replace.pending;
}

std::size_t CIptcSave::Bytes() const
{
    return m_state ? m_state->replace.L : 0;
}

BOOL CIptcSave::Prepare(const CIptcData& record, const CString& strPath, IptcOutcome* pOutcome,
                        BOOL bCreateBlock, const CFileStamp* pLoaded, bool bPlanOnly)
{
    m_state = std::make_unique<State>();
    State& st = *m_state;
    // Another holder is the one reason to stop here; a lock that cannot be
    // had otherwise (no such file, no locks on this file system) lets the
    // read below tell what is wrong.
    if (st.lock.Lock(strPath, CFileLock::kDefaultWaitMs) == CFileLock::Result::Busy)
        return Report(pOutcome, IptcStatus::FileBusy);

    try {
        if (IptcOutcome read = ReadWhole(strPath, st.before, st.image); read.status != IptcStatus::Saved)
            return Report(pOutcome, read);
    } catch (const CFileException& e) {
        return Report(pOutcome, FileFailure(IptcStatus::ReadFailed, e));
    }
    if (pLoaded && pLoaded->m_valid && CFileStamp::Of(st.before) != *pLoaded)
        return Report(pOutcome, IptcStatus::FileChanged);
    const auto L = static_cast<std::size_t>(st.before.m_size);

    ULONGLONG offset = 0;
    const ImageView view{st.image.get(), L, true};
    if (IptcStatus s = PlanSave(record, view, bCreateBlock != FALSE, st.plan, offset); s != IptcStatus::Saved)
        return Report(pOutcome, OutcomeAt(s, offset));

    try {
        if (IptcOutcome writable = OpenWritable(strPath, st.before, st.target);
            writable.status != IptcStatus::Saved)
            return Report(pOutcome, writable);
        int err = 0;
        if (!st.site.Open(strPath, &err))
            return Report(pOutcome, OutcomeWithError(IptcStatus::CannotOpen, err));
        if (bPlanOnly)
            return Report(pOutcome, WithNotes(Outcome(IptcStatus::Saved), st.plan));
        PendingReplace& r = st.replace;
        r.site = &st.site;
        r.target = &st.target;
        r.before = st.before;
        r.image = st.image.get();
        r.L = L;
        r.plan = &st.plan;
        return Report(pOutcome, WithNotes(BeginReplace(r), st.plan));
    } catch (const CFileException& e) {
        return Report(pOutcome, FileFailure(IptcStatus::WriteFailed, e));
    }
}

BOOL CIptcSave::Sync(IptcOutcome* pOutcome)
{
    try {
        return Report(pOutcome, SyncReplace(m_state->replace));
    } catch (const CFileException& e) {
        return Report(pOutcome, FileFailure(IptcStatus::WriteFailed, e));
    }
}

BOOL CIptcSave::Commit(IptcOutcome* pOutcome)
{
    State& st = *m_state;
    try {
        const IptcOutcome o =
            WithNotes(st.replace.pending ? CommitReplace(st.replace) : Outcome(IptcStatus::Saved), st.plan);
        if (st.replace.committed) {
            // What the directory sync does not need goes now: a batch keeps
            // one save of each directory until its sync.
            st.lock.Unlock();
            st.image.reset();
        }
        return Report(pOutcome, o);
    } catch (const CFileException& e) {
        return Report(pOutcome, FileFailure(IptcStatus::WriteFailed, e));
    }
}

bool CIptcSave::SetCopyTimes(const struct timespec times[2])
{
    return Pending() && ::futimens(m_state->replace.copy.File().Handle(), times) == 0;
}

bool CIptcSave::Committed() const
{
    return m_state && m_state->replace.committed;
}

int CIptcSave::SyncDirectory()
{
    return m_state->replace.copy.SyncDirectory();
}

bool CIptcSave::DirectoryOf(ULONGLONG& dev, ULONGLONG& ino) const
{
    CFileStatus dir;
    if (!m_state || !m_state->site.StatDirectory(dir))
        return false;
    dev = dir.m_dev;
    ino = dir.m_ino;
    return true;
}

// The steps one after another, the directory synced at once.
BOOL CIptcData::SaveToFile(CString strPath, IptcOutcome* pOutcome, BOOL bCreateBlock,
                           const CFileStamp* pLoaded)
{
    CIptcSave save;
    if (!save.Prepare(*this, strPath, pOutcome, bCreateBlock, pLoaded))
        return FALSE;
    if (save.Pending() && !save.Sync(pOutcome))
        return FALSE;
    if (save.Pending() && !save.Commit(pOutcome))
        return FALSE;
    if (!save.Committed())
        return TRUE; // rewritten in place, and said so
    // The file is replaced; this makes the replace itself durable.
    IptcOutcome done = Outcome(IptcStatus::Saved);
    if (const int err = save.SyncDirectory()) {
        done = OutcomeWithError(IptcStatus::SavedNotDurable, err);
        done.operation = "directory sync failed";
    }
    if (pOutcome)
        done.notes = pOutcome->notes; // from the commit
    return Report(pOutcome, done);
}
