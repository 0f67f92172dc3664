// SPDX-License-Identifier: MIT
// CReplacement: the new copy of a file, made in the file's own directory so
// that a rename can put it in the old one's place at once.
//
//   Create     an unnamed file (O_TMPFILE), mode 0600, that nobody else can
//              open; where the file system has none, a new 0600 file named
//              ".nv-" and 12 hex digits (copy_names.h)
//   File()     the caller writes the new contents and syncs them
//   Carry      the original's owner, group, extended attributes and ACL, and
//              last its mode (setuid and setgid survive no write), then sync
//   Commit     a short name for the new file (linkat) only now, a last look
//              at the original, then the exchange of the two (renameat2
//              RENAME_EXCHANGE): the old file, now under the short name, is
//              looked at again and the two are swapped back when another
//              program changed it; a plain rename where there is no exchange
//   SyncDirectory  makes the rename durable; after the rename its failure
//              is only a warning
//   TakeLeft   after a swap whose old file could not be removed from the
//              short name: that name, to say so and to try again later
//
// Whatever keeps the replace from giving the file all it had (or keeps the
// directory from allowing it) is told as an InPlaceReason: the caller then
// rewrites the file in place, as it does for a hard-linked file.
#pragma once

#include <memory>
#include <string>

#include "byte_string.h"
#include "file.h"
#include "file_site.h"
#include "file_stamp.h"
#include "in_place_reason.h"

// The end of one step of a replace.
struct CReplaceResult {
    enum Kind {
        Done,
        InPlace, // see reason; nothing of the new file is left
        Changed, // the file is no longer the one expected; nothing replaced
        Failed,  // see operation and osError; nothing replaced
    };
    Kind kind = Done;
    InPlaceReason reason = InPlaceReason::None;
    int osError = 0;
    const char* operation = ""; // "link", "rename", ...
    std::string detail;         // the attribute that could not be copied

    bool Ok() const { return kind == Done; }
};

// The old file a swap left under its short name because it could not be
// removed there: removed again later, and by a terminating signal
// meanwhile. The directory is held open for it.
class CLeftCopy {
public:
    CLeftCopy(int dirFd, std::string name, int error);
    ~CLeftCopy();
    CLeftCopy(const CLeftCopy&) = delete;
    CLeftCopy& operator=(const CLeftCopy&) = delete;

    // Another try: 0 once it is gone, else the errno (kept in Error()).
    int Remove();
    const std::string& Name() const { return m_name; }
    int Error() const { return m_error; }

private:
    int m_dir = -1;
    std::string m_name;
    int m_error = 0;
    int m_slot = -1;
};

class CReplacement {
public:
    CReplacement() = default;
    CReplacement(const CReplacement&) = delete;
    CReplacement& operator=(const CReplacement&) = delete;
    ~CReplacement(); // discards a new file that is not yet in place

    // Whether the file (as `file` shows it) can be replaced keeping its
    // owner and group, and its directory allows it; None when it can.
    static InPlaceReason Check(const CFileSite& site, const CFileStatus& file);

    // Makes the new file beside the site's name, open for writing.
    CReplaceResult Create(const CFileSite& site);
    CFile& File() { return m_file; }

    // After the writes and their sync: the original's owner, group,
    // extended attributes, ACL and mode, read from its open descriptor.
    CReplaceResult Carry(int originalFd, const CFileStatus& original);
    // A descriptor on the new file's file system for a sync of all of it:
    // the new file while it is open, then the directory; -1 when there is
    // none that can be synced.
    int FileSystemHandle() const;

    // Puts the new file in the place of the site's name, when that still is
    // the file `expected` stamps.
    CReplaceResult Commit(const CFileStamp& expected);

    // Syncs the directory; 0 or the errno.
    int SyncDirectory();

    // Closes and removes the new file.
    void Discard();

    // After a Commit that swapped: the old file it could not remove, or null.
    std::unique_ptr<CLeftCopy> TakeLeft();

    // True when the new file was made without a name (O_TMPFILE).
    bool Unnamed() const { return m_unnamed; }
    // The short name of a named new file (empty while it has none).
    const std::string& TempName() const { return m_tempName; }

private:
    CReplaceResult LinkName();
    int RemoveName();
    void DropName();

    const CFileSite* m_site = nullptr;
    CFile m_file;
    bool m_unnamed = false;
    std::string m_tempName;
    int m_slot = -1;     // in temp_names
    int m_leftError = 0; // the old file's name could not be removed
};
