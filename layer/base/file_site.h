// SPDX-License-Identifier: MIT
// CFileSite: where a file's name lives - its directory, held open, and the
// name in it, with every symbolic link of the last component followed. Work
// on the name goes through the directory handle, so a path of any length
// that could be opened once can be replaced, and a rename of a directory
// above it meanwhile does not send the save elsewhere.
#pragma once

#include <string>

#include "byte_string.h"
#include "file.h"

class CFileSite {
public:
    CFileSite() = default;
    CFileSite(const CFileSite&) = delete;
    CFileSite& operator=(const CFileSite&) = delete;
    ~CFileSite();

    // False with errno in *pError when the directory cannot be opened or a
    // symbolic link cannot be followed (ELOOP after 40).
    bool Open(const CString& path, int* pError = nullptr);
    void Close();

    bool IsOpen() const { return m_dir >= 0; }
    int Directory() const { return m_dir; }
    // A directory that may be searched but not read is held by a bare path
    // handle, which cannot be synced.
    bool DirectoryReadable() const { return m_dirReadable; }
    // The file's name in the directory, a single component.
    const std::string& Name() const { return m_name; }
    // The path as given, for messages.
    const CString& Path() const { return m_path; }

    // lstat of the name and fstat of the directory; false with errno.
    bool StatFile(CFileStatus& status, int* pError = nullptr) const;
    bool StatDirectory(CFileStatus& status, int* pError = nullptr) const;
    // Whether the name is the root of a mount of its own (a bind-mounted
    // file); false where the system cannot tell.
    bool IsMountRoot() const;

private:
    int m_dir = -1;
    bool m_dirReadable = false;
    std::string m_name;
    CString m_path;
};
