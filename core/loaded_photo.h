// SPDX-License-Identifier: MIT
// CLoadedPhoto: what a load leaves for a save of the same photo, so that a
// load and the save behind it read the photo once: the file, still open,
// its status as the load found it, and its head (file_head.h).
#pragma once

#include "byte_string.h"
#include "file.h"
#include "file_head.h"

class CLoadedPhoto {
public:
    CLoadedPhoto() = default;
    CLoadedPhoto(const CLoadedPhoto&) = delete;
    CLoadedPhoto& operator=(const CLoadedPhoto&) = delete;

    // Whether a load left a photo here.
    bool IsValid() const { return m_file.IsOpen(); }
    // Whether the path still names the photo loaded, unchanged since.
    bool StillAt(const CString& path) const
    {
        CFileStatus now;
        return IsValid() && CFile::GetStatus(path, now) && now.SameContentStamp(m_status);
    }
    // Closes the file and lets the head go.
    void Release()
    {
        m_file.Abort();
        m_head = FileHead();
    }

    CFile m_file;
    CFileStatus m_status;
    FileHead m_head;
};
