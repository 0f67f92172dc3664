// SPDX-License-Identifier: MIT
#include "file_site.h"

#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int kMaxLinks = 40; // as the kernel's own walk

// A directory handle: readable where it can be (a sync needs that), else a
// bare path handle, which still serves every *at call.
int OpenDirectory(int at, const std::string& dir, bool& readable)
{
    int fd = ::openat(at, dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    readable = fd >= 0;
    if (fd < 0 && errno == EACCES)
        fd = ::openat(at, dir.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    return fd;
}

// The directory part (".", "/", or what stands before the last slash) and
// the last component.
void Split(std::string_view path, std::string& dir, std::string& name)
{
    const auto slash = path.rfind('/');
    const std::string_view d = slash == std::string_view::npos ? std::string_view(".")
                               : slash == 0                    ? path.substr(0, 1)
                                                               : path.substr(0, slash);
    dir = std::string(d);
    name = std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

bool Fail(int* pError, int err)
{
    if (pError)
        *pError = err;
    return false;
}

} // namespace

CFileSite::~CFileSite()
{
    Close();
}

void CFileSite::Close()
{
    if (m_dir >= 0)
        ::close(m_dir);
    m_dir = -1;
    m_name.clear();
}

bool CFileSite::Open(const CString& path, int* pError)
{
    Close();
    m_path = path;
    if (path.IsEmpty() || path.View().find('\0') != std::string_view::npos)
        return Fail(pError, ENOENT);
    std::string dir;
    Split(path.View(), dir, m_name);
    if (m_name.empty() || m_name == "." || m_name == "..")
        return Fail(pError, EISDIR);
    m_dir = OpenDirectory(AT_FDCWD, dir, m_dirReadable);
    if (m_dir < 0)
        return Fail(pError, errno);
    for (int links = 0;; ++links) {
        struct stat st {};
        if (::fstatat(m_dir, m_name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISLNK(st.st_mode))
            return true; // a missing name is the caller's to report
        if (links == kMaxLinks)
            return Fail(pError, ELOOP);
        std::string target(static_cast<std::size_t>(st.st_size > 0 ? st.st_size : PATH_MAX) + 1, '\0');
        const ssize_t n = ::readlinkat(m_dir, m_name.c_str(), target.data(), target.size());
        if (n < 0)
            return Fail(pError, errno);
        target.resize(static_cast<std::size_t>(n));
        // A relative target is read from the link's own directory.
        std::string nextDir;
        Split(target, nextDir, m_name);
        if (m_name.empty() || m_name == "." || m_name == "..")
            return Fail(pError, EISDIR);
        bool readable = false;
        const int next = OpenDirectory(target[0] == '/' ? AT_FDCWD : m_dir, nextDir, readable);
        if (next < 0)
            return Fail(pError, errno);
        ::close(m_dir);
        m_dir = next;
        m_dirReadable = readable;
    }
}

bool CFileSite::StatFile(CFileStatus& status, int* pError) const
{
    if (int err = file_faults::Check(file_faults::Op::Stat, m_path))
        return Fail(pError, err);
    struct stat st {};
    if (::fstatat(m_dir, m_name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
        return Fail(pError, errno);
    status = CFileStatus::From(st);
    return true;
}

bool CFileSite::StatDirectory(CFileStatus& status, int* pError) const
{
    struct stat st {};
    if (::fstat(m_dir, &st) != 0)
        return Fail(pError, errno);
    status = CFileStatus::From(st);
    return true;
}

bool CFileSite::IsMountRoot() const
{
#ifdef STATX_ATTR_MOUNT_ROOT
    struct statx stx {};
    if (::statx(m_dir, m_name.c_str(), AT_SYMLINK_NOFOLLOW, STATX_BASIC_STATS, &stx) == 0 &&
        (stx.stx_attributes_mask & STATX_ATTR_MOUNT_ROOT))
        return (stx.stx_attributes & STATX_ATTR_MOUNT_ROOT) != 0;
#endif
    // Without the attribute: a file on another device than its directory
    // is mounted there.
    CFileStatus file, dir;
    return StatFile(file) && StatDirectory(dir) && file.m_dev != dir.m_dev;
}
