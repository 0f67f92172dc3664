// SPDX-License-Identifier: MIT
// The least a safe rewrite of a photo costs, as a whole process: copy the
// file to a sibling in the kernel, sync it, rename it over the file and
// sync the directory, as a save does, with no metadata work at all.
//
//   norvane-save-floor FILE
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

int Fail(const std::string& what)
{
    std::fprintf(stderr, "norvane-save-floor: %s: %s\n", what.c_str(), std::strerror(errno));
    return 1;
}

// The whole file, by copy_file_range, or through a buffer where the file
// system cannot.
bool Copy(int from, int to, off_t size)
{
    off_t done = 0;
    while (done < size) {
        const ssize_t r = ::copy_file_range(from, nullptr, to, nullptr, static_cast<size_t>(size - done), 0);
        if (r > 0) {
            done += r;
            continue;
        }
        if (r == 0)
            return false;
        if (errno == EINTR)
            continue;
        if (errno != EXDEV && errno != ENOSYS && errno != EOPNOTSUPP && errno != EINVAL)
            return false;
        std::vector<char> buffer(1 << 20);
        while (done < size) {
            const ssize_t got = ::read(from, buffer.data(), buffer.size());
            if (got <= 0)
                return false;
            for (ssize_t put = 0; put < got;) {
                const ssize_t w = ::write(to, buffer.data() + put, static_cast<size_t>(got - put));
                if (w <= 0)
                    return false;
                put += w;
            }
            done += got;
        }
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: norvane-save-floor FILE\n");
        return 2;
    }
    const std::string path = argv[1];
    const std::string tmp = path + ".floor.tmp";
    const auto slash = path.rfind('/');
    const std::string dir = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);

    const int from = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (from < 0)
        return Fail(path);
    struct stat st {};
    if (::fstat(from, &st) != 0)
        return Fail(path);
    const int to = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, st.st_mode & 07777);
    if (to < 0)
        return Fail(tmp);
    if (!Copy(from, to, st.st_size) || ::fsync(to) != 0 || ::close(to) != 0) {
        ::unlink(tmp.c_str());
        return Fail(tmp);
    }
    ::close(from);
    if (::rename(tmp.c_str(), path.c_str()) != 0)
        return Fail(path);
    const int d = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (d < 0 || ::fsync(d) != 0)
        return Fail(dir);
    ::close(d);
    return 0;
}
