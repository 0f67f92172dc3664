// SPDX-License-Identifier: MIT
// Loading: the file's head is read by its segments' headers and walked in
// memory; only when a walk needs bytes beyond it is the rest of the file
// read. The result is the same as a walk over the whole file, on every
// input.
#include <algorithm>
#include <memory>
#include <sys/stat.h>

#include "block_walk.h"
#include "file.h"
#include "file_head.h"
#include "file_journal.h"
#include "iptc_data.h"
#include "outcome.h"
#include "photo_container.h"
#include "raw_sidecar.h"
#include "xmp_fields.h"

namespace {

// The load's work on the layout of an image that starts like a JPEG.
BOOL LoadFromLayout(CIptcData& record, const PhotoLayout& layout, IptcOutcome* pOutcome)
{
    const ImageView& image = layout.Image();
    // A walk that read from a hole of the image concluded nothing.
    auto report = [&](const IptcOutcome& o) {
        return Report(pOutcome, image.MetHole() ? Outcome(IptcStatus::NeedMore) : o);
    };
    // Every read below stays inside the joined Photoshop data: a value
    // never takes bytes from a segment header or from what follows.
    const PhotoshopData& ps = layout.Photoshop();
    if (Step s = layout.PhotoshopFound(); s.Failed())
        return report(s.Is(IptcStatus::NotPhotoshop) ? OutcomeAt(s.Stop(), ps.otherApp13)
                                                     : Outcome(s.Stop()));

    ByteCursor block(ps.data);
    if (Step s = ::FindResource(ByteCursor(ps.data), kResourceIptc, block); s.Failed())
        return report(OutcomeAt(s.Stop(), ps.segments.front().data - kPhotoshopSignatureSize));

    // Data the image ends inside of may go on in the rest of the file. The
    // dry run looks for a broken dataset too, as the walk that stores does.
    // Further IPTC resources, as exiftool reads them, are looked at here too.
    std::size_t broken = 0;
    if (!ps.data.complete && WalkBlock(block, nullptr, &broken).Is(IptcStatus::NeedMore))
        return report(Outcome(IptcStatus::NeedMore));
    CIptcData dryRun;
    if (WalkLaterBlocks(ByteCursor(ps.data), block, dryRun).Is(IptcStatus::NeedMore))
        return report(Outcome(IptcStatus::NeedMore));
    if (image.MetHole()) // before anything is stored
        return report(Outcome(IptcStatus::NeedMore));
    // Over a complete image the walk always goes through; a broken dataset
    // ends it, and the load says where.
    (void)WalkBlock(block, &record, &broken);
    (void)WalkLaterBlocks(ByteCursor(ps.data), block, record);
    IptcOutcome loaded = Outcome(IptcStatus::Loaded);
    if (broken) {
        loaded.notes.push_back(IptcStatus::BlockCutShort);
        loaded.offset = ps.FileOffset(broken);
    }
    return report(loaded);
}

} // namespace

BOOL CIptcData::LoadFromImage(const ImageView& image, IptcOutcome* pOutcome)
{
    if (Step s = CheckPhotoStart(image); s.Failed())
        return Report(pOutcome, image.MetHole() ? Outcome(IptcStatus::NeedMore) : Outcome(s.Stop()));
    return LoadFromLayout(*this, *ContainerOf(image)->Layout(image), pOutcome);
}

namespace {

// The file's head read by its segments' headers (file_head.h), then loaded
// into the record; all of the file only when the walk needs more than the
// head. The layout of the head as last read is left in layout. A failing
// read raises.
BOOL LoadFile(CIptcData& record, CFile& file, FileHead& head, std::unique_ptr<PhotoLayout>& layout,
              IptcOutcome* pOutcome)
{
    const ULONGLONG length = file.GetLength();
    if (length > kMaxFileBytes)
        return Report(pOutcome, IptcStatus::FileTooLarge);

    // The first read, where most photos hold their block; then the head to
    // the scan by its headers, and at last, where the walk needs it, all.
    const Step read = head.ReadStart(file, length);
    if (read.Is(IptcStatus::OutOfMemory))
        return Report(pOutcome, read.Stop());
    const PhotoContainer* container = ContainerOf(head.StartView());
    if (!container)
        return Report(pOutcome, IptcStatus::NotJpeg);
    if (read.Failed())
        return Report(pOutcome, read.Stop());

    IptcOutcome outcome;
    layout = container->Layout(head.View());
    LoadFromLayout(record, *layout, &outcome);
    for (int step = 0; outcome.status == IptcStatus::NeedMore && step < 2; ++step) {
        layout.reset(); // its view goes stale with the read
        const Step more = step == 0 ? head.ReadToScan(file, container->HeadPayloads()) : head.ReadAll(file);
        if (more.Failed())
            return Report(pOutcome, more.Stop());
        layout = container->Layout(head.View());
        LoadFromLayout(record, *layout, &outcome);
    }
    return Report(pOutcome, outcome);
}

// The IIM the load read, reconciled with the XMP and Exif of the same head
// (xmp_fields.h): the record as readers see it.
IptcOutcome Reconciled(CIptcData& record, CLoadedPhoto& photo, std::unique_ptr<PhotoLayout>& layout,
                       const IptcOutcome& outcome)
{
    if (!layout || (outcome.status != IptcStatus::Loaded && !IsNoIptcBlock(outcome.status)))
        return outcome;
    const Step s = ReconcileHead(record, outcome.status == IptcStatus::Loaded, photo.m_file, photo.m_head,
                                 layout, photo.m_sources);
    return s.Ok() || s.Is(IptcStatus::NeedMore) ? outcome : Outcome(s.Stop());
}

// Opens the file and loads it, the photo read left in photo; released
// again when the file could not be read.
BOOL LoadPhoto(CIptcData& record, const CString& path, IptcOutcome* pOutcome, CLoadedPhoto& photo)
{
    photo.Release();
    // A rewrite in place cut short is undone before the photo is read.
    file_journal::ReplayResult replay;
    if (file_journal::Seen(path))
        replay = file_journal::PutBackAt(path);
    CFileException error;
    if (!photo.m_file.Open(path, CFile::modeRead, &error)) {
        if (error.m_cause == CFileException::notRegularFile)
            return Report(pOutcome, IptcStatus::NotRegularFile);
        return Report(pOutcome, OutcomeWithError(IptcStatus::CannotOpen, error.m_lOsError));
    }
    IptcOutcome outcome;
    try {
        // Taken before the first byte is read: a write meanwhile shows as a
        // change to the save, never as a stamp of the new bytes.
        photo.m_status = photo.m_file.GetStatus();
        photo.m_stamp = CFileStamp::Of(photo.m_status);
        std::unique_ptr<PhotoLayout> layout;
        LoadFile(record, photo.m_file, photo.m_head, layout, &outcome);
        outcome = Reconciled(record, photo, layout, outcome);
        if (layout && !photo.m_head.MetHole()) {
            photo.m_layoutOf = photo.m_head.Generation();
            photo.m_layout = std::move(layout);
        }
    } catch (const CFileException& e) {
        outcome = FileFailure(IptcStatus::ReadFailed, e);
    }
    // Only a head that was read is any use to a save; the stamp stays.
    const IptcStatus s = outcome.status;
    if (s == IptcStatus::ReadFailed || s == IptcStatus::ShortRead || s == IptcStatus::OutOfMemory ||
        s == IptcStatus::FileTooLarge) {
        const CFileStamp stamp = photo.m_stamp;
        photo.Release();
        photo.m_stamp = stamp;
    }
    outcome.putBack = replay.what == file_journal::Replay::PutBack;
    outcome.putBackError = replay.what == file_journal::Replay::Failed ? replay.osError : 0;
    return Report(pOutcome, outcome);
}

// A raw file is read through its sidecar (raw_sidecar.h); one without a
// sidecar has no fields yet, as a photo without an IPTC block. A raw file
// that is not there is opened as any photo, to say why.
BOOL LoadRawPhoto(CIptcData& record, const CString& path, IptcOutcome* pOutcome, CLoadedPhoto& photo)
{
    struct stat st {};
    if (::stat(path.GetString(), &st) != 0 || !S_ISREG(st.st_mode))
        return LoadPhoto(record, path, pOutcome, photo);
    const RawSidecars sidecars = SidecarsOf(path.Str());
    if (sidecars.ToRead().empty()) {
        photo.Release();
        record = CIptcData();
        return Report(pOutcome, IptcStatus::NoIptcData);
    }
    const BOOL ok = LoadPhoto(record, CString(sidecars.ToRead()), pOutcome, photo);
    photo.m_sources.sidecar = std::string(BaseName(sidecars.ToRead()));
    return ok;
}

BOOL LoadNamed(CIptcData& record, const CString& path, IptcOutcome* pOutcome, CLoadedPhoto& photo)
{
    return IsRawFileName(path.View()) ? LoadRawPhoto(record, path, pOutcome, photo)
                                      : LoadPhoto(record, path, pOutcome, photo);
}

} // namespace

BOOL CIptcData::LoadFromFile(CString strPath, IptcOutcome* pOutcome, CFileStamp* pStamp)
{
    CLoadedPhoto photo;
    const BOOL ok = LoadNamed(*this, strPath, pOutcome, photo);
    if (pStamp)
        *pStamp = photo.m_stamp;
    return ok;
}

BOOL CIptcData::LoadFromFile(CString strPath, IptcOutcome* pOutcome, CLoadedPhoto& keep)
{
    return LoadNamed(*this, strPath, pOutcome, keep);
}
