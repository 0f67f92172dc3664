// SPDX-License-Identifier: MIT
#include "photo_read.h"

#include <sys/stat.h>

#include <algorithm>

#include "file_lock.h"

namespace norvane::ops {

std::vector<std::string> ReadWarnings(const PhotoRead& read)
{
    // A block read only up to a broken dataset: what stands behind it is
    // not shown, and a save refuses rather than keep it beside new values.
    const auto& notes = read.outcome.notes;
    if (!read.error.empty() ||
        std::find(notes.begin(), notes.end(), IptcStatus::BlockCutShort) == notes.end())
        return {};
    return {std::string(StatusMessage(IptcStatus::BlockCutShort)) + " at offset " +
            std::to_string(read.outcome.offset) + "; the fields behind it are not shown"};
}

void ReadPhoto(const std::string& path, PhotoRead& read)
{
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
    read.sources = std::move(photo.m_sources);
    photo.Release();
}

bool LoadForEdit(const std::string& path, CIptcData& record, IptcOutcome& outcome, CFileStamp* stamp,
                 CLoadedPhoto* photo)
{
    outcome = IptcOutcome();
    const BOOL ok = photo ? record.LoadFromFile(CString(path), &outcome, *photo)
                          : record.LoadFromFile(CString(path), &outcome, stamp);
    if (photo && stamp)
        *stamp = photo->m_stamp;
    if (ok)
        return true;
    return IsNoIptcBlock(outcome.status);
}

bool LoadForSave(BatchSave& batch, SaveRequest& request, bool keepTimes, IptcOutcome& outcome)
{
    struct stat st {};
    if (keepTimes && ::stat(request.path.c_str(), &st) == 0) {
        request.keepTimes = true;
        request.atime = st.st_atim;
        request.mtime = st.st_mtim;
    }
    batch.BeforeLoad(request.path);
    request.lock = std::make_unique<CFileLock>();
    if (request.lock->Lock(CString(request.path), CFileLock::kDefaultWaitMs) == CFileLock::Result::Busy) {
        outcome = FileBusyOutcome();
        return false;
    }
    request.photo = std::make_unique<CLoadedPhoto>();
    return LoadForEdit(request.path, request.record, outcome, &request.loaded, request.photo.get());
}

} // namespace norvane::ops
