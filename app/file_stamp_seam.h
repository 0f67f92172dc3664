// SPDX-License-Identifier: MIT
// The file a record was loaded from, as it was then, so that "Save" can
// tell when another program has saved the photo meanwhile. A small seam
// until the core's load hands out the stamp and its save checks it in the
// same step as the write: here the window takes the file's state just
// before the load (a change between that and the read makes the save ask,
// never miss) and compares it just before the save.
#pragma once

#include "byte_string.h"
#include "file.h"

struct FileStamp {
    bool known = false;
    CFileStatus status;
};

inline FileStamp StampOf(const CString& path)
{
    FileStamp stamp;
    stamp.known = CFile::GetStatus(path, stamp.status);
    return stamp;
}

// True when the path no longer names the file, as it was, of the stamp.
inline bool ChangedSince(const FileStamp& stamp, const CString& path)
{
    if (!stamp.known)
        return false;
    const FileStamp now = StampOf(path);
    return !now.known || !now.status.SameContentStamp(stamp.status);
}
