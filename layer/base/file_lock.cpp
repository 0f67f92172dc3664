// SPDX-License-Identifier: MIT
#include "file_lock.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <mutex>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>

#include "file.h"

namespace {

// The files this process holds a lock on: flock locks belong to one open
// file, so a second open of the same file by the same process would wait
// for its own lock.
std::mutex g_heldMutex;
std::vector<std::pair<ULONGLONG, ULONGLONG>> g_held;

bool IsHeld(ULONGLONG dev, ULONGLONG ino)
{
    std::lock_guard<std::mutex> guard(g_heldMutex);
    return std::find(g_held.begin(), g_held.end(), std::pair{dev, ino}) != g_held.end();
}

void SetHeld(ULONGLONG dev, ULONGLONG ino, bool held)
{
    std::lock_guard<std::mutex> guard(g_heldMutex);
    const auto it = std::find(g_held.begin(), g_held.end(), std::pair{dev, ino});
    if (held && it == g_held.end())
        g_held.emplace_back(dev, ino);
    else if (!held && it != g_held.end())
        g_held.erase(it);
}

CFileLock::Result Fail(int* pError, int err)
{
    if (pError)
        *pError = err;
    return CFileLock::Result::Failed;
}

} // namespace

CFileLock::~CFileLock()
{
    Unlock();
}

void CFileLock::Unlock()
{
    if (m_fd >= 0) {
        SetHeld(m_dev, m_ino, false);
        ::close(m_fd); // the lock goes with the last descriptor of the open file
    }
    m_fd = -1;
    m_nested = false;
}

CFileLock::Result CFileLock::Lock(const CString& path, int waitMs, int* pError)
{
    Unlock();
    if (int err = file_faults::Check(file_faults::Op::Lock, path))
        return Fail(pError, err);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
    auto pause = std::chrono::milliseconds(1);
    for (;;) {
        // Read access is all flock needs; a FIFO must not block the open.
        const int fd = ::open(path.GetString(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
        if (fd < 0)
            return Fail(pError, errno);
        struct stat locked {};
        if (::fstat(fd, &locked) != 0) {
            const int err = errno;
            ::close(fd);
            return Fail(pError, err);
        }
        const auto dev = static_cast<ULONGLONG>(locked.st_dev);
        const auto ino = static_cast<ULONGLONG>(locked.st_ino);
        if (IsHeld(dev, ino)) {
            ::close(fd);
            m_nested = true;
            return Result::Locked;
        }
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            const int err = errno;
            ::close(fd);
            if (err == EINTR)
                continue;
            if (err != EWOULDBLOCK)
                return err == ENOLCK || err == EOPNOTSUPP || err == EINVAL ? Result::Unsupported
                                                                           : Fail(pError, err);
            if (std::chrono::steady_clock::now() >= deadline)
                return Result::Busy;
            std::this_thread::sleep_for(pause);
            pause = std::min(pause * 2, std::chrono::milliseconds(32));
            continue;
        }
        // The holder before us may have replaced the file: then the path
        // names another one, and that is the one to lock.
        struct stat now {};
        if (::stat(path.GetString(), &now) == 0 && now.st_dev == locked.st_dev &&
            now.st_ino == locked.st_ino) {
            m_fd = fd;
            m_dev = dev;
            m_ino = ino;
            SetHeld(dev, ino, true);
            return Result::Locked;
        }
        ::close(fd);
        if (std::chrono::steady_clock::now() >= deadline)
            return Result::Busy;
    }
}
