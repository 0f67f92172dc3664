// SPDX-License-Identifier: MIT
#include "file_create.h"

#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <string>
#include <unistd.h>

namespace {

// Writes a new file's bytes before its final name exists. CreateWhole opens the directory,
// WriteAll fills and syncs a file that is unnamed or hidden, and linkat then gives it the name in
// one step. Failures travel up as errno values, and Fd closes the descriptors whichever return is
// taken.
int WriteAll(int fd, std::string_view bytes)
{
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return ::fsync(fd) == 0 ? 0 : errno;
}

// Closes a descriptor on every way out.
struct Fd {
    int fd = -1;
    ~Fd()
    {
        if (fd >= 0)
            ::close(fd);
    }
};

} // namespace

int CreateWhole(const CString& path, std::string_view bytes)
{
    const std::string& p = path.Str();
    const std::size_t slash = p.rfind('/');
    const std::string dirName = slash == std::string::npos ? "." : slash == 0 ? "/" : p.substr(0, slash);
    const std::string name = slash == std::string::npos ? p : p.substr(slash + 1);
    Fd dir{::open(dirName.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)};
    if (dir.fd < 0)
        return errno;
    // An early look that saves writing for nothing; linkat settles the matter, failing with EEXIST
    // if the name appears meanwhile.
    if (::faccessat(dir.fd, name.c_str(), F_OK, AT_SYMLINK_NOFOLLOW) == 0)
        return EEXIST;

    Fd file{::openat(dir.fd, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666)};
    if (file.fd >= 0) {
        if (const int err = WriteAll(file.fd, bytes))
            return err;
        // The /proc entry is a symbolic link to the unnamed file: without AT_SYMLINK_FOLLOW the
        // link itself would be the source.
        const std::string self = "/proc/self/fd/" + std::to_string(file.fd);
        if (::linkat(AT_FDCWD, self.c_str(), dir.fd, name.c_str(), AT_SYMLINK_FOLLOW) != 0)
            return errno;
    } else {
        // No unnamed files here: a hidden name of its own, linked and let go.
        static std::atomic<unsigned> serial{0};
        const std::string hidden = ".nv-new-" + std::to_string(::getpid()) + "-" + std::to_string(serial++);
        file.fd = ::openat(dir.fd, hidden.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (file.fd < 0)
            return errno;
        int err = WriteAll(file.fd, bytes);
        // errno is kept here because the unlinkat below may change it. After a successful link the
        // file lives on under its final name.
        if (!err && ::linkat(dir.fd, hidden.c_str(), dir.fd, name.c_str(), 0) != 0)
            err = errno;
        ::unlinkat(dir.fd, hidden.c_str(), 0);
        if (err)
            return err;
    }
    return ::fsync(dir.fd) == 0 ? 0 : errno;
}
