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

constexpr BYTE kMarker = 0xFF;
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
    // Doubling keeps a head of many segments to a few moves. A large buffer
    // grows by moving its pages (mremap), so a hole's pages are never
    // touched and take no memory.
    const std::size_t want = std::max(n, m_capacity * 2);
    auto* grown = static_cast<BYTE*>(heap::Realloc(m_data.get(), want));
    if (!grown)
        return false;
    m_data.release();
    m_data.reset(grown);
    m_capacity = want;
    return true;
}

Step FileHead::ReadAt(CFile& file, std::size_t at, std::size_t n)
{
    n = static_cast<std::size_t>(std::min<ULONGLONG>(n, m_length - std::min<ULONGLONG>(at, m_length)));
    if (!Reserve(at + n))
        return IptcStatus::OutOfMemory;
    if (at > m_size)
        m_holes.push_back(ImageHole{m_size, at});
    file.Seek(static_cast<LONGLONG>(at), CFile::begin);
    const std::size_t got = file.ReadBig(m_data.get() + at, n);
    m_size = at + got;
    return got < n ? Step(IptcStatus::ShortRead) : Step();
}

bool FileHead::Filled(std::size_t at, std::size_t n) const
{
    if (at > m_size || n > m_size - at)
        return false;
    for (const auto& h : m_holes)
        if (at < h.end && at + n > h.begin)
            return false;
    return true;
}

ImageView FileHead::View() const
{
    m_metHole = false;
    ImageView v{m_data.get(), m_size, m_holes.empty() && m_size == m_length};
    v.holes = m_holes.data();
    v.holeCount = m_holes.size();
    v.metHole = &m_metHole;
    return v;
}

Step FileHead::Read(CFile& file, ULONGLONG length, WantPayload want)
{
    if (Step s = ReadStart(file, length); s.Failed())
        return s;
    return ReadToScan(file, want);
}

Step FileHead::ReadStart(CFile& file, ULONGLONG length)
{
    m_length = length;
    m_size = 0;
    m_holes.clear();
    m_toScan = false;
    return ReadAt(file, 0, kLoadFirstRead);
}

Step FileHead::ReadToScan(CFile& file, WantPayload want)
{
    if (m_toScan)
        return {};
    m_toScan = true;
    const BYTE* d = nullptr; // m_data, again after each read
    // Makes [at, at + n) of the file readable (as far as the file goes),
    // reading on from the end when needed.
    auto have = [&](std::size_t at, std::size_t n) -> Step {
        Step s;
        if (at + n <= m_size)
            return s;
        if (at < m_size) // the rest of what is wanted, and a little more
            s = ReadAt(file, m_size, at + n - m_size + kHeaderRead);
        else
            s = ReadAt(file, at, std::max(n, kHeaderRead));
        d = m_data.get();
        return s;
    };
    d = m_data.get();
    // The walk follows the segment walk's rules (jpeg_segments.cpp); where
    // it stops, the walks stop too, or ask for the whole file.
    std::size_t p = 2;
    while (p < m_length) {
        if (Step s = have(p, 4); s.Failed())
            return s;
        std::size_t q = p; // behind any fill bytes
        while (q < m_size && d[q] == kMarker)
            if (++q == m_size && q < m_length)
                if (Step s = have(q, 4); s.Failed())
                    return s;
        if (q == p || q + 3 > m_size || d[q] == kSos)
            break; // no marker, the end of the file, or the scan
        const std::size_t length = (std::size_t{d[q + 1]} << 8) | d[q + 2];
        const std::size_t payload = q + 3;
        const std::size_t end = q + 1 + length;
        if (length < 2 || end > m_length)
            break; // a broken segment: the walks tell what is wrong
        if (end > m_size) {
            const std::size_t peek = std::min(end - payload, kHeadPeek);
            if (Step s = have(payload, peek); s.Failed())
                return s;
            if (want(d[q], d + payload, peek))
                if (Step s = have(payload, end - payload); s.Failed())
                    return s;
        }
        p = end;
    }
    return {};
}

Step FileHead::ReadAll(CFile& file)
{
    if (!Reserve(static_cast<std::size_t>(m_length)))
        return IptcStatus::OutOfMemory;
    for (const auto& h : m_holes) {
        file.Seek(static_cast<LONGLONG>(h.begin), CFile::begin);
        if (file.ReadBig(m_data.get() + h.begin, h.end - h.begin) < h.end - h.begin)
            return IptcStatus::ShortRead;
    }
    m_holes.clear();
    m_toScan = true;
    if (m_size < m_length)
        return ReadAt(file, m_size, static_cast<std::size_t>(m_length - m_size));
    return {};
}
