// SPDX-License-Identifier: MIT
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
// (save_replace.cpp). The steps (CIptcSave, which a caller saving many
// files takes one at a time):
//
//   lock            other saves of the photo by this program wait for this one
//   read            the head, and the file's status to notice another writer
//                   (and a file that is no longer the one loaded); nothing
//                   when the load of the record left the photo (loaded_photo.h)
//   plan            the layout of the head (jpeg_layout.h), then the plan's
//                   steps in order (save_plan.h); on the whole file where
//                   the head does not tell
//   check writable  a file that cannot be opened for writing, or that
//                   changed since the read, is not replaced either
//   replace         through a new copy beside it, or in place
//
// A failing operation of the file layer ends the save as ReadFailed (while
// reading) or WriteFailed (from the check on).
#include <fstream>
#include <iterator>
#include <sys/stat.h>

#include "file_create.h"

#include "file_journal.h"
#include "file_lock.h"
#include "file_site.h"
#include "outcome.h"
#include "photo_container.h"
#include "raw_sidecar.h"
#include "save.h"
#include "save_meta.h"
#include "save_pointers.h"
#include "save_replace.h"
#include "save_steps.h"
#include "xmp_text.h"

namespace {

// What a successful save left alone (an XMP packet or Exif data it could
// not read) travels with its outcome, for the caller to say.
IptcOutcome WithNotes(IptcOutcome o, const SavePlan& plan)
{
    if (IsSaved(o.status))
        o.notes = plan.notes;
    return o;
}

// The file's head (file_head.h) and its status as read, into photo; the
// file stays open, the source of the new file's copied pieces. True, or
// false with the reason in why. A failing read raises.
bool ReadHead(const CString& path, CLoadedPhoto& photo, IptcOutcome& why)
{
    CFileException error;
    if (!photo.m_file.Open(path, CFile::modeRead, &error)) {
        why = error.m_cause == CFileException::notRegularFile
                  ? Outcome(IptcStatus::NotRegularFile)
                  : OutcomeWithError(IptcStatus::CannotOpen, error.m_lOsError);
        return false;
    }
    photo.m_status = photo.m_file.GetStatus();
    photo.m_stamp = CFileStamp::Of(photo.m_status);
    if (photo.m_status.m_size > kMaxFileBytes) {
        why = Outcome(IptcStatus::FileTooLarge);
        return false;
    }
    Step s = photo.m_head.ReadStart(photo.m_file, photo.m_status.m_size);
    // What no container takes is refused by the plan, on the whole file.
    if (const PhotoContainer* c = ContainerOf(photo.m_head.StartView()); s.Ok() && c)
        s = photo.m_head.ReadToScan(photo.m_file, c->HeadPayloads());
    if (s.Failed()) {
        why = Outcome(s.Stop());
        return false;
    }
    return true;
}

// Plans on the head. A plan that failed, or read from a hole, on a head
// that is not the whole file is made again on the whole file, so that
// every refusal is decided as a walk over the file decides it. Then the
// trailer behind the image data. A failing read raises.
Step PlanOnHead(const CIptcData& record, CFile& file, FileHead& head, const PhotoLayout* kept, bool create,
                bool replaceXmp, SavePlan& plan, ULONGLONG& offset)
{
    Step s;
    bool complete = false;
    if (kept) {
        complete = kept->Image().complete;
        s = PlanOnLayout(record, *kept, create, plan, offset, replaceXmp);
    } else {
        const ImageView view = head.View();
        complete = view.complete;
        s = PlanSave(record, view, create, plan, offset, replaceXmp);
    }
    if ((!s.Ok() || head.MetHole()) && !complete) {
        if (Step r = head.ReadAll(file); r.Failed())
            return r;
        plan = SavePlan{};
        offset = 0;
        s = PlanSave(record, head.View(), create, plan, offset, replaceXmp);
    }
    if (s.Failed())
        return s;
    if (Step t = PlanTrailerOffsets(file, head, plan); t.Failed())
        return t;
    return plan.edits.Disjoint(static_cast<std::size_t>(head.FileLength()))
               ? Step()
               : Step(IptcStatus::OffsetsNotAdjusted);
}

// Opens the file for writing and proves it unchanged since the read. True,
// or false with the reason in why.
bool OpenWritable(const CString& path, const CFileStatus& before, CFile& target, IptcOutcome& why)
{
    CFileException error;
    if (!target.Open(path, CFile::modeWrite, &error)) {
        const IptcStatus status =
            error.m_cause == CFileException::accessDenied ? IptcStatus::ReadOnly : IptcStatus::CannotOpen;
        why = OutcomeWithError(status, error.m_lOsError);
        return false;
    }
    if (CFileStamp::Of(target.GetStatus()) != CFileStamp::Of(before)) {
        why = Outcome(IptcStatus::FileChanged);
        return false;
    }
    return true;
}

} // namespace

Step PlanOnLayout(const CIptcData& record, const PhotoLayout& layout, bool create, SavePlan& plan,
                  ULONGLONG& offset, bool replaceUnreadableXmp)
{
    BlockPlan block;
    if (Step s = layout.PlanIim(record, create, block, offset); s.Failed())
        return s;
    if (Step s = PlanMetadata(record, layout, block, plan, offset, replaceUnreadableXmp); s.Failed())
        return s;
    if (Step s = layout.LayOutIim(block, plan); s.Failed())
        return s;
    if (Step s = layout.PlanPointers(plan); s.Failed())
        return s;
    // No piece may be written over another.
    return plan.edits.Disjoint(layout.Image().size) ? Step() : Step(IptcStatus::MalformedSegment);
}

Step PlanSave(const CIptcData& record, const ImageView& image, bool create, SavePlan& plan, ULONGLONG& offset,
              bool replaceUnreadableXmp)
{
    // Nothing is added to, or changed in, what may not be a photo at all.
    const PhotoContainer* container = ContainerOf(image);
    if (!container)
        return IptcStatus::NotJpeg;
    return PlanOnLayout(record, *container->Layout(image), create, plan, offset, replaceUnreadableXmp);
}

struct CIptcSave::State {
    // A raw file's other sidecar (NAME.EXT.xmp), saved with the same record
    // once the main one is in place.
    std::string inStep;
    CIptcData record;
    CFileLock lock;
    CLoadedPhoto own;           // the photo read here, when the load left none
    CLoadedPhoto* photo = &own; // the one saved into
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
    return m_state && m_state->replace.head ? static_cast<std::size_t>(m_state->replace.head->FileLength())
                                            : 0;
}

namespace {

// Gives a raw file the sidecar it lacks (raw_sidecar.h): the record's
// fields saved into the other sidecar's text when there is one, else into
// an empty packet, planned as any sidecar's save and written as a new file
// whole, never over one made meanwhile.
IptcOutcome CreateSidecar(const CIptcData& record, const RawSidecars& sidecars, bool planOnly,
                          bool replaceXmp, SavePlan& plan)
{
    try {
        std::string start;
        if (sidecars.otherExists) {
            std::ifstream in(sidecars.other, std::ios::binary);
            start.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
            if (!in.eof() && in.fail())
                return OutcomeWithError(IptcStatus::ReadFailed, errno);
        } else {
            // An empty packet without the padding a segment's packet keeps.
            start = meta::NewXmpPacket({});
            const std::size_t end = start.rfind("<?xpacket end");
            const std::size_t text = start.find_last_not_of(" \n", end - 1);
            if (end != std::string::npos && text != std::string::npos)
                start.replace(text + 1, end - text - 1, "\n");
        }
        const ImageView view{reinterpret_cast<const BYTE*>(start.data()), start.size(), true};
        ULONGLONG offset = 0;
        if (Step s = PlanSave(record, view, true, plan, offset, replaceXmp); s.Failed())
            return OutcomeAt(s.Stop(), offset);
        if (planOnly)
            return Outcome(IptcStatus::Saved);
        std::string bytes;
        (void)plan.edits.ForEachPiece(
            start.size(),
            [&](std::size_t from, std::size_t to) {
                bytes.append(start, from, to - from);
                return true;
            },
            [&](const EditList::Edit& e) {
                bytes.append(e.View());
                return true;
            });
        if (const int err = CreateWhole(CString(sidecars.main), bytes))
            return err == EEXIST ? Outcome(IptcStatus::FileChanged)
                                 : OutcomeWithError(IptcStatus::WriteFailed, err);
        return Outcome(IptcStatus::Saved);
    } catch (const std::bad_alloc&) {
        return Outcome(IptcStatus::OutOfMemory);
    }
}

bool IsRegularFile(const CString& path)
{
    struct stat st {};
    return ::stat(path.GetString(), &st) == 0 && S_ISREG(st.st_mode);
}

} // namespace

BOOL CIptcSave::Prepare(const CIptcData& record, const CString& strPathGiven, IptcOutcome* pOutcome,
                        BOOL bCreateBlock, const CFileStamp* pLoaded, bool bPlanOnly, CLoadedPhoto* pPhoto)
{
    m_state = std::make_unique<State>();
    State& st = *m_state;
    // A raw file is saved into its sidecar, and never opened for writing.
    CString strPath = strPathGiven;
    if (IsRawFileName(strPathGiven.View()) && IsRegularFile(strPathGiven)) {
        const RawSidecars sidecars = SidecarsOf(strPathGiven.Str());
        if (sidecars.otherExists) {
            st.inStep = sidecars.other;
            st.record = record;
        }
        if (!sidecars.mainExists) {
            const IptcOutcome made = CreateSidecar(record, sidecars, bPlanOnly, m_replaceXmp, st.plan);
            if (!IsSaved(made.status) || bPlanOnly)
                return Report(pOutcome, WithNotes(made, st.plan));
            return Commit(pOutcome);
        }
        strPath = CString(sidecars.main);
        // A photo the load read from the other sidecar is not this one.
        if (pPhoto && pPhoto->m_sources.sidecar != BaseName(sidecars.main)) {
            pPhoto = nullptr;
            pLoaded = nullptr;
        }
    }
    // Another holder is the one reason to stop here; a lock that cannot be
    // had otherwise (no such file, no locks on this file system) lets the
    // read below tell what is wrong.
    if (st.lock.Lock(strPath, CFileLock::kDefaultWaitMs) == CFileLock::Result::Busy)
        return Report(pOutcome, FileBusyOutcome());
    // A rewrite in place cut short is undone before anything is read.
    if (const auto replay = file_journal::PutBackAt(strPath); replay.what == file_journal::Replay::Failed) {
        IptcOutcome o = OutcomeWithError(IptcStatus::WriteFailed, replay.osError);
        o.operation = "journal replay failed";
        o.putBackError = replay.osError;
        return Report(pOutcome, o);
    } else {
        m_putBack = replay.what == file_journal::Replay::PutBack;
    }

    CLoadedPhoto& photo = pPhoto && pPhoto->IsValid() ? *pPhoto : st.own;
    st.photo = &photo;
    ULONGLONG offset = 0;
    try {
        if (&photo != &st.own) {
            // The photo as the load read it, while the path names it still;
            // the plan needs its head up to the scan.
            CFileStamp now;
            if (!CFileStamp::OfPath(strPath, now) || now != photo.m_stamp)
                return Report(pOutcome, IptcStatus::FileChanged);
            const PhotoContainer* c = ContainerOf(photo.m_head.StartView());
            if (Step s = c ? photo.m_head.ReadToScan(photo.m_file, c->HeadPayloads()) : Step(); s.Failed())
                return Report(pOutcome, s.Stop());
        } else if (IptcOutcome why; !ReadHead(strPath, photo, why)) {
            return Report(pOutcome, why);
        }
        if (pLoaded && pLoaded->m_valid && photo.m_stamp != *pLoaded)
            return Report(pOutcome, IptcStatus::FileChanged);
        // The load's layout, while the head is as the load left it.
        const PhotoLayout* kept =
            photo.m_layout && photo.m_layoutOf == photo.m_head.Generation() && !photo.m_head.MetHole()
                ? photo.m_layout.get()
                : nullptr;
        if (Step s = PlanOnHead(record, photo.m_file, photo.m_head, kept, bCreateBlock != FALSE, m_replaceXmp,
                                st.plan, offset);
            s.Failed())
            return Report(pOutcome, OutcomeAt(s.Stop(), offset));
    } catch (const CFileException& e) {
        return Report(pOutcome, FileFailure(IptcStatus::ReadFailed, e));
    }

    try {
        if (IptcOutcome why; !OpenWritable(strPath, photo.m_status, st.target, why))
            return Report(pOutcome, why);
        int err = 0;
        if (!st.site.Open(strPath, &err))
            return Report(pOutcome, OutcomeWithError(IptcStatus::CannotOpen, err));
        if (bPlanOnly)
            return Report(pOutcome, WithNotes(Outcome(IptcStatus::Saved), st.plan));
        PendingReplace& r = st.replace;
        r.site = &st.site;
        r.target = &st.target;
        r.before = photo.m_status;
        r.head = &photo.m_head;
        r.source = &photo.m_file;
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

int CIptcSave::FileSystemHandle() const
{
    return m_state ? m_state->replace.copy.FileSystemHandle() : -1;
}

BOOL CIptcSave::Commit(IptcOutcome* pOutcome)
{
    State& st = *m_state;
    try {
        IptcOutcome o =
            WithNotes(st.replace.pending ? CommitReplace(st.replace) : Outcome(IptcStatus::Saved), st.plan);
        // The other sidecar follows the one now in place.
        if (IsSaved(o.status) && !st.inStep.empty()) {
            IptcOutcome other;
            if (!st.record.SaveToFile(CString(st.inStep), &other, TRUE))
                o = other;
            st.inStep.clear();
        }
        if (st.replace.committed) {
            // What the directory sync does not need goes now: a batch keeps
            // one save of each directory until its sync.
            st.lock.Unlock();
            st.photo->Release();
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

std::unique_ptr<CLeftCopy> CIptcSave::TakeLeft()
{
    return m_state ? m_state->replace.copy.TakeLeft() : nullptr;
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

namespace {

// The steps one after another, the directory synced at once.
BOOL SaveInSteps(const CIptcData& record, const CString& path, IptcOutcome* pOutcome, BOOL bCreateBlock,
                 const CFileStamp* pLoaded, CLoadedPhoto* pPhoto, BOOL bReplaceUnreadableXmp = FALSE)
{
    CIptcSave save;
    save.ReplaceUnreadableXmp(bReplaceUnreadableXmp != FALSE);
    if (!save.Prepare(record, path, pOutcome, bCreateBlock, pLoaded, false, pPhoto))
        return FALSE;
    if (save.Pending() && !save.Sync(pOutcome))
        return FALSE;
    if (save.Pending() && !save.Commit(pOutcome))
        return FALSE;
    if (!save.Committed())
        return TRUE; // rewritten in place, and said so
    // The file is replaced; this makes the replace itself durable.
    IptcOutcome done = Outcome(IptcStatus::Saved);
    if (const int err = save.SyncDirectory())
        done = NotDurableOutcome(err);
    if (pOutcome)
        done.notes = pOutcome->notes; // from the commit
    done.putBack = save.PutBackFirst();
    // The end of this one save's run: the last try at an old photo left.
    if (const auto left = save.TakeLeft(); left && left->Remove() != 0) {
        done.leftover = left->Name();
        done.leftoverError = left->Error();
    }
    return Report(pOutcome, done);
}

} // namespace

BOOL CIptcData::SaveToFile(CString strPath, IptcOutcome* pOutcome, BOOL bCreateBlock,
                           const CFileStamp* pLoaded, BOOL bReplaceUnreadableXmp)
{
    return SaveInSteps(*this, strPath, pOutcome, bCreateBlock, pLoaded, nullptr, bReplaceUnreadableXmp);
}

BOOL CIptcData::SaveToFile(CString strPath, IptcOutcome* pOutcome, BOOL bCreateBlock, CLoadedPhoto& loaded)
{
    IptcOutcome outcome;
    const BOOL ok = SaveInSteps(*this, strPath, &outcome, bCreateBlock, nullptr, &loaded);
    // A refused plan leaves the photo as it was, for a second try (with
    // bCreateBlock); after anything else it is no longer the file's.
    if (outcome.status != IptcStatus::NoBlockToReplace)
        loaded.Release();
    if (pOutcome)
        *pOutcome = outcome;
    return ok;
}
