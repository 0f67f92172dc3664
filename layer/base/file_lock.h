// SPDX-License-Identifier: MIT
// CFileLock: an exclusive advisory lock (flock) on a file, so that saves
// by several processes of this program on one photo run one after the
// other. A replace gives the path a new file, so a lock is only taken once
// the path still names the file locked; a second lock on a file this
// process already holds is granted at once (flock would wait on itself).
#pragma once

#include "byte_string.h"
#include "types.h"

class CFileLock {
public:
    enum class Result {
        Locked,
        Busy,        // another process held it for the whole wait
        Unsupported, // the file system has no such locks; nothing is held
        Failed,      // the file could not be opened or looked at; errno given
    };

    CFileLock() = default;
    CFileLock(const CFileLock&) = delete;
    CFileLock& operator=(const CFileLock&) = delete;
    ~CFileLock(); // releases a lock still held

    // Takes the lock on the file that path names (symbolic links followed),
    // waiting up to waitMs milliseconds for another holder to let go.
    Result Lock(const CString& path, int waitMs, int* pError = nullptr);
    void Unlock();
    bool IsLocked() const { return m_fd >= 0 || m_nested; }

    // How long a save waits for another one on the same photo.
    static constexpr int kDefaultWaitMs = 5000;

private:
    int m_fd = -1;
    bool m_nested = false; // granted because this process already holds it
    ULONGLONG m_dev = 0;
    ULONGLONG m_ino = 0;
};
