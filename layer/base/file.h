// SPDX-License-Identifier: MIT
// CFile: one file of the file system, opened and read or written through
// POSIX calls. Open reports failure as a false result and never raises;
// every other operation on an open file raises CFileException on failure.
#pragma once

#include <cstddef>
#include <exception>
#include <string>

#include "byte_string.h"
#include "types.h"

struct stat;

class CFileException : public std::exception {
public:
    // What the save needs to tell apart; every other failure is generic.
    enum Cause {
        none,
        genericException,
        accessDenied,
        notRegularFile, // a directory, FIFO, socket or device
        fileExists,
    };

    CFileException() = default;
    CFileException(Cause cause, int osError, CString fileName, const char* operation = "");

    Cause m_cause = none;
    int m_lOsError = 0; // errno of the failing call, 0 if none
    CString m_strFileName;
    std::string m_operation; // "read", "write", ...

    // "read failed: Input/output error" - the file name is kept apart so
    // each caller can place it where its message wants it.
    std::string Reason() const;
    // The first half of Reason: "read failed".
    std::string Failure() const;
    const char* what() const noexcept override { return m_what.c_str(); }

    static Cause CauseFromErrno(int err);

private:
    std::string m_what;
};

// What the replace of a file needs to know of it: who it is (device and
// inode), its size and modification time (to notice another writer), and
// the attributes a replacement must carry over.
struct CFileStatus {
    ULONGLONG m_dev = 0;
    ULONGLONG m_ino = 0;
    ULONGLONG m_size = 0;
    LONGLONG m_mtimeSec = 0;
    LONGLONG m_mtimeNsec = 0;
    UINT m_mode = 0; // permission bits, setuid/setgid/sticky included
    UINT m_uid = 0;
    UINT m_gid = 0;
    ULONGLONG m_nlink = 0;

    static CFileStatus From(const struct stat& st);
};

class CFile {
public:
    enum OpenFlags : UINT {
        modeRead = 0x0000,
        modeWrite = 0x0001,
    };
    enum SeekPosition : UINT { begin = 0, current = 1, end = 2 };

    CFile() = default;
    CFile(const CFile&) = delete;
    CFile& operator=(const CFile&) = delete;
    ~CFile(); // closes a file still open, raising nothing

    // Only regular files open: anything else (a directory, a FIFO, which is
    // opened without blocking, a device) is refused with notRegularFile.
    BOOL Open(const CString& path, UINT flags, CFileException* pError = nullptr);

    // Reads up to n bytes; fewer only at the end of the file.
    std::size_t ReadBig(void* buffer, std::size_t n);
    void Write(const void* buffer, std::size_t n);
    ULONGLONG Seek(LONGLONG offset, UINT from);
    ULONGLONG GetLength() const;
    void SetLength(ULONGLONG length);
    void Flush(); // to stable storage (fsync)
    void Close();
    void Abort(); // closes without raising

    CFileStatus GetStatus() const; // fstat of the open file

    // Takes over a descriptor opened elsewhere (a new file made by openat);
    // path names it in messages.
    void Attach(int fd, const CString& path);

    bool IsOpen() const { return m_fd >= 0; }
    int Handle() const { return m_fd; }
    const CString& GetFilePath() const { return m_path; }

private:
    [[noreturn]] void Raise(const char* operation, int err) const;

    int m_fd = -1;
    CString m_path;
};

// A test seam: when set, the hook is asked before each operation on an open
// file and may make it fail with the errno it returns (0 lets it run).
namespace file_faults {
// Read to Close: the operations of CFile, which raise; OpenWrite: an open
// for writing, which makes Open return false. The rest belong to the replace
// of a file (file_replace.h, file_lock.h), which tells its failures as
// results: the new file's creation (Create), the lock, a look at a file's
// stamp, the link that names the new file, its owner, extended attributes
// and mode, the exchange of the two files or (without one) the rename, and
// the directory sync. The copy of file_copy.h raises
// nothing and reports the errno instead; before each of its kernel copies
// it asks CopyRange (an errno fails the call with it: EXDEV, ENOSYS,
// EOPNOTSUPP or EINVAL turn the copy to its buffer) and CopyShort (a
// nonzero answer halves the call, a short copy as the kernel may make).
enum class Op {
    Read,
    Write,
    Seek,
    GetLength,
    SetLength,
    Flush,
    Close,
    Create,
    OpenWrite,
    Rename,
    SetMode,
    SyncDirectory,
    Lock,
    Stat,
    Link,
    SetOwner,
    CopyAttributes,
    Exchange,
    CopyRange,
    CopyShort,
    SyncFileSystem,
    Unlink,
    Journal
};
using Hook = int (*)(Op op, const CString& path);
void SetHook(Hook hook);
int Check(Op op, const CString& path);
} // namespace file_faults
