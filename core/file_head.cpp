// SPDX-License-Identifier: MIT
#include "file_head.h"

#include <algorithm>
#include <cstring>

#include "heap.h"
#include "load_reads.h"

namespace {

// A read at a header brings this much: the header, the payload's first
// bytes, and the next headers of short segments.
constexpr std::size_t kHeaderRead = 4096;

constexpr BYTE kSos = 0xDA;

} // namespace

void FileHead::Free::operator()(BYTE* p) const
{
    heap::Free(p);
}

bool FileHead::Reserve(std::size_t n)
{
    if (n <= m_capacity)
        return true;
    // Doubling keeps a head of many segments to a few moves.
    // A large buffer grows by moving its pages (mremap), so a hole's pages
    // are never touched and take no memory.
    const std::size_t want = std::max(n, m_capacity * 2);
    auto* grown = static_cast<BYTE*>(heap::Realloc(m_data.get(), want));
    if (!grown)
        return false;
    m_data.release();
    m_data.reset(grown);
    m_capacity = want;
    return true;
}

IptcStatus FileHead::ReadAt(CFile& file, std::size_t at, std::size_t n)
{
    n = static_cast<std::size_t>(std::min<ULONGLONG>(n, m_length - std::min<ULONGLONG>(at, m_length)));
    if (at > m_readEnd)
        m_holes.push_back(HeadHole{m_readEnd, at});
    if (!Reserve(at + n))
        return IptcStatus::OutOfMemory;
    file.Seek(static_cast<LONGLONG>(at), CFile::begin);
    const std::size_t got = file.ReadBig(m_data.get() + at, n);
    m_readEnd = at + got;
    m_size = std::max(m_size, m_readEnd);
    return got < n ? IptcStatus::ShortRead : IptcStatus::Loaded;
}

bool FileHead::Filled(std::size_t at, std::size_t n) const
{
    if (at > m_readEnd || n > m_readEnd - at)
        return false;
    for (const auto& h : m_holes)
        if (at < h.end && at + n > h.begin)
            return false;
    return true;
}

IptcStatus FileHead::Read(CFile& file, ULONGLONG length, WantPayload want)
{
    m_length = length;
    m_size = m_readEnd = 0;
    m_holes.clear();
    if (IptcStatus s = ReadAt(file, 0, kLoadFirstRead); s != IptcStatus::Loaded)
        return s;
    // Makes [at, at + n) readable, reading on from the end when needed.
    auto have = [&](std::size_t at, std::size_t n) -> IptcStatus {
        if (at + n <= m_readEnd)
            return IptcStatus::Loaded;
        if (at < m_readEnd) // the rest of what is wanted, and a little more
            return ReadAt(file, m_readEnd, at + n - m_readEnd + kHeaderRead);
        return ReadAt(file, at, std::max(n, kHeaderRead));
    };
    std::size_t p = 2;
    for (;;) {
        if (p >= m_length)
            return IptcStatus::Loaded;
        // The marker, after any fill bytes, and the length field.
        if (IptcStatus s = have(p, 4); s != IptcStatus::Loaded && s != IptcStatus::ShortRead)
            return s;
        std::size_t q = p;
        while (q < m_readEnd && m_data.get()[q] == 0xFF) {
            ++q;
            if (q == m_readEnd)
                if (IptcStatus s = have(q, 4); s != IptcStatus::Loaded && s != IptcStatus::ShortRead)
                    return s;
        }
        if (q == p || q + 1 > m_readEnd) // no marker here, or the file ends
            return IptcStatus::Loaded;
        const BYTE code = m_data.get()[q];
        if (code == kSos)
            return IptcStatus::Loaded;
        if (q + 3 > m_readEnd)
            return IptcStatus::Loaded;
        const std::size_t length = (std::size_t{m_data.get()[q + 1]} << 8) | m_data.get()[q + 2];
        const std::size_t payload = q + 3;
        const std::size_t end = q + 1 + length;
        if (length < 2 || end > m_length)
            return IptcStatus::Loaded; // the walks will find it broken
        if (end > m_readEnd) {
            const std::size_t peek = std::min(end - payload, kHeadPeek);
            if (IptcStatus s = have(payload, peek); s != IptcStatus::Loaded)
                return s;
            if (want(code, m_data.get() + payload, peek)) {
                if (IptcStatus s = have(payload, end - payload); s != IptcStatus::Loaded)
                    return s;
            }
        }
        p = end;
    }
}
