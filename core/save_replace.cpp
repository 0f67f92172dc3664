// SPDX-License-Identifier: MIT
// Putting the new file in place of the old one.
//
//   replace   a new copy beside the file that nobody else can open, written
//             (save_copy.cpp: the head from memory, the rest copied from the
//             original in the kernel), given the old one's owner, group,
//             extended attributes, ACL and mode, synced, and exchanged with
//             the original (file_replace.h), whose stamp is looked at once
//             more after the copy; the caller then syncs the directory so
//             that the replace lasts (a batch of saves once for all of its
//             replaces there)
//   in place  where the replace could not keep what the file has, or the
//             directory does not allow it (file_replace.h lists the
//             reasons), the file is read whole and rewritten through the
//             descriptor opened for writing, and the outcome says so; when
//             a write fails the original (in memory) is written back
//
// A disk too full for the copy ends the save as WriteFailed: the in-place
// rewrite is for what a replace cannot keep, not a way round a full disk.
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>

#include "copy_names.h"
#include "file_journal.h"
#include "file_replace.h"
#include "outcome.h"
#include "save_copy.h"
#include "save_replace.h"
#include "temp_names.h"

namespace {

// The image with the plan's edits made, from offset `start` of the new
// file on (where none of them is yet).
void WritePieces(CFile& file, const BYTE* image, std::size_t L, const SavePlan& plan, std::size_t start = 0)
{
    (void)plan.edits.ForEachPiece(
        L,
        [&](std::size_t from, std::size_t to) {
            from = std::max(from, std::min(start, to));
            file.Write(image + from, to - from);
            return true;
        },
        [&](const EditList::Edit& e) {
            file.Write(e.Data(), e.size);
            return true;
        });
}

// Writes the new file over the old one in place, journaled: the bytes
// about to change go beside it first (file_journal.h), and go again once
// the file is synced. On a failing write the original, still in memory, is
// written back before the error goes on. A terminating signal waits for
// the end, so that Ctrl-C leaves no journal to put back. False when the
// directory takes no journal (no room, no new file allowed there): the
// rewrite goes on without, and the caller says what a crash could do.
bool RewriteInPlace(const PendingReplace& r, const BYTE* image, std::size_t L)
{
    CFile& file = *r.target;
    const SavePlan& plan = *r.plan;
    const std::size_t newSize = plan.edits.NewSize(L);
    // The bytes before the first edit stay; the journal holds the rest.
    const std::size_t from = plan.edits.Empty() ? std::min(L, newSize) : plan.edits.Edits().front().at;
    file_journal::CDigest digest;
    (void)plan.edits.ForEachPiece(
        L,
        [&](std::size_t a, std::size_t b) {
            if (b > from)
                digest.Add(image + std::max(a, from), b - std::max(a, from));
            return true;
        },
        [&](const EditList::Edit& e) {
            digest.Add(e.Data(), e.size);
            return true;
        });
    const file_journal::Change change{r.before.m_ino, L, from, image + from, newSize, digest.Value()};
    temp_names::CHoldSignals hold;
    const int err = file_journal::Begin(r.site->Directory(), r.site->Name(), change, r.site->Path());
    const bool journaled = err == 0;
    if (err && err != EACCES && err != EPERM && err != EROFS && err != ENOSPC && err != EDQUOT)
        throw CFileException(CFileException::genericException, err, r.site->Path(), "journal");
    try {
        file.Seek(static_cast<LONGLONG>(from), CFile::begin);
        WritePieces(file, image, L, plan, from);
        file.SetLength(newSize);
        file.Flush();
    } catch (const CFileException&) {
        try {
            file.Seek(static_cast<LONGLONG>(from), CFile::begin);
            file.Write(image + from, L - from);
            file.SetLength(L);
            file.Flush();
            if (journaled)
                (void)file_journal::End(r.site->Directory(), r.before.m_ino, r.site->Path());
        } catch (const CFileException&) {
            // Nothing more can be done through this file; the journal puts
            // the old bytes back at the next load or save. The first error
            // is the one to report.
        }
        throw;
    }
    // A journal that cannot go is found whole and new by the next look.
    if (journaled)
        (void)file_journal::End(r.site->Directory(), r.before.m_ino, r.site->Path());
    file.Close();
    return journaled;
}

IptcOutcome StepFailed(const CReplaceResult& r)
{
    IptcOutcome o = OutcomeWithError(IptcStatus::WriteFailed, r.osError);
    o.operation = std::string(r.operation) + " failed";
    return o;
}

} // namespace

IptcOutcome BeginReplace(PendingReplace& r)
{
    // What a save of this photo killed before its end left beside it goes
    // first; the lock held says no save of it is under way.
    (void)copy_names::RemoveStrays(r.site->Directory(), r.site->Name());
    InPlaceReason why = CReplacement::Check(*r.site, r.before);
    if (why == InPlaceReason::None) {
        const CReplaceResult created = r.copy.Create(*r.site);
        if (created.Ok()) {
            // An original that ran short under the copy is no longer the
            // file planned for; the copy goes with r.
            if (Step s = WriteNewFile(r.copy.File(), *r.head, *r.source, *r.plan); s.Failed())
                return Outcome(s.Stop());
            r.pending = true;
            return Outcome(IptcStatus::Saved);
        }
        if (created.kind != CReplaceResult::InPlace)
            return StepFailed(created);
        why = created.reason;
    }
    return RewriteSayingSo(r, why);
}

IptcOutcome SyncReplace(PendingReplace& r)
{
    const CReplaceResult carried = r.copy.Carry(r.target->Handle(), r.before);
    if (carried.Ok())
        return Outcome(IptcStatus::Saved);
    r.pending = false;
    if (carried.kind == CReplaceResult::InPlace)
        return RewriteSayingSo(r, carried.reason);
    return StepFailed(carried);
}

IptcOutcome CommitReplace(PendingReplace& r)
{
    const CReplaceResult committed = r.copy.Commit(CFileStamp::Of(r.before));
    r.pending = false;
    switch (committed.kind) {
    case CReplaceResult::Done:
        r.committed = true;
        r.target->Abort(); // opened to prove the file writable and to read its attributes
        return Outcome(IptcStatus::Saved);
    case CReplaceResult::Changed: return Outcome(IptcStatus::FileChanged);
    case CReplaceResult::Failed: return StepFailed(committed);
    case CReplaceResult::InPlace: break;
    }
    return RewriteSayingSo(r, committed.reason);
}

IptcOutcome RewriteSayingSo(PendingReplace& r, InPlaceReason why)
{
    // Time has passed since the check of the open file: one more look.
    if (CFileStamp::Of(r.target->GetStatus()) != CFileStamp::Of(r.before))
        return Outcome(IptcStatus::FileChanged);
    if (Step s = r.head->ReadAll(*r.source); s.Failed())
        return Outcome(s.Stop());
    const bool journaled = RewriteInPlace(r, r.head->Data(), static_cast<std::size_t>(r.head->FileLength()));
    IptcOutcome o = Outcome(IptcStatus::SavedInPlace);
    o.inPlace = why;
    o.unjournaled = !journaled;
    return o;
}
