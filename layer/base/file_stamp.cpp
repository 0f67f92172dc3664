// SPDX-License-Identifier: MIT
#include "file_stamp.h"

#include <cerrno>
#include <sys/stat.h>

namespace {

// Must run straight after the stat call, since errno is read here. On failure the stamp keeps what
// it held.
bool FromStat(int result, const struct stat& st, CFileStamp& stamp, int* pError)
{
    if (result != 0) {
        if (pError)
            *pError = errno;
        return false;
    }
    stamp = CFileStamp::Of(CFileStatus::From(st));
    return true;
}

// True when the fault check refuses the stat: its error goes to *pError and the callers return
// before asking the system.
bool Injected(const CString& path, int* pError)
{
    if (int err = file_faults::Check(file_faults::Op::Stat, path)) {
        if (pError)
            *pError = err;
        return true;
    }
    return false;
}

} // namespace

CFileStamp CFileStamp::Of(const CFileStatus& s)
{
    CFileStamp stamp;
    stamp.m_dev = s.m_dev;
    stamp.m_ino = s.m_ino;
    stamp.m_size = s.m_size;
    stamp.m_mtimeSec = s.m_mtimeSec;
    stamp.m_mtimeNsec = s.m_mtimeNsec;
    // The comparison of two stamps covers this flag too, so a default stamp, all zero, never
    // equals one made here.
    stamp.m_valid = true;
    return stamp;
}

bool CFileStamp::OfHandle(int fd, CFileStamp& stamp, int* pError)
{
    if (Injected(CString(), pError))
        return false;
    struct stat st {};
    const int r = ::fstat(fd, &st);
    return FromStat(r, st, stamp, pError);
}

bool CFileStamp::OfPath(const CString& path, CFileStamp& stamp, int* pError)
{
    if (Injected(path, pError))
        return false;
    struct stat st {};
    const int r = ::stat(path.GetString(), &st);
    return FromStat(r, st, stamp, pError);
}
