// SPDX-License-Identifier: MIT
// One sync of a whole file system (syncfs) in place of a sync of each file
// on it, for a batch of new files: a journalling file system commits them
// all at once, where an fsync each asks for a commit each.
#pragma once

#include "byte_string.h"

// Whether syncfs on the file system the descriptor is on makes every file
// on it as durable as an fsync of each would, and says so in its result: a
// local file system of a kind that writes back through syncfs, on a kernel
// whose syncfs reports a failed write-back (Linux 5.8 and later). Elsewhere
// (a network file system, an older kernel) each file is synced itself.
bool CanSyncFileSystem(int fd);

// syncfs of the descriptor's file system; 0 or the errno. The fault hook
// sees it as SyncFileSystem of path.
int SyncFileSystem(int fd, const CString& path);
