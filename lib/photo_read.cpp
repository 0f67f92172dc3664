// SPDX-License-Identifier: MIT
#include "photo_read.h"

#include <sys/stat.h>

#include <algorithm>

#include "copy_names.h"
#include "file_lock.h"
#include "file_site.h"

namespace norvane::ops {

// Loads photos for showing and for saving, and gathers what their reader should be told. ReadPhoto
// fills a PhotoRead, from whose outcome ReadWarnings then draws its messages. LoadForSave notes
// the file times, takes the lock and loads through LoadForEdit, in that order. In both loads a
// photo without an IPTC block is no failure.
std::vector<std::string> CopiesLeftBeside(const std::string& path)
{
    CFileSite site;
    if (!site.Open(CString(path)))
        return {};
    if (copy_names::Strays(site.Directory(), site.Name()).empty())
        return {};
    // A save under way holds the photo, and its copy is no stray.
    CFileLock lock;
    const auto r = lock.Lock(CString(path), 0);
    if (r != CFileLock::Result::Locked && r != CFileLock::Result::Unsupported)
        return {};
    // Listed again under the lock, since a save that was running during the first look may have
    // finished and its copy be gone.
    return copy_names::Strays(site.Directory(), site.Name());
}

std::vector<std::string> ReadWarnings(const PhotoRead& read)
{
    // A block read only up to a broken dataset: what stands behind it is
    // not shown, and a save refuses rather than keep it beside new values.
    std::vector<std::string> warnings;
    // A rewrite in place cut short, undone before the read (or not).
    if (std::string found = PutBackMessage(read.outcome); !found.empty())
        warnings.push_back(std::move(found));
    const auto& notes = read.outcome.notes;
    // A failed read keeps just the message above; the cut-short note is for a read that gave
    // fields.
    if (!read.error.empty() ||
        std::find(notes.begin(), notes.end(), IptcStatus::BlockCutShort) == notes.end())
        return warnings;
    warnings.push_back(std::string(StatusMessage(IptcStatus::BlockCutShort)) + " at offset " +
                       std::to_string(read.outcome.offset) + "; the fields behind it are not shown");
    return warnings;
}

void ReadPhoto(const std::string& path, PhotoRead& read)
{
    // Every member is reset, so a caller may use one PhotoRead for many photos.
    read.outcome = IptcOutcome();
    read.error.clear();
    read.iptc = false;
    read.record = CIptcData();
    read.sources = PhotoSources();
    CLoadedPhoto photo;
    if (read.record.LoadFromFile(CString(path), &read.outcome, photo))
        read.iptc = read.outcome.status == IptcStatus::Loaded;
    else if (!IsNoIptcBlock(read.outcome.status))
        read.error = read.outcome.Message();
    // Taken out before the photo is released.
    read.sources = std::move(photo.m_sources);
    photo.Release();
}

bool LoadForEdit(const std::string& path, CIptcData& record, IptcOutcome& outcome, CFileStamp* stamp,
                 CLoadedPhoto* photo)
{
    outcome = IptcOutcome();
    const BOOL ok = photo ? record.LoadFromFile(CString(path), &outcome, *photo)
                          : record.LoadFromFile(CString(path), &outcome, stamp);
    // The load that fills a photo puts the stamp in it, so it is copied out for a caller who asked
    // for both.
    if (photo && stamp)
        *stamp = photo->m_stamp;
    if (ok)
        return true;
    return IsNoIptcBlock(outcome.status);
}

bool LoadForSave(BatchSave& batch, SaveRequest& request, bool keepTimes, IptcOutcome& outcome)
{
    // Read before the photo is locked or loaded; if stat fails, the request simply carries no
    // times to keep.
    struct stat st {};
    if (keepTimes && ::stat(request.path.c_str(), &st) == 0) {
        request.keepTimes = true;
        request.atime = st.st_atim;
        request.mtime = st.st_mtim;
    }
    batch.BeforeLoad(request.path);
    request.lock = std::make_unique<CFileLock>();
    // Locked before the load, so that the record edited is the one the save replaces. Other
    // results, such as a lock that is unsupported, go on to the load.
    if (const auto r = batch.Lock(request.path, *request.lock);
        r == CFileLock::Result::Busy || r == CFileLock::Result::WouldWait) {
        outcome = FileBusyOutcome();
        return false;
    }
    // The request owns the photo and the lock, so both last until the save it is moved into.
    request.photo = std::make_unique<CLoadedPhoto>();
    return LoadForEdit(request.path, request.record, outcome, &request.loaded, request.photo.get());
}

} // namespace norvane::ops
