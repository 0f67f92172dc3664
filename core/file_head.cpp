// SPDX-License-Identifier: MIT
#include "file_head.h"
#include "outcome.h"

#include <algorithm>
#include <cstring>

#include "jpeg_format.h"
#include "load_reads.h"

namespace {

// A read at a header brings this much: the header, the payload's first
// bytes, and the next headers of short segments.
constexpr std::size_t kHeaderRead = 4096;

} // namespace

Step FileHead::ReadAt(CFile& file, std::size_t at, std::size_t n)
{
    const std::size_t end = Size();
    if (at < end) { // what is held already is not read again
        n = at + n > end ? at + n - end : 0;
        at = end;
    }
    n = static_cast<std::size_t>(std::min<ULONGLONG>(n, m_length - std::min<ULONGLONG>(at, m_length)));
    if (n == 0)
        return {};
    if (n > m_poolCapacity - m_poolSize) {
        // Doubling keeps a head of many pieces to a few moves, each of what
        // is held only.
        const std::size_t want = std::max(m_poolSize + n, m_poolCapacity * 2);
        auto* grown = static_cast<BYTE*>(heap::Realloc(m_pool.get(), want));
        if (!grown)
            return IptcStatus::OutOfMemory;
        (void)m_pool.release();
        m_pool.reset(grown);
        m_poolCapacity = want;
    }
    if (m_pieces.empty() || m_pieces.back().at + m_pieces.back().size != at)
        m_pieces.push_back(Piece{at, 0, m_poolSize});
    file.Seek(static_cast<LONGLONG>(at), CFile::begin);
    const std::size_t got = file.ReadBig(m_pool.get() + m_poolSize, n);
    m_pieces.back().size += got;
    m_poolSize += got;
    ++m_generation;
    if (m_pieces.back().size == 0)
        m_pieces.pop_back();
    return got < n ? Step(IptcStatus::ShortRead) : Step();
}

void FileHead::Drop(std::size_t from, std::size_t to)
{
    if (m_pieces.empty())
        return;
    Piece& last = m_pieces.back();
    from = std::max(from, last.at);
    to = std::min(to, last.at + last.size);
    if (from >= to)
        return;
    BYTE* base = m_pool.get() + last.pool;
    const std::size_t tail = last.at + last.size - to;
    // The held bytes behind the dropped ones move down, a new piece.
    if (tail)
        std::memmove(base + (from - last.at), base + (to - last.at), tail);
    const Piece behind{to, tail, last.pool + (from - last.at)};
    last.size = from - last.at;
    m_poolSize -= to - from;
    ++m_generation;
    if (last.size == 0)
        m_pieces.pop_back();
    if (tail)
        m_pieces.push_back(behind);
}

std::size_t FileHead::Size() const
{
    return m_pieces.empty() ? 0 : m_pieces.back().at + m_pieces.back().size;
}

const BYTE* FileHead::Held(std::size_t at, std::size_t n) const
{
    const auto p = std::upper_bound(m_pieces.begin(), m_pieces.end(), at,
                                    [](std::size_t a, const Piece& x) { return a < x.at + x.size; });
    if (p == m_pieces.end() || p->at > at || n > p->at + p->size - at)
        return n == 0 && at <= Size() ? m_pool.get() : nullptr;
    return m_pool.get() + p->pool + (at - p->at);
}

const BYTE* FileHead::Data() const
{
    const bool whole = m_pieces.size() == 1 && m_pieces.front().at == 0 && m_pieces.front().size == m_length;
    return whole || m_length == 0 ? m_pool.get() : nullptr;
}

std::vector<ImageHole> FileHead::Holes() const
{
    std::vector<ImageHole> holes;
    std::size_t from = 0;
    for (const Piece& p : m_pieces) {
        if (p.at > from)
            holes.push_back(ImageHole{from, p.at});
        from = p.at + p.size;
    }
    return holes;
}

std::size_t FileHead::HeldBytes() const
{
    return m_poolCapacity + m_pieces.capacity() * sizeof(Piece) + m_view.capacity() * sizeof(ImagePiece);
}

ImageView FileHead::View() const
{
    m_metHole = false;
    if (m_pieces.size() <= 1 && (m_pieces.empty() || m_pieces.front().at == 0)) {
        // One run from the start: the image as it would be in memory whole.
        const std::size_t n = Size();
        return ImageView{m_pool.get(), n, n == m_length};
    }
    m_view.clear();
    for (const Piece& p : m_pieces)
        m_view.push_back(ImagePiece{p.at, p.size, m_pool.get() + p.pool});
    ImageView v{nullptr, Size(), false};
    v.pieces = m_view.data();
    v.pieceCount = m_view.size();
    v.metHole = &m_metHole;
    return v;
}

ImageView FileHead::StartView() const
{
    const bool fromStart = !m_pieces.empty() && m_pieces.front().at == 0;
    return ImageView{m_pool.get(), fromStart ? m_pieces.front().size : 0, false};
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
    m_pieces.clear();
    m_poolSize = 0;
    ++m_generation;
    m_toScan = false;
    m_tailSize = 0;
    const Step first = ReadAt(file, 0, kLoadFirstRead);
    if (first.Ok() && m_length > Size()) {
        const std::size_t n = static_cast<std::size_t>(std::min<ULONGLONG>(m_length, kHeadTail));
        file.Seek(static_cast<LONGLONG>(m_length - n), CFile::begin);
        m_tailSize = file.ReadBig(m_tail, n);
    }
    return first;
}

std::string_view FileHead::Tail() const
{
    const std::size_t n = static_cast<std::size_t>(std::min<ULONGLONG>(m_length, kHeadTail));
    if (const BYTE* held = Held(static_cast<std::size_t>(m_length) - n, n); held && n)
        return std::string_view(reinterpret_cast<const char*>(held), n);
    return std::string_view(reinterpret_cast<const char*>(m_tail), m_tailSize);
}

Step FileHead::ReadToScan(CFile& file, WantPayload want)
{
    if (m_toScan)
        return {};
    m_toScan = true;
    // Makes [at, at + n) held, as far as the file goes, reading on from
    // what is held or from at.
    auto have = [&](std::size_t at, std::size_t n) -> Step {
        n = static_cast<std::size_t>(std::min<ULONGLONG>(n, m_length - std::min<ULONGLONG>(at, m_length)));
        if (Held(at, n))
            return {};
        const std::size_t end = Size();
        if (at < end) // the rest of what is wanted, and a little more
            return ReadAt(file, end, at + n - end + kHeaderRead);
        return ReadAt(file, at, std::max(n, kHeaderRead));
    };
    // Each segment's header as the segment walk reads it (jpeg_segments.cpp),
    // so that where it stops, the walks over the head stop too.
    std::size_t p = 2;
    while (p < m_length) {
        BYTE code = 0;
        std::size_t start = 0, payloadAt = 0, payloadLength = 0;
        Step s;
        for (;;) {
            // The walk reads from p on only, all of it in the last piece.
            ImagePiece last;
            if (!m_pieces.empty())
                last =
                    ImagePiece{m_pieces.back().at, m_pieces.back().size, m_pool.get() + m_pieces.back().pool};
            ImageView tail{nullptr, Size(), false};
            tail.pieces = &last;
            tail.pieceCount = m_pieces.empty() ? 0 : 1;
            tail.data = m_pieces.empty() ? m_pool.get() : nullptr;
            SegmentWalk walk(ByteCursor(tail, p));
            s = walk.NextMarker(code, start);
            if (s.Ok() && code != kMarkerSosCode)
                s = walk.Header(payloadAt, payloadLength);
            // Where the held bytes end before the header does, read on.
            if (!s.Is(IptcStatus::NeedMore) || Size() >= m_length)
                break;
            if (Step r = have(std::max(p, Size()), 4); r.Failed())
                return r;
        }
        if (s.Failed() || code == kMarkerSosCode)
            break; // no marker, the end of the file, or the scan
        const std::size_t end = payloadAt + payloadLength;
        if (end > m_length)
            break; // a broken segment: the walks tell what is wrong
        const std::size_t peek = std::min(payloadLength, kHeadPeek);
        if (Step r = have(payloadAt, peek); r.Failed())
            return r;
        if (want(code, Held(payloadAt, peek), peek)) {
            if (Step r = have(payloadAt, payloadLength); r.Failed())
                return r;
        } else {
            // Nobody looks further into it. The first read stays whole: a
            // photo it holds all of is walked as the whole file.
            Drop(std::max(payloadAt + peek, kLoadFirstRead), end);
        }
        p = end;
    }
    return {};
}

Step FileHead::ReadAll(CFile& file)
{
    HeapBytes whole(static_cast<BYTE*>(heap::Alloc(static_cast<std::size_t>(m_length))));
    if (!whole)
        return IptcStatus::OutOfMemory;
    std::size_t from = 0;
    auto readGap = [&](std::size_t to) {
        if (to <= from)
            return true;
        file.Seek(static_cast<LONGLONG>(from), CFile::begin);
        return file.ReadBig(whole.get() + from, to - from) == to - from;
    };
    for (const Piece& p : m_pieces) {
        if (!readGap(p.at))
            return IptcStatus::ShortRead;
        std::memcpy(whole.get() + p.at, m_pool.get() + p.pool, p.size);
        from = p.at + p.size;
    }
    const bool full = readGap(static_cast<std::size_t>(m_length));
    m_pool = std::move(whole);
    ++m_generation;
    m_poolSize = m_poolCapacity = static_cast<std::size_t>(m_length);
    m_pieces.assign(1, Piece{0, static_cast<std::size_t>(m_length), 0});
    m_view.clear();
    m_view.shrink_to_fit();
    m_toScan = true;
    if (!full) {
        // What the file gave is held; the rest of the head is not the file's.
        m_pieces.front().size = from;
        return IptcStatus::ShortRead;
    }
    return {};
}
