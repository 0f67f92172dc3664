// Saving the record into a file.
//
// The whole file is read into memory and every decision is taken there:
// where the new bytes go, what they are, and whether they fit. Only then is
// anything written. The new file is
//
//   image[0, cut)   with the APP13 length field patched (when it changes)
//   inserted bytes  the new IPTC block, resource or segment
//   image[resume, L)
//
// and it replaces the old one atomically (save_replace.cpp). The steps:
//
//   read            the whole file, and its status to notice another writer
//   plan            the block's bytes (save_block.cpp) and their place
//                   (save_plan.cpp)
//   check writable  a file that cannot be opened for writing, or that
//                   changed since the read, is not replaced either
//   replace         through a sibling, or in place
//
// A failing operation of the file layer ends the save as ReadFailed (while
// reading) or WriteFailed (from the check on).
#include "save_plan.h"

namespace {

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
    if (!target.GetStatus().SameContentStamp(before))
        return Outcome(IptcStatus::FileChanged);
    return Outcome(IptcStatus::Saved);
}

} // namespace

BOOL CIptcData::SaveToFile(CString strPath, IptcOutcome* pOutcome, BOOL bCreateBlock)
{
    CFileStatus before;
    HeapBytes image;
    try {
        if (IptcOutcome read = ReadWhole(strPath, before, image); read.status != IptcStatus::Saved)
            return Report(pOutcome, read);
    } catch (const CFileException& e) {
        return Report(pOutcome, FileFailure(IptcStatus::ReadFailed, e));
    }
    const auto L = static_cast<std::size_t>(before.m_size);

    SavePlan plan;
    ULONGLONG offset = 0;
    const ImageView view{image.get(), L, true};
    if (IptcStatus s = PlanSave(*this, view, bCreateBlock != FALSE, plan, offset); s != IptcStatus::Saved)
        return Report(pOutcome, OutcomeAt(s, offset));

    try {
        CFile target;
        if (IptcOutcome writable = OpenWritable(strPath, before, target);
            writable.status != IptcStatus::Saved)
            return Report(pOutcome, writable);
        BYTE original[2] = {0, 0};
        PatchLength(image.get(), plan, original);
        return Report(pOutcome, ReplaceFile(strPath, target, before, image.get(), L, plan, original));
    } catch (const CFileException& e) {
        return Report(pOutcome, FileFailure(IptcStatus::WriteFailed, e));
    }
}
