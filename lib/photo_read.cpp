// SPDX-License-Identifier: MIT
#include "photo_read.h"

#include <sys/stat.h>

#include "file_lock.h"

namespace norvane::ops {

std::string XmpShownText(const meta::XmpValue& v)
{
    if (v.items.empty())
        return v.text;
    std::string out;
    for (const auto& item : v.items)
        out += (out.empty() ? "" : "; ") + item;
    return out;
}

void ReadPhoto(const std::string& path, PhotoRead& read)
{
    read.outcome = IptcOutcome();
    read.error.clear();
    read.iptc = false;
    read.hasXmp = false;
    read.record = CIptcData();
    if (read.record.LoadFromFile(CString(path), &read.outcome))
        read.iptc = read.outcome.status == IptcStatus::Loaded;
    else if (!IsNoIptcBlock(read.outcome.status))
        read.error = read.outcome.Message();
    else
        read.record = CIptcData();
    read.xmp = XmpFields();
    if (read.error.empty() && LoadXmpFields(CString(path), read.xmp))
        read.hasXmp = read.xmp.hasPacket;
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
    if (IsNoIptcBlock(outcome.status)) {
        record = CIptcData(); // what a failed load left is nothing to keep
        return true;
    }
    return false;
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
