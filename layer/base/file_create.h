// SPDX-License-Identifier: MIT
// A new file made whole or not at all: its bytes are written to an unnamed
// file in the directory (O_TMPFILE; a hidden ".nv-new-" name where the
// file system has none) and synced, and only then linked under its name,
// which a link never takes from another file. The directory is synced
// behind it.
#pragma once

#include <string_view>

#include "byte_string.h"

// 0, or the errno: EEXIST when a file of that name stands there already
// (made meanwhile by another program); nothing is left behind either way.
int CreateWhole(const CString& path, std::string_view bytes);
