// SPDX-License-Identifier: MIT
#include "file_replace.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <linux/capability.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/syscall.h>
#include <unistd.h>
#include <vector>

#include "copy_names.h"
#include "file_xattrs.h"
#include "temp_names.h"

namespace {

bool HasCapability(int cap)
{
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data[2] = {};
    if (::syscall(SYS_capget, &header, data) != 0)
        return ::geteuid() == 0;
    return (data[cap / 32].effective >> (cap % 32)) & 1u;
}

bool InGroup(gid_t gid)
{
    if (gid == ::getegid())
        return true;
    const int n = ::getgroups(0, nullptr);
    if (n <= 0)
        return false;
    std::vector<gid_t> groups(static_cast<std::size_t>(n));
    const int got = ::getgroups(n, groups.data());
    for (int i = 0; i < got; ++i)
        if (groups[static_cast<std::size_t>(i)] == gid)
            return true;
    return false;
}

CReplaceResult Failed(const char* operation, int err)
{
    CReplaceResult r;
    r.kind = CReplaceResult::Failed;
    r.operation = operation;
    r.osError = err;
    return r;
}

CReplaceResult InPlace(InPlaceReason reason, int err = 0, std::string detail = {})
{
    CReplaceResult r;
    r.kind = CReplaceResult::InPlace;
    r.reason = reason;
    r.osError = err;
    r.detail = std::move(detail);
    return r;
}

CReplaceResult Changed()
{
    CReplaceResult r;
    r.kind = CReplaceResult::Changed;
    return r;
}

bool Unsupported(int err)
{
    return err == EOPNOTSUPP || err == ENOTSUP || err == EISDIR || err == EINVAL || err == ENOSYS;
}

bool IsSticky(const CFileSite& site)
{
    CFileStatus dir;
    return site.StatDirectory(dir) && (dir.m_mode & S_ISVTX);
}

// Why the replace cannot go on after the rename (or the exchange) refused.
CReplaceResult RenameRefused(const CFileSite& site, int err)
{
    if (err == EBUSY || err == EXDEV)
        return InPlace(InPlaceReason::MountPoint, err);
    if ((err == EPERM || err == EACCES) && IsSticky(site))
        return InPlace(InPlaceReason::StickyDirectory, err);
    return Failed("rename", err);
}

bool StampAt(const CFileSite& site, const std::string& name, CFileStamp& stamp, int& err)
{
    if ((err = file_faults::Check(file_faults::Op::Stat, site.Path())) != 0)
        return false;
    struct stat st {};
    if (::fstatat(site.Directory(), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
        err = errno;
        return false;
    }
    stamp = CFileStamp::Of(CFileStatus::From(st));
    return true;
}

} // namespace

CReplacement::~CReplacement()
{
    Discard();
}

InPlaceReason CReplacement::Check(const CFileSite& site, const CFileStatus& file)
{
    if (file.m_nlink > 1)
        return InPlaceReason::HardLinks; // a rename would part the other names from it
    if (site.IsMountRoot())
        return InPlaceReason::MountPoint;
    const uid_t me = ::geteuid();
    CFileStatus dir;
    // In a sticky directory only the file's or the directory's owner may
    // rename over the file.
    if (site.StatDirectory(dir) && (dir.m_mode & S_ISVTX) && file.m_uid != me && dir.m_uid != me &&
        !HasCapability(CAP_FOWNER))
        return InPlaceReason::StickyDirectory;
    const bool mayChown = HasCapability(CAP_CHOWN);
    if (file.m_uid != me && !mayChown)
        return InPlaceReason::OtherOwner;
    if (!InGroup(static_cast<gid_t>(file.m_gid)) && !mayChown)
        return InPlaceReason::OtherGroup;
    return InPlaceReason::None;
}

CReplaceResult CReplacement::Create(const CFileSite& site)
{
    Discard();
    m_site = &site;
    const int dir = site.Directory();
    auto refused = [&](int err) {
        // No inode for the copy: the in-place rewrite needs none. Out of
        // blocks instead, the copy has no room: the disk is full.
        if (err == EDQUOT)
            return InPlace(InPlaceReason::NoInodes, err);
        if (err == ENOSPC) {
            struct statvfs fs {};
            if (::fstatvfs(dir, &fs) == 0 && fs.f_favail == 0 && fs.f_files != 0)
                return InPlace(InPlaceReason::NoInodes, err);
            return Failed("create", err);
        }
        return InPlace(InPlaceReason::DirectoryNotWritable, err);
    };

    // A nameless file is linked by its descriptor: directly with the
    // privilege to, else through /proc.
    const bool linkable = HasCapability(CAP_DAC_READ_SEARCH) || ::access("/proc/self/fd", X_OK) == 0;
    if (linkable) {
        int err = file_faults::Check(file_faults::Op::Create, site.Path());
        const int fd = err ? -1 : ::openat(dir, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
        if (fd >= 0) {
            m_unnamed = true;
            m_file.Attach(fd, site.Path());
            return {};
        }
        if (!err)
            err = errno;
        if (!Unsupported(err))
            return refused(err);
    }
    for (int attempt = 0; attempt < 16; ++attempt) {
        const std::string name = copy_names::ForAttempt(site.Name(), attempt);
        // The name is registered before a signal can come between.
        temp_names::CHoldSignals hold;
        int err = file_faults::Check(file_faults::Op::Create, CString(name));
        const int fd =
            err ? -1
                : ::openat(dir, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd >= 0) {
            m_tempName = name;
            m_slot = temp_names::Register(dir, name.c_str());
            m_file.Attach(fd, site.Path());
            return {};
        }
        if (!err)
            err = errno;
        if (err != EEXIST)
            return refused(err);
    }
    return InPlace(InPlaceReason::DirectoryNotWritable, EEXIST);
}

CReplaceResult CReplacement::Carry(int originalFd, const CFileStatus& original)
{
    const int fd = m_file.Handle();
    const CString& path = m_site->Path();
    struct stat st {};
    if (::fstat(fd, &st) != 0)
        return Failed("status query", errno);

    // Owner first: a change of owner clears setuid, setgid and file
    // capabilities, which the attributes and the mode then give back.
    if (st.st_uid != original.m_uid || st.st_gid != original.m_gid) {
        int err = file_faults::Check(file_faults::Op::SetOwner, path);
        if (!err && ::fchown(fd, original.m_uid, original.m_gid) != 0)
            err = errno;
        if (err == EPERM)
            return InPlace(
                st.st_uid != original.m_uid ? InPlaceReason::OtherOwner : InPlaceReason::OtherGroup, err);
        if (err)
            return Failed("owner change", err);
    }

    if (int err = file_faults::Check(file_faults::Op::CopyAttributes, path))
        return Failed("attribute copy", err);
    std::string name;
    if (int err = file_xattrs::CopyAll(originalFd, fd, &name)) {
        if (err == EPERM || err == EACCES || err == ENOTSUP || err == EINVAL || err == E2BIG)
            return InPlace(name == "system.posix_acl_access" ? InPlaceReason::Acl : InPlaceReason::Attributes,
                           err, name);
        return Failed("attribute copy", err);
    }

    // The mode last: after the writes (which clear setuid and setgid) and
    // after the ACL (whose mask it then sets again from the group bits).
    const auto mode = static_cast<mode_t>(original.m_mode & 07777);
    int err = file_faults::Check(file_faults::Op::SetMode, path);
    if (!err && ::fchmod(fd, mode) != 0)
        err = errno;
    if (err == EPERM)
        return InPlace(InPlaceReason::Mode, err);
    if (err)
        return Failed("permission change", err);
    // A process without the privilege may set setgid and see it dropped.
    if (::fstat(fd, &st) != 0)
        return Failed("status query", errno);
    if ((st.st_mode & 07777) != mode)
        return InPlace(InPlaceReason::Mode);
    if (st.st_uid != original.m_uid)
        return InPlace(InPlaceReason::OtherOwner);
    if (st.st_gid != original.m_gid)
        return InPlace(InPlaceReason::OtherGroup);

    if ((err = file_faults::Check(file_faults::Op::Flush, path)) != 0 || (::fsync(fd) != 0 && (err = errno)))
        return Failed("sync", err);
    return {};
}

int CReplacement::FileSystemHandle() const
{
    if (m_file.Handle() >= 0)
        return m_file.Handle();
    return m_site && m_site->DirectoryReadable() ? m_site->Directory() : -1;
}

CReplaceResult CReplacement::LinkName()
{
    const int dir = m_site->Directory();
    for (int attempt = 0; attempt < 16; ++attempt) {
        const std::string name = copy_names::ForAttempt(m_site->Name(), attempt);
        int err = file_faults::Check(file_faults::Op::Link, CString(name));
        if (!err) {
            int r = ::linkat(m_file.Handle(), "", dir, name.c_str(), AT_EMPTY_PATH);
            if (r != 0 && errno == ENOENT) { // AT_EMPTY_PATH needs a privilege
                char proc[40];
                std::snprintf(proc, sizeof proc, "/proc/self/fd/%d", m_file.Handle());
                r = ::linkat(AT_FDCWD, proc, dir, name.c_str(), AT_SYMLINK_FOLLOW);
            }
            if (r == 0) {
                m_tempName = name;
                m_slot = temp_names::Register(dir, name.c_str());
                return {};
            }
            err = errno;
        }
        if (err != EEXIST)
            return Failed("link", err);
    }
    return Failed("link", EEXIST);
}

int CReplacement::RemoveName()
{
    if (m_tempName.empty() || !m_site)
        return 0;
    int err = file_faults::Check(file_faults::Op::Unlink, m_site->Path());
    if (!err && ::unlinkat(m_site->Directory(), m_tempName.c_str(), 0) != 0)
        err = errno;
    return err;
}

void CReplacement::DropName()
{
    // A copy of our own that goes: one that cannot be removed is the next
    // save's to remove (copy_names.h).
    (void)RemoveName();
    temp_names::Forget(m_slot);
    m_slot = -1;
    m_tempName.clear();
}

std::unique_ptr<CLeftCopy> CReplacement::TakeLeft()
{
    if (!m_leftError)
        return nullptr;
    auto left = std::make_unique<CLeftCopy>(m_site->Directory(), m_tempName, m_leftError);
    m_leftError = 0;
    temp_names::Forget(m_slot);
    m_slot = -1;
    m_tempName.clear();
    return left;
}

CLeftCopy::CLeftCopy(int dirFd, std::string name, int error)
    : m_dir(::fcntl(dirFd, F_DUPFD_CLOEXEC, 0)), m_name(std::move(name)), m_error(error)
{
    if (m_dir >= 0)
        m_slot = temp_names::Register(m_dir, m_name.c_str());
}

CLeftCopy::~CLeftCopy()
{
    temp_names::Forget(m_slot);
    if (m_dir >= 0)
        ::close(m_dir);
}

int CLeftCopy::Remove()
{
    if (m_dir < 0)
        return m_error;
    int err = file_faults::Check(file_faults::Op::Unlink, CString(m_name));
    if (!err && ::unlinkat(m_dir, m_name.c_str(), 0) != 0 && errno != ENOENT)
        err = errno;
    if (err)
        return m_error = err;
    temp_names::Forget(m_slot);
    m_slot = -1;
    m_error = 0;
    return 0;
}

CReplaceResult CReplacement::Commit(const CFileStamp& expected)
{
    // From the link to the end, a signal waits: it could otherwise remove
    // the old file under the short name before the swap back.
    temp_names::CHoldSignals hold;
    if (m_unnamed) {
        if (CReplaceResult r = LinkName(); !r.Ok())
            return r;
    }
    try {
        m_file.Close();
    } catch (const CFileException& e) {
        DropName();
        return Failed("close", e.m_lOsError);
    }

    const int dir = m_site->Directory();
    const std::string& target = m_site->Name();
    auto drop = [&](CReplaceResult r) {
        DropName();
        return r;
    };
    CFileStamp now;
    int err = 0;
    if (!StampAt(*m_site, target, now, err))
        return drop(err == ENOENT ? Changed() : Failed("status query", err));
    if (now != expected)
        return drop(Changed());

    err = file_faults::Check(file_faults::Op::Exchange, m_site->Path());
    if (!err && ::renameat2(dir, m_tempName.c_str(), dir, target.c_str(), RENAME_EXCHANGE) != 0)
        err = errno;
    if (!err) {
        // The old file is under the short name now; unchanged, it goes.
        CFileStamp old;
        int lookErr = 0;
        const bool looked = StampAt(*m_site, m_tempName, old, lookErr);
        if (looked && old == expected) {
            if (const int err = RemoveName()) {
                // The swap is done; the old file stays under the short name,
                // for the caller to say so and to try again (TakeLeft).
                m_leftError = err;
                return {};
            }
            temp_names::Forget(m_slot);
            m_slot = -1;
            m_tempName.clear();
            return {};
        }
        // Another program wrote to it or put a file of its own there since
        // the look (or the look failed and nobody can tell): that one goes
        // back.
        if (::renameat2(dir, m_tempName.c_str(), dir, target.c_str(), RENAME_EXCHANGE) != 0) {
            CReplaceResult r = Failed("exchange", errno);
            r.detail = m_tempName; // the other program's file, kept
            temp_names::Forget(m_slot);
            m_slot = -1;
            m_tempName.clear();
            return r;
        }
        return drop(looked ? Changed() : Failed("status query", lookErr));
    }
    if (!Unsupported(err))
        return drop(RenameRefused(*m_site, err));

    // No exchange on this file system: the look above was the last.
    err = file_faults::Check(file_faults::Op::Rename, m_site->Path());
    if (!err && ::renameat(dir, m_tempName.c_str(), dir, target.c_str()) != 0)
        err = errno;
    if (err)
        return drop(RenameRefused(*m_site, err));
    temp_names::Forget(m_slot);
    m_slot = -1;
    m_tempName.clear();
    return {};
}

int CReplacement::SyncDirectory()
{
    if (int err = file_faults::Check(file_faults::Op::SyncDirectory, m_site->Path()))
        return err;
    if (!m_site->DirectoryReadable())
        return EACCES;
    if (::fsync(m_site->Directory()) != 0 && errno != EINVAL && errno != ENOTSUP)
        return errno;
    return 0;
}

void CReplacement::Discard()
{
    m_leftError = 0;
    m_file.Abort();
    DropName();
    m_unnamed = false;
}
