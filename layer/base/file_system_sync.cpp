// SPDX-License-Identifier: MIT
#include "file_system_sync.h"

#include <cerrno>
#include <cstdio>
#include <linux/magic.h>
#include <sys/utsname.h>
#include <sys/vfs.h>
#include <unistd.h>

#include "file.h"

namespace {

// A failed uname or an unreadable release counts as a kernel that does not report, so the caller
// falls back to syncing each file.
bool KernelReportsSyncfsErrors()
{
    static const bool reports = [] {
        struct utsname u {};
        int major = 0, minor = 0;
        if (::uname(&u) != 0 || std::sscanf(u.release, "%d.%d", &major, &minor) != 2)
            return false;
        // 5.8 and 5.15 pass, 5.4 does not, and 6.0 passes on its major number alone.
        return major > 5 || (major == 5 && minor >= 8);
    }();
    return reports;
}

} // namespace

bool CanSyncFileSystem(int fd)
{
    struct statfs fs {};
    if (fd < 0 || !KernelReportsSyncfsErrors() || ::fstatfs(fd, &fs) != 0)
        return false;
    switch (static_cast<unsigned long>(fs.f_type)) {
    case EXT4_SUPER_MAGIC: // ext2, ext3 and ext4 alike
    case XFS_SUPER_MAGIC:
    case BTRFS_SUPER_MAGIC:
    case F2FS_SUPER_MAGIC:
    case TMPFS_MAGIC: return true;
    default: return false;
    }
}

int SyncFileSystem(int fd, const CString& path)
{
    // The fault hook is asked first: an error it gives is returned as the result and no syncfs is
    // made.
    if (int err = file_faults::Check(file_faults::Op::SyncFileSystem, path))
        return err;
    return ::syncfs(fd) == 0 ? 0 : errno;
}
