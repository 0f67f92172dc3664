// SPDX-License-Identifier: MIT
#include "file_xattrs.h"

#include <cerrno>
#include <cstring>
#include <string_view>
#include <sys/xattr.h>
#include <vector>

namespace {

// A value read whole, its size asked for first; another program may grow
// it in between, so a short buffer is asked for again.
bool Get(int fd, const char* name, std::vector<char>& value, int& err)
{
    // Eight rounds at most, so a value that keeps growing ends in ERANGE and not in an endless
    // loop.
    for (int attempt = 0; attempt < 8; ++attempt) {
        const ssize_t size = ::fgetxattr(fd, name, nullptr, 0);
        if (size < 0) {
            err = errno;
            return false;
        }
        value.resize(static_cast<std::size_t>(size));
        const ssize_t got = ::fgetxattr(fd, name, value.data(), value.size());
        if (got >= 0) {
            // The value may have shrunk since its size was asked: with 20 bytes reserved and 12
            // read, the buffer is cut to 12, or the copy would gain a tail of zeros.
            value.resize(static_cast<std::size_t>(got));
            return true;
        }
        if (errno != ERANGE) {
            err = errno;
            return false;
        }
    }
    err = ERANGE;
    return false;
}

// Compares whole entries, so "user.a" does not match "user.ab". Looking for "user.bc" in a list of
// "user.a" and "user.bc", the first entry ends at 6 and the search goes on at 7.
bool Contains(std::string_view names, std::string_view name)
{
    for (std::size_t at = 0; at < names.size();) {
        const std::size_t end = names.find('\0', at);
        if (names.substr(at, end - at) == name)
            return true;
        if (end == std::string_view::npos)
            break;
        at = end + 1;
    }
    return false;
}

} // namespace

bool file_xattrs::List(int fd, std::string& names, int* pError)
{
    // Asks for the size and then reads, as Get does, because names can be added between the two
    // calls.
    for (int attempt = 0; attempt < 8; ++attempt) {
        const ssize_t size = ::flistxattr(fd, nullptr, 0);
        if (size < 0) {
            const int err = errno;
            // A file system without attributes has none to carry.
            if (err == ENOTSUP) {
                names.clear();
                return true;
            }
            if (pError)
                *pError = err;
            return false;
        }
        names.resize(static_cast<std::size_t>(size));
        const ssize_t got = ::flistxattr(fd, names.data(), names.size());
        if (got >= 0) {
            names.resize(static_cast<std::size_t>(got));
            return true;
        }
        if (errno != ERANGE) {
            if (pError)
                *pError = errno;
            return false;
        }
    }
    if (pError)
        *pError = ERANGE;
    return false;
}

int file_xattrs::CopyAll(int from, int to, std::string* pName)
{
    auto fail = [&](int err, const char* name) {
        if (pName)
            *pName = name;
        return err;
    };
    std::string wanted, present;
    int err = 0;
    // A list that cannot be read is reported with an empty name, as no single attribute failed.
    if (!List(from, wanted, &err))
        return fail(err, "");
    if (!List(to, present, &err))
        return fail(err, "");
    std::vector<char> value;
    // Each step passes a name and its zero byte; an empty list gives no round.
    for (const char* name = wanted.c_str(); name < wanted.c_str() + wanted.size();
         name += std::strlen(name) + 1) {
        if (!Get(from, name, value, err)) {
            if (err == ENODATA)
                continue; // removed meanwhile
            return fail(err, name);
        }
        // Flag 0 creates the attribute or overwrites it, so one that `to` already has is no error.
        if (::fsetxattr(to, name, value.data(), value.size(), 0) != 0)
            return fail(errno, name);
    }
    // Removes what `to` has beyond the wanted names. ENODATA here means the attribute is already
    // gone, which is the result wanted.
    for (const char* name = present.c_str(); name < present.c_str() + present.size();
         name += std::strlen(name) + 1)
        if (!Contains(wanted, name) && ::fremovexattr(to, name) != 0 && errno != ENODATA)
            return fail(errno, name);
    return 0;
}
