// SPDX-License-Identifier: MIT
// The journal of a rewrite in place. Before the first byte of the file is
// overwritten, the bytes about to change (from the first changed offset to
// the old end) and the old size go to a file beside it, synced with its
// directory; the journal also knows the new size and a digest of the new
// bytes. Once the file is synced the journal goes. Whoever finds a journal
// of a file, holding the file's lock, puts the old bytes back first (or,
// where the file is whole and new already, only removes the journal), so a
// kill at any point leaves the old file or the new one.
//
// The journal, all numbers big-endian:
//   "NVJ1"  inode (8)  old size (4)  from (4)  new size (4)  new digest (8)
//   name length (2)  name (the one saved through, for a reader)
//   old bytes [from, old size)  digest of all before (8)
#pragma once

#include <cstddef>
#include <string>

#include "byte_string.h"
#include "types.h"

namespace file_journal {

// ".nv-" and 12 hex digits drawn from the file's inode, and ".journal":
// the one journal of the file by any of its names in the directory.
std::string NameFor(ULONGLONG ino);

// The new bytes' digest, fed piece by piece.
class CDigest {
public:
    void Add(const BYTE* p, std::size_t n);
    ULONGLONG Value() const { return m_h; }

private:
    ULONGLONG m_h = 0xCBF29CE484222325ull;
};

struct Change {
    ULONGLONG ino = 0;
    std::size_t oldSize = 0;
    std::size_t from = 0;      // the first offset that changes
    const BYTE* old = nullptr; // the old bytes [from, oldSize)
    std::size_t newSize = 0;
    ULONGLONG newDigest = 0; // of the new bytes [from, newSize)
};

// Writes the journal of the file `name` in dirFd and syncs it and the
// directory; 0 or the errno (nothing left then). path is for the fault seam.
int Begin(int dirFd, const std::string& name, const Change& change, const CString& path);
// The file is synced: the journal goes, and its removal is made durable
// before anything else can write the file. 0 or the errno.
int End(int dirFd, ULONGLONG ino, const CString& path);

enum class Replay {
    None,     // no journal of this file
    PutBack,  // the old bytes are back: a rewrite was cut short
    Finished, // the rewrite had ended; only its journal was left
    Dropped,  // a journal cut short itself: the file was never touched
    Failed,   // a journal is there and could not be used; see the errno
};
struct ReplayResult {
    Replay what = Replay::None;
    int osError = 0;
};

// Whether a journal of the file that path names is there, in the directory
// the path names (a symbolic link's own): two looks, for a load to make
// before anything else.
bool Seen(const CString& path);

// With the file's lock held: the journal of the file `name` in dirFd, if
// any, applied and removed. A journal of another file (the name gave way
// to another file since) is left alone.
ReplayResult PutBack(int dirFd, const std::string& name, const CString& path);

// The same for the file path names (links followed), its lock taken (or,
// held by this thread already, granted) for the while.
ReplayResult PutBackAt(const CString& path);

} // namespace file_journal
