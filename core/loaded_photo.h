// SPDX-License-Identifier: MIT
// CLoadedPhoto: what a load leaves for a save of the same photo, so that a
// load and the save behind it read the photo once: the file, still open,
// its status and stamp as the load found them before reading, its head
// (file_head.h), the layout the load made of it (photo_container.h), and
// where the record's values came from.
#pragma once

#include <cstdint>
#include <memory>

#include "field_sources.h"
#include "file.h"
#include "file_head.h"
#include "file_stamp.h"

class PhotoLayout;

class CLoadedPhoto {
public:
    CLoadedPhoto() = default;
    CLoadedPhoto(const CLoadedPhoto&) = delete;
    CLoadedPhoto& operator=(const CLoadedPhoto&) = delete;

    // Whether a load left a photo here to save into.
    bool IsValid() const { return m_file.IsOpen(); }
    // Closes the file and lets the head and the stamp go.
    void Release()
    {
        m_file.Abort();
        m_layout.reset();
        m_head = FileHead();
        m_stamp = CFileStamp();
        m_sources = PhotoSources();
    }

    CFile m_file;
    CFileStatus m_status;
    CFileStamp m_stamp; // of m_status; invalid when no file was looked at
    FileHead m_head;
    // The layout of the head's view as the load left it, good while the
    // head's generation is layoutOf; a save plans on it and reads nothing
    // of it again.
    std::shared_ptr<const PhotoLayout> m_layout;
    std::uint64_t m_layoutOf = 0;
    // Where each value of the loaded record came from.
    PhotoSources m_sources;
};
