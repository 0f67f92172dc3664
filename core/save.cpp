// Saving the record into a file.
//
// The file's head (every segment up to the start of scan) is read into
// memory and every decision is taken there: where the new bytes go, what
// they are, and whether they fit. Only then is anything written. The new
// file is the old one with the plan's splices made: at each offset so many
// old bytes give way to new ones (the APP13 length field, the new IPTC
// block, whole Photoshop segments); every other byte is the old file's,
// from the head where it holds them, copied from the original in the
// kernel where not (save_copy.cpp: the image data, and any payload the
// head stepped over). It replaces the old one atomically
// (save_replace.cpp). The steps:
//
//   lock            other saves of the photo by this program wait for this one
//   read            the head, and the file's status to notice another writer
//                   (and a file that is no longer the one loaded); nothing
//                   when the load of the record left the photo (loaded_photo.h)
//   plan            the block's bytes (save_block.cpp) and their place
//                   (save_plan.cpp); on the whole file where the head does
//                   not tell
//   check writable  a file that cannot be opened for writing, or that
//                   changed since the read, is not replaced either
//   replace         through a new copy beside it, or in place
//
// A failing operation of the file layer ends the save as ReadFailed (while
// reading) or WriteFailed (from the check on).
#include "file_lock.h"
#include "file_site.h"
#include "load_reads.h"
#include "save_plan.h"

namespace {

// The file's head (file_head.h) and its status as read, into photo; the
// file stays open, the source of the new file's copied pieces. A failing
// read raises.
IptcOutcome ReadHead(const CString& path, CLoadedPhoto& photo)
{
    CFileException error;
    if (!photo.m_file.Open(path, CFile::modeRead, &error)) {
        if (error.m_cause == CFileException::notRegularFile)
            return Outcome(IptcStatus::NotRegularFile);
        return OutcomeWithError(IptcStatus::CannotOpen, error.m_lOsError);
    }
    photo.m_status = photo.m_file.GetStatus();
    photo.m_stamp = CFileStamp::Of(photo.m_status);
    if (photo.m_status.m_size > kMaxFileBytes)
        return Outcome(IptcStatus::FileTooLarge);
    if (IptcStatus s = photo.m_head.Read(photo.m_file, photo.m_status.m_size, WalksLookInto);
        s != IptcStatus::Loaded)
        return Outcome(s);
    return Outcome(IptcStatus::Saved);
}

// Plans on the head. A plan that failed, or read from a hole, on a head
// that is not the whole file is made again on the whole file, so that
// every refusal is decided as a walk over the file decides it. A failing
// read raises.
IptcStatus PlanOnHead(const CIptcData& record, CFile& file, FileHead& head, bool create, SavePlan& plan,
                      ULONGLONG& offset)
{
    const ImageView view = head.View();
    const IptcStatus s = PlanSave(record, view, create, plan, offset);
    if ((s == IptcStatus::Saved && !head.MetHole()) || view.complete)
        return s;
    if (IptcStatus r = head.ReadAll(file); r != IptcStatus::Loaded)
        return r;
    plan = SavePlan{};
    offset = 0;
    return PlanSave(record, head.View(), create, plan, offset);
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

// The save, with the photo the load of the record left (when valid) or
// none; pLoaded the stamp of the load, when the caller has one.
IptcOutcome SaveRecord(const CIptcData& record, const CString& path, bool create, const CFileStamp* pLoaded,
                       CLoadedPhoto& photo)
{
    // Another holder is the one reason to stop here; a lock that cannot be
    // had otherwise (no such file, no locks on this file system) lets the
    // read below tell what is wrong.
    CFileLock lock;
    if (lock.Lock(path, CFileLock::kDefaultWaitMs) == CFileLock::Result::Busy)
        return Outcome(IptcStatus::FileBusy);

    SavePlan plan;
    ULONGLONG offset = 0;
    try {
        if (photo.IsValid()) {
            // The photo as the load read it, while the path names it still;
            // the plan needs its head up to the scan.
            CFileStamp now;
            if (!CFileStamp::OfPath(path, now) || now != photo.m_stamp)
                return Outcome(IptcStatus::FileChanged);
            if (IptcStatus s = photo.m_head.ReadToScan(photo.m_file, WalksLookInto); s != IptcStatus::Loaded)
                return Outcome(s);
        } else if (IptcOutcome read = ReadHead(path, photo); read.status != IptcStatus::Saved) {
            return read;
        }
        if (pLoaded && pLoaded->m_valid && photo.m_stamp != *pLoaded)
            return Outcome(IptcStatus::FileChanged);
        if (IptcStatus s = PlanOnHead(record, photo.m_file, photo.m_head, create, plan, offset);
            s != IptcStatus::Saved)
            return OutcomeAt(s, offset);
    } catch (const CFileException& e) {
        return FileFailure(IptcStatus::ReadFailed, e);
    }

    try {
        CFile target;
        if (IptcOutcome writable = OpenWritable(path, photo.m_status, target);
            writable.status != IptcStatus::Saved)
            return writable;
        CFileSite site;
        int err = 0;
        if (!site.Open(path, &err))
            return OutcomeWithError(IptcStatus::CannotOpen, err);
        return ReplaceFile(site, target, photo.m_status, photo.m_head, photo.m_file, plan);
    } catch (const CFileException& e) {
        return FileFailure(IptcStatus::WriteFailed, e);
    }
}

} // namespace

BOOL CIptcData::SaveToFile(CString strPath, IptcOutcome* pOutcome, BOOL bCreateBlock,
                           const CFileStamp* pLoaded)
{
    CLoadedPhoto photo;
    return Report(pOutcome, SaveRecord(*this, strPath, bCreateBlock != FALSE, pLoaded, photo));
}

BOOL CIptcData::SaveToFile(CString strPath, IptcOutcome* pOutcome, BOOL bCreateBlock, CLoadedPhoto& loaded)
{
    const IptcOutcome outcome = SaveRecord(*this, strPath, bCreateBlock != FALSE, nullptr, loaded);
    // A refused plan leaves the photo as it was, for a second try (with
    // bCreateBlock); after anything else it is no longer the file's.
    if (outcome.status != IptcStatus::NoBlockToReplace)
        loaded.Release();
    return Report(pOutcome, outcome);
}
