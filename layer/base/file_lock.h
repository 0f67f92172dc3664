// SPDX-License-Identifier: MIT
// CFileLock: an exclusive lock on a photo, so that saves of one photo run
// one after the other, from threads of this process and from other
// processes alike. Two parts: a table of the photos this process holds (by
// device and inode), where another thread waits its turn, and an advisory
// lock (flock) on the file, where another process does. A replace gives
// the path a new file, so a lock is only taken once the path still names
// the file locked. A second lock on a photo by the thread that holds it is
// granted at once (a save inside a batch that holds the photo already).
#pragma once

#include <compare>

#include "byte_string.h"
#include "types.h"

class CFileLock {
public:
    enum class Result {
        Locked,
        Busy,        // another holder kept it for the whole wait
        WouldWait,   // held by another, and the order asked for no wait
        Unsupported, // the file system has no such locks: only this process's other saves wait
        Failed,      // the file could not be opened or looked at; errno given
    };

    // A photo's place in the one order in which waits happen.
    struct Key {
        ULONGLONG dev = 0;
        ULONGLONG ino = 0;
        auto operator<=>(const Key&) const = default;
    };

    CFileLock() = default;
    CFileLock(const CFileLock&) = delete;
    CFileLock& operator=(const CFileLock&) = delete;
    ~CFileLock(); // releases a lock still held

    // Takes the lock on the file that path names (symbolic links followed),
    // waiting up to waitMs milliseconds for another holder to let go. With
    // waitAbove, a photo at or below that key is only tried (WouldWait when
    // it is held): a holder of several photos that waits only upwards never
    // waits in a circle with another.
    Result Lock(const CString& path, int waitMs, int* pError = nullptr, const Key* waitAbove = nullptr);
    void Unlock();
    bool IsLocked() const { return m_held; }
    // The photo held, or last tried.
    Key Photo() const { return m_key; }
    // Another thread of this process waits for the photo held.
    bool Wanted() const;

    // How long a save waits for another one on the same photo.
    static constexpr int kDefaultWaitMs = 5000;

private:
    bool m_held = false;
    Key m_key;
};
