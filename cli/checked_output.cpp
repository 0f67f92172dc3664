// SPDX-License-Identifier: MIT
#include "checked_output.h"

#include <cerrno>
#include <cstring>
#include <iostream>
#include <unistd.h>

namespace norvane::cli {

namespace {
// Collects output in one buffer and hands it to write(2), going on after short writes until all is
// out or an error is kept in m_errno. From then on nothing more is written, so a caller can carry
// on and learn of the failure from Finish.
constexpr std::size_t kBufferBytes = 64 * 1024;
}

void CheckedOutput::Write(std::string_view bytes)
{
    if (Failed())
        return;
    // Flushing first keeps the bytes in order: with 65,000 held, 1,000 more would pass 65,536.
    if (m_buffer.size() + bytes.size() > kBufferBytes) {
        Flush();
        if (bytes.size() >= kBufferBytes) {
            WriteOut(bytes.data(), bytes.size());
            return;
        }
    }
    m_buffer.append(bytes);
}

void CheckedOutput::Flush()
{
    if (!m_buffer.empty() && !Failed())
        WriteOut(m_buffer.data(), m_buffer.size());
    m_buffer.clear();
}

void CheckedOutput::WriteOut(const char* p, std::size_t n)
{
    while (n > 0 && !Failed()) {
        const ssize_t w = ::write(m_fd, p, n);
        if (w < 0) {
            // An interrupted write is no failure; the loop tries the same bytes again.
            if (errno != EINTR)
                m_errno = errno;
            continue;
        }
        if (w == 0) { // no progress and no reason: call it an I/O error
            m_errno = EIO;
            continue;
        }
        p += w;
        n -= static_cast<std::size_t>(w);
    }
}

bool CheckedOutput::Finish()
{
    Flush();
    if (!Failed())
        return true;
    std::cerr << "norvane-iptc: cannot write to standard output: " << std::strerror(m_errno) << '\n';
    return false;
}

CheckedOutput& Out()
{
    static CheckedOutput out(STDOUT_FILENO);
    return out;
}

} // namespace norvane::cli
