// SPDX-License-Identifier: MIT
// The head of a JPEG file: the bytes from SOI up to the start of scan,
// where every segment a load or a save looks into stands. It is read by
// the segments' headers: a payload that no walk looks into is stepped over
// with a seek and left unread, a hole in the head (image_view.h). Offsets
// in the head are offsets in the file, so the walks read it as they read
// the file.
#pragma once

#include <cstddef>
#include <memory>
#include <vector>

#include "file.h"
#include "image_view.h"
#include "iptc_status.h"
#include "step.h"
#include "types.h"

// Says whether a segment's payload is to be read: its marker code, and the
// first bytes of its payload (at most kHeadPeek of them; fewer when the
// payload is shorter).
using WantPayload = bool (*)(BYTE code, const BYTE* first, std::size_t n);
inline constexpr std::size_t kHeadPeek = 64;

class FileHead {
public:
    FileHead() = default;
    FileHead(const FileHead&) = delete;
    FileHead& operator=(const FileHead&) = delete;
    FileHead(FileHead&&) = default;
    FileHead& operator=(FileHead&&) = default;

    // Reads the head of the open file, which is `length` bytes long: one
    // read of its beginning (ReadStart), and behind that a small read at
    // each segment's header (ReadToScan, which does nothing a second time).
    // Stops behind the SOS marker, at a byte where a marker should stand
    // but none does, or at the end of the file. Done, OutOfMemory or
    // ShortRead (the file ended before its length); a failing read raises.
    Step Read(CFile& file, ULONGLONG length, WantPayload want);
    Step ReadStart(CFile& file, ULONGLONG length);
    Step ReadToScan(CFile& file, WantPayload want);
    // Reads what the head left out: the holes and the rest of the file, so
    // that the head is the whole file. For a walk that met a hole, or that
    // needs more than the head.
    Step ReadAll(CFile& file);

    // The head as one walk sees it: complete when it is the whole file. A
    // new view forgets that an earlier walk met a hole.
    ImageView View() const;
    // What the first read brought, as a partial image: enough to tell a
    // JPEG's start.
    ImageView StartView() const { return ImageView{m_data.get(), m_size, false}; }
    // The walk over the last view read from a hole.
    bool MetHole() const { return m_metHole; }

    BYTE* Data() { return m_data.get(); }
    const BYTE* Data() const { return m_data.get(); }
    std::size_t Size() const { return m_size; }
    ULONGLONG FileLength() const { return m_length; }
    const std::vector<ImageHole>& Holes() const { return m_holes; }
    // [at, at + n) was read.
    bool Filled(std::size_t at, std::size_t n) const;
    // The bytes [at, at + n) of the file where the head holds them all; null
    // where not.
    const BYTE* Held(std::size_t at, std::size_t n) const
    {
        return Filled(at, n) ? m_data.get() + at : nullptr;
    }

private:
    struct Free {
        void operator()(BYTE* p) const;
    };
    bool Reserve(std::size_t n);
    // Reads [at, at + n) of the file (at most to its end) into the head,
    // at or behind what was read; a gap becomes a hole.
    Step ReadAt(CFile& file, std::size_t at, std::size_t n);

    std::unique_ptr<BYTE, Free> m_data;
    std::size_t m_capacity = 0;
    std::size_t m_size = 0; // [0, m_size) read, holes apart
    ULONGLONG m_length = 0;
    std::vector<ImageHole> m_holes;
    bool m_toScan = false; // the header walk has been made
    mutable bool m_metHole = false;
};
