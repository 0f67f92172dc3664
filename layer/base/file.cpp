// SPDX-License-Identifier: MIT
#include "file.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
// One plain pointer for the whole process, read without a lock; null means that no operation is
// made to fail.
file_faults::Hook g_hook = nullptr;
}

void file_faults::SetHook(Hook hook)
{
    g_hook = hook;
}

int file_faults::Check(Op op, const CString& path)
{
    return g_hook ? g_hook(op, path) : 0;
}

CFileException::CFileException(Cause cause, int osError, CString fileName, const char* operation)
    : m_cause(cause), m_lOsError(osError), m_strFileName(std::move(fileName)), m_operation(operation)
{
    // Built once here, because what() is noexcept and hands out a pointer that must stay valid as
    // long as the exception. Changing the public fields later does not change this text.
    m_what = m_strFileName.Str() + ": " + Reason();
}

std::string CFileException::Failure() const
{
    return m_operation.empty() ? std::string("file error") : m_operation + " failed";
}

std::string CFileException::Reason() const
{
    std::string r = Failure();
    // With errno 0 there is no system text to add: a refused FIFO reads just "open failed".
    if (m_lOsError != 0)
        r += std::string(": ") + std::strerror(m_lOsError);
    return r;
}

CFileException::Cause CFileException::CauseFromErrno(int err)
{
    // Errors without a case of their own, ENOENT for example, become genericException; the caller
    // still finds the number in m_lOsError.
    switch (err) {
    case 0: return none;
    case EACCES:
    case EPERM:
    case EROFS: return accessDenied;
    case EISDIR: return notRegularFile;
    case EEXIST: return fileExists;
    default: return genericException;
    }
}

CFile::~CFile()
{
    Abort();
}

BOOL CFile::Open(const CString& path, UINT flags, CFileException* pError)
{
    // A file already open is dropped first, so it is gone even when the new open fails.
    Abort();
    auto fail = [&](int err, CFileException::Cause cause) {
        if (pError)
            *pError = CFileException(cause, err, path, "open");
        return FALSE;
    };
    // The system call reads the path only up to its first zero byte, so "a\0b" would open "a";
    // such a path is refused as not existing.
    if (path.IsEmpty() || path.View().find('\0') != std::string_view::npos)
        return fail(ENOENT, CFileException::genericException);

    int oflags = O_CLOEXEC | O_NOCTTY | O_NONBLOCK; // a FIFO must not block the open
    // modeRead is 0 and has no bit to test. Writing means write only, without O_CREAT or O_TRUNC:
    // the file must exist, keeps its content, and cannot be read through this descriptor.
    oflags |= (flags & modeWrite) ? O_WRONLY : O_RDONLY;
    if (flags & modeWrite) {
        if (int err = file_faults::Check(file_faults::Op::OpenWrite, path))
            return fail(err, CFileException::CauseFromErrno(err));
    }
    const int fd = ::open(path.GetString(), oflags);
    if (fd < 0) {
        // Saved at once, since the stat below may overwrite errno.
        const int err = errno;
        // A socket cannot be opened at all (ENXIO); say what it is.
        struct stat kind {};
        if (err == ENXIO && ::stat(path.GetString(), &kind) == 0 && !S_ISREG(kind.st_mode))
            return fail(0, CFileException::notRegularFile);
        return fail(err, CFileException::CauseFromErrno(err));
    }
    struct stat st {};
    // The descriptor is examined rather than the path, which may name another file by now.
    if (::fstat(fd, &st) != 0) {
        const int err = errno;
        ::close(fd);
        return fail(err, CFileException::CauseFromErrno(err));
    }
    if (!S_ISREG(st.st_mode)) {
        ::close(fd);
        return fail(S_ISDIR(st.st_mode) ? EISDIR : 0, CFileException::notRegularFile);
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    // Set only after every check has passed, so a failed Open leaves IsOpen false.
    m_fd = fd;
    m_path = path;
    return TRUE;
}

void CFile::Attach(int fd, const CString& path)
{
    // The descriptor passed in must not be the one already held, which is closed here.
    Abort();
    m_fd = fd;
    m_path = path;
}

void CFile::Raise(const char* operation, int err) const
{
    throw CFileException(CFileException::CauseFromErrno(err), err, m_path, operation);
}

std::size_t CFile::ReadBig(void* buffer, std::size_t n)
{
    // The hook is asked once per call, not once per system read.
    if (int err = file_faults::Check(file_faults::Op::Read, m_path))
        Raise("read", err);
    auto* out = static_cast<char*>(buffer);
    std::size_t got = 0;
    // One read may bring less than asked: for n = 10, answers of 6 and 4 fill the buffer, while 6
    // and then 0 return 6.
    while (got < n) {
        const ssize_t r = ::read(m_fd, out + got, n - got);
        if (r < 0) {
            if (errno == EINTR)
                continue;
            Raise("read", errno);
        }
        if (r == 0)
            break;
        got += static_cast<std::size_t>(r);
    }
    return got;
}

void CFile::Write(const void* buffer, std::size_t n)
{
    if (int err = file_faults::Check(file_faults::Op::Write, m_path))
        Raise("write", err);
    const auto* in = static_cast<const char*>(buffer);
    std::size_t put = 0;
    while (put < n) {
        const ssize_t r = ::write(m_fd, in + put, n - put);
        if (r < 0) {
            if (errno == EINTR)
                continue;
            Raise("write", errno);
        }
        // A later failure does not undo the bytes already written, and the exception does not tell
        // how many there were.
        put += static_cast<std::size_t>(r);
    }
}

ULONGLONG CFile::Seek(LONGLONG offset, UINT from)
{
    if (int err = file_faults::Check(file_faults::Op::Seek, m_path))
        Raise("seek", err);
    // A value other than end or current counts from the beginning.
    const int whence = from == end ? SEEK_END : from == current ? SEEK_CUR : SEEK_SET;
    const off_t r = ::lseek(m_fd, static_cast<off_t>(offset), whence);
    if (r < 0)
        Raise("seek", errno);
    return static_cast<ULONGLONG>(r);
}

ULONGLONG CFile::GetLength() const
{
    if (int err = file_faults::Check(file_faults::Op::GetLength, m_path))
        Raise("length query", err);
    // Asking fstat leaves the file position alone, which a seek to the end would not.
    struct stat st {};
    if (::fstat(m_fd, &st) != 0)
        Raise("length query", errno);
    return static_cast<ULONGLONG>(st.st_size);
}

void CFile::SetLength(ULONGLONG length)
{
    if (int err = file_faults::Check(file_faults::Op::SetLength, m_path))
        Raise("length change", err);
    // The position does not move with the length; bytes added by growing the file read as zero.
    if (::ftruncate(m_fd, static_cast<off_t>(length)) != 0)
        Raise("length change", errno);
}

void CFile::Flush()
{
    if (int err = file_faults::Check(file_faults::Op::Flush, m_path))
        Raise("sync", err);
    if (::fsync(m_fd) != 0)
        Raise("sync", errno);
}

void CFile::Close()
{
    if (m_fd < 0)
        return;
    const int fd = m_fd;
    // Cleared before the close, so that after a raise the destructor does not close the same
    // number again, which may belong to another file by then.
    m_fd = -1;
    // Even a failure from the hook releases the real descriptor first.
    if (int err = file_faults::Check(file_faults::Op::Close, m_path)) {
        ::close(fd);
        Raise("close", err);
    }
    // On Linux the descriptor is released even when close reports EINTR, so that counts as closed
    // and is not retried.
    if (::close(fd) != 0 && errno != EINTR)
        Raise("close", errno);
}

void CFile::Abort()
{
    // The result is ignored and the hook is not asked, which lets the destructor call this; a
    // second call does nothing.
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
}

CFileStatus CFileStatus::From(const struct stat& st)
{
    CFileStatus s;
    s.m_dev = static_cast<ULONGLONG>(st.st_dev);
    s.m_ino = static_cast<ULONGLONG>(st.st_ino);
    s.m_size = static_cast<ULONGLONG>(st.st_size);
    s.m_mtimeSec = static_cast<LONGLONG>(st.st_mtim.tv_sec);
    s.m_mtimeNsec = static_cast<LONGLONG>(st.st_mtim.tv_nsec);
    // Drops the file type bits: 0100644 becomes 0644.
    s.m_mode = static_cast<UINT>(st.st_mode & 07777);
    s.m_uid = static_cast<UINT>(st.st_uid);
    s.m_gid = static_cast<UINT>(st.st_gid);
    s.m_nlink = static_cast<ULONGLONG>(st.st_nlink);
    return s;
}

CFileStatus CFile::GetStatus() const
{
    // Shares its Op with GetLength, so a hook cannot tell the two queries apart.
    if (int err = file_faults::Check(file_faults::Op::GetLength, m_path))
        Raise("status query", err);
    struct stat st {};
    if (::fstat(m_fd, &st) != 0)
        Raise("status query", errno);
    return CFileStatus::From(st);
}
