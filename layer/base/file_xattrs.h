// SPDX-License-Identifier: MIT
// The extended attributes of a file (user.*, security.*, trusted.*, and the
// POSIX ACL as system.posix_acl_access), carried from one open file to
// another so that a replacement has exactly the original's.
#pragma once

#include <string>

namespace file_xattrs {

// Sets every attribute of `from` on `to` and removes those of `to` that
// `from` lacks (a default ACL of the directory, say). 0 when done; else the
// errno of the first that failed, its name in *pName.
int CopyAll(int from, int to, std::string* pName = nullptr);

// The names of a file's attributes, each ended by a zero byte, as
// flistxattr gives them; false with errno.
bool List(int fd, std::string& names, int* pError = nullptr);

} // namespace file_xattrs
