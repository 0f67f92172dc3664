// Saving the record into a file.
//
// The file's head (every segment up to the start of scan) is read into
// memory and every decision is taken there: where the new bytes go, what
// they are, and whether they fit. Only then is anything written. The new
// file is
//
//   file[0, cut)    with the APP13 length field patched (when it changes)
//   inserted bytes  the new IPTC block, resource or segment
//   file[resume, L) copied from the original in the kernel (save_copy.cpp)
//
// and it replaces the old one atomically (save_replace.cpp). The steps:
//
//   read            the head, and the file's status to notice another writer
//   plan            the block's bytes (save_block.cpp) and their place
//                   (save_plan.cpp); on the whole file where the head does
//                   not tell
//   check writable  a file that cannot be opened for writing, or that
//                   changed since the read, is not replaced either
//   replace         through a sibling, or in place
//
// A failing operation of the file layer ends the save as ReadFailed (while
// reading) or WriteFailed (from the check on).
#include "load_reads.h"
#include "save_plan.h"

namespace {

// The file's head (file_head.h) and its status as read; the file stays
// open, the source of the new file's copied pieces. A failing read raises.
IptcOutcome ReadHead(const CString& path, CFileStatus& before, CFile& file, FileHead& head)
{
    CFileException error;
    if (!file.Open(path, CFile::modeRead, &error)) {
        if (error.m_cause == CFileException::notRegularFile)
            return Outcome(IptcStatus::NotRegularFile);
        return OutcomeWithError(IptcStatus::CannotOpen, error.m_lOsError);
    }
    before = file.GetStatus();
    if (before.m_size > kMaxFileBytes)
        return Outcome(IptcStatus::FileTooLarge);
    if (IptcStatus s = head.Read(file, before.m_size, WalksLookInto); s != IptcStatus::Loaded)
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
    if (!target.GetStatus().SameContentStamp(before))
        return Outcome(IptcStatus::FileChanged);
    return Outcome(IptcStatus::Saved);
}

} // namespace

BOOL CIptcData::SaveToFile(CString strPath, IptcOutcome* pOutcome, BOOL bCreateBlock, CLoadedPhoto* pLoaded)
{
    // The photo the load read, while the path still names it unchanged;
    // else the file read now.
    CLoadedPhoto own;
    const bool reuse = pLoaded && pLoaded->StillAt(strPath);
    CLoadedPhoto& photo = reuse ? *pLoaded : own;
    if (pLoaded && !reuse)
        pLoaded->Release();
    SavePlan plan;
    ULONGLONG offset = 0;
    try {
        if (!reuse) {
            if (IptcOutcome read = ReadHead(strPath, photo.m_status, photo.m_file, photo.m_head);
                read.status != IptcStatus::Saved)
                return Report(pOutcome, read);
        }
        if (IptcStatus s = PlanOnHead(*this, photo.m_file, photo.m_head, bCreateBlock != FALSE, plan, offset);
            s != IptcStatus::Saved)
            return Report(pOutcome, OutcomeAt(s, offset));
    } catch (const CFileException& e) {
        return Report(pOutcome, FileFailure(IptcStatus::ReadFailed, e));
    }

    IptcOutcome outcome;
    try {
        CFile target;
        outcome = OpenWritable(strPath, photo.m_status, target);
        if (outcome.status == IptcStatus::Saved) {
            BYTE original[2] = {0, 0};
            PatchLength(photo.m_head.Data(), plan, original);
            outcome = Outcome(
                ReplaceFile(strPath, target, photo.m_status, photo.m_head, photo.m_file, plan, original));
        }
    } catch (const CFileException& e) {
        outcome = FileFailure(IptcStatus::WriteFailed, e);
    }
    // Patched, or no longer the file at the path: of no use to another save.
    photo.Release();
    return Report(pOutcome, outcome);
}
