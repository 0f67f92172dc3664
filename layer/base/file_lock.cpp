// SPDX-License-Identifier: MIT
#include "file_lock.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <fcntl.h>
#include <map>
#include <mutex>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

#include "file.h"

namespace {

using Clock = std::chrono::steady_clock;

// One photo this process holds or is taking. flock locks belong to one
// open file, so the table, not a second flock, keeps this process's
// threads apart; the thread that holds a photo may take it again.
struct Entry {
    std::thread::id owner;
    int depth = 0;                        // locks held by the owner
    bool taking = false;                  // the owner waits for the file lock
    int fd = -1;                          // the open file the flock is on; -1 without flock
    std::deque<unsigned long long> queue; // threads waiting, first come first served

    bool Free() const { return depth == 0 && !taking; }
};

std::mutex g_mutex;
std::condition_variable g_turn;
std::map<CFileLock::Key, Entry> g_table;
unsigned long long g_tickets = 0;

void Forget(std::map<CFileLock::Key, Entry>::iterator it)
{
    if (it->second.Free() && it->second.queue.empty())
        g_table.erase(it);
    g_turn.notify_all();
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
    if (!m_held)
        return;
    m_held = false;
    std::lock_guard<std::mutex> guard(g_mutex);
    const auto it = g_table.find(m_key);
    if (it == g_table.end() || --it->second.depth > 0)
        return;
    if (it->second.fd >= 0)
        ::close(it->second.fd); // the lock goes with the last descriptor of the open file
    it->second.fd = -1;
    Forget(it);
}

bool CFileLock::Wanted() const
{
    if (!m_held)
        return false;
    std::lock_guard<std::mutex> guard(g_mutex);
    const auto it = g_table.find(m_key);
    return it != g_table.end() && !it->second.queue.empty();
}

CFileLock::Result CFileLock::Lock(const CString& path, int waitMs, int* pError, const Key* waitAbove)
{
    Unlock();
    if (int err = file_faults::Check(file_faults::Op::Lock, path))
        return Fail(pError, err);
    const auto deadline = Clock::now() + std::chrono::milliseconds(waitMs);
    const std::thread::id me = std::this_thread::get_id();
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
        m_key = {static_cast<ULONGLONG>(locked.st_dev), static_cast<ULONGLONG>(locked.st_ino)};
        const bool mayWait = !waitAbove || *waitAbove < m_key;

        // This process's turn first.
        std::unique_lock<std::mutex> guard(g_mutex);
        auto it = g_table.try_emplace(m_key).first;
        Entry& e = it->second;
        if (e.depth > 0 && e.owner == me) {
            ++e.depth;
            ::close(fd);
            m_held = true;
            return Result::Locked;
        }
        if (!e.Free() || !e.queue.empty()) {
            if (!mayWait) {
                ::close(fd);
                Forget(it);
                return Result::WouldWait;
            }
            const unsigned long long ticket = ++g_tickets;
            e.queue.push_back(ticket);
            const bool turn =
                g_turn.wait_until(guard, deadline, [&] { return e.Free() && e.queue.front() == ticket; });
            e.queue.erase(std::find(e.queue.begin(), e.queue.end(), ticket));
            if (!turn) {
                ::close(fd);
                Forget(it);
                return Result::Busy;
            }
        }
        e.owner = me;
        e.taking = true;
        guard.unlock();

        // Then the other processes'.
        auto pause = std::chrono::milliseconds(1);
        int err = 0;
        bool busy = false;
        while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            err = errno;
            if (err == EINTR)
                continue;
            if (err != EWOULDBLOCK)
                break;
            if (!mayWait || Clock::now() >= deadline) {
                busy = true;
                break;
            }
            std::this_thread::sleep_for(pause);
            pause = std::min(pause * 2, std::chrono::milliseconds(32));
            err = 0;
        }
        const bool unsupported = err == ENOLCK || err == EOPNOTSUPP || err == EINVAL;
        bool replaced = false;
        if (!busy && (!err || unsupported)) {
            // The holder before us may have replaced the file: then the path
            // names another one, and that is the one to lock.
            struct stat now {};
            replaced = ::stat(path.GetString(), &now) != 0 || now.st_dev != locked.st_dev ||
                       now.st_ino != locked.st_ino;
        }
        guard.lock();
        e.taking = false;
        if (busy || (err && !unsupported) || replaced) {
            ::close(fd);
            Forget(it);
            guard.unlock();
            if (busy)
                return mayWait ? Result::Busy : Result::WouldWait;
            if (!replaced)
                return Fail(pError, err);
            if (Clock::now() >= deadline)
                return Result::Busy;
            continue;
        }
        e.depth = 1;
        if (unsupported)
            ::close(fd); // nothing to hold open: only this process's threads wait
        else
            e.fd = fd;
        m_held = true;
        return unsupported ? Result::Unsupported : Result::Locked;
    }
}
