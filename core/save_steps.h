// SPDX-License-Identifier: MIT
// A save in steps, for a caller that saves many files: it writes the new
// copies of a number of saves first, syncs them together, then puts each in
// place, and syncs each directory once. CIptcData::SaveToFile is the same
// steps one after another.
#pragma once

#include <cstddef>
#include <ctime>
#include <memory>

#include "file_replace.h"
#include "file_stamp.h"
#include "iptc_data.h"

class CIptcSave {
public:
    CIptcSave();
    ~CIptcSave(); // discards a copy that was not put in place
    CIptcSave(const CIptcSave&) = delete;
    CIptcSave& operator=(const CIptcSave&) = delete;

    // Locks the file, reads it, plans the new one and writes the copy beside
    // it, not yet synced (Pending). Where the replace cannot keep what the
    // file has, the file is rewritten in place here (SavedInPlace, nothing
    // pending). With bPlanOnly everything is checked (the file can be read,
    // the record fits, the file can be written) and nothing is written.
    // False, with the reason in *pOutcome, when the save ends here without a
    // change. With pPhoto (what the load of the record left, loaded_photo.h)
    // the photo is not read again while the path names it unchanged; its
    // stamp counts as pLoaded, and the save uses it up once committed.
    BOOL Prepare(const CIptcData& record, const CString& strPath, IptcOutcome* pOutcome = nullptr,
                 BOOL bCreateBlock = FALSE, const CFileStamp* pLoaded = nullptr, bool bPlanOnly = false,
                 CLoadedPhoto* pPhoto = nullptr);

    // Before Prepare: an XMP packet that cannot be read at all is replaced
    // by one holding the record's fields (CIptcData::SaveToFile).
    void ReplaceUnreadableXmp(bool replace) { m_replaceXmp = replace; }

    // A copy waits for Sync, then Commit.
    bool Pending() const;
    // The size of the file the pending copy is being made of: the data that
    // waits for its sync.
    std::size_t Bytes() const;

    // Gives the pending copy these access and modification times (futimens);
    // false with errno set when they cannot be.
    bool SetCopyTimes(const struct timespec times[2]);

    // Gives the copy the original's attributes and syncs it. It may still
    // end in the rewrite in place (SavedInPlace, nothing pending after).
    BOOL Sync(IptcOutcome* pOutcome = nullptr);
    // A descriptor on the file system of the committed copy's directory, for
    // one sync of the whole file system (file_system_sync.h) in place of
    // SyncDirectory for several directories; -1 when there is none.
    int FileSystemHandle() const;
    // Puts the copy in the original's place, when the original is still the
    // file read (FileChanged otherwise, nothing changed).
    BOOL Commit(IptcOutcome* pOutcome = nullptr);
    // The copy is in place: the directory is to be synced.
    bool Committed() const;
    // Syncs the directory of the committed copy; 0 or the errno.
    int SyncDirectory();
    // Which directory that is, to sync each one once.
    bool DirectoryOf(ULONGLONG& dev, ULONGLONG& ino) const;
    // Prepare found a rewrite in place of the photo cut short, and put its
    // old bytes back first.
    bool PutBackFirst() const { return m_putBack; }
    // After the commit: the old photo left under a hidden name because it
    // could not be removed there, for another try; null when there is none.
    std::unique_ptr<CLeftCopy> TakeLeft();

private:
    struct State;
    std::unique_ptr<State> m_state;
    bool m_replaceXmp = false;
    bool m_putBack = false;
};
