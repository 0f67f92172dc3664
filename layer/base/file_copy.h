// SPDX-License-Identifier: MIT
// Copying a run of bytes from one open file into another inside the
// kernel: copy_file_range lets the file system share the blocks or copy
// them without passing them through this process. Where the kernel cannot
// (the files on two file systems, an old kernel, a file system without the
// call), a bounded buffer does the copy.
#pragma once

#include <cstddef>

#include "file.h"
#include "types.h"

// The most the buffer holds, whatever the length of the copy.
inline constexpr std::size_t kCopyBufferBytes = 1 << 20;

// What one copy did: how far it got and, when it stopped early, why.
struct CopyOutcome {
    ULONGLONG copied = 0;  // bytes that reached the target
    int osError = 0;       // errno of the call that failed; 0 when none did
    bool buffered = false; // the kernel could not copy; the buffer did the rest

    // Every byte asked for arrived. When not, osError 0 means the source
    // ended first (it was cut short under the copy).
    bool Complete(ULONGLONG wanted) const { return osError == 0 && copied == wanted; }
};

// Copies n bytes of `from`, starting at fromOffset, into `to` at toOffset;
// neither file's position moves. Short copies of the kernel are continued;
// the copy stops at the end of the source or at the first error, and
// raises nothing. The two must be different files. The file layer's fault
// seam sees it: CopyRange and CopyShort before each kernel copy, Read and
// Write for each step of the buffer.
CopyOutcome CopyFileRange(const CFile& from, ULONGLONG fromOffset, const CFile& to, ULONGLONG toOffset,
                          ULONGLONG n);
