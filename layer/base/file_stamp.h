// SPDX-License-Identifier: MIT
// CFileStamp: which file a path named and in what state - device and inode,
// size, modification time to the nanosecond. A save compares the stamp of
// the file it loaded with the file it is about to replace: any write by
// another program since, or a replace of the file by another one, shows.
#pragma once

#include "byte_string.h"
#include "file.h"
#include "types.h"

struct CFileStamp {
    ULONGLONG m_dev = 0;
    ULONGLONG m_ino = 0;
    ULONGLONG m_size = 0;
    LONGLONG m_mtimeSec = 0;
    LONGLONG m_mtimeNsec = 0;
    bool m_valid = false; // false: no file was looked at

    static CFileStamp Of(const CFileStatus& status);
    // The stamp of an open file, or of the file a path names (symbolic links
    // followed); false with errno in *pError when there is none.
    static bool OfHandle(int fd, CFileStamp& stamp, int* pError = nullptr);
    static bool OfPath(const CString& path, CFileStamp& stamp, int* pError = nullptr);

    bool SameFile(const CFileStamp& o) const { return m_dev == o.m_dev && m_ino == o.m_ino; }
    friend bool operator==(const CFileStamp&, const CFileStamp&) = default;
};
