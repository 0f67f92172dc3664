// SPDX-License-Identifier: MIT
// The head of a JPEG file: the bytes from SOI up to the start of scan,
// where every segment a load or a save looks into stands. It is read by
// the segments' headers: a payload that no walk looks into is stepped over
// with a seek and left unread, a hole in the head. Offsets in the head are
// offsets in the file, so the walks read it as they read the file.
#pragma once

#include <cstddef>
#include <memory>
#include <vector>

#include "file.h"
#include "image_view.h"
#include "iptc_status.h"
#include "types.h"

// A run of the head that was not read: [begin, end) in the file.
struct HeadHole {
    std::size_t begin = 0;
    std::size_t end = 0;
};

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
    // read of its beginning, and behind that a small read at each segment's
    // header. Stops behind the SOS marker, at a byte where a marker should
    // stand but none does, or at the end of the file. Raises what the file
    // raises; OutOfMemory when no buffer can be had.
    IptcStatus Read(CFile& file, ULONGLONG length, WantPayload want);

    // The head as the walks see it. `complete` when the head reaches the
    // end of the file.
    ImageView View() const { return ImageView{m_data.get(), m_size, m_size == m_length}; }
    const std::vector<HeadHole>& Holes() const { return m_holes; }
    ULONGLONG FileLength() const { return m_length; }
    // [at, at + n) was read.
    bool Filled(std::size_t at, std::size_t n) const;

private:
    struct Free {
        void operator()(BYTE* p) const;
    };
    bool Reserve(std::size_t n);
    // Reads [at, at + n) of the file into the head, at most to its end.
    IptcStatus ReadAt(CFile& file, std::size_t at, std::size_t n);

    std::unique_ptr<BYTE, Free> m_data;
    std::size_t m_capacity = 0;
    std::size_t m_size = 0;    // the head reaches this far in the file
    std::size_t m_readEnd = 0; // [0, m_readEnd) read, holes apart
    ULONGLONG m_length = 0;
    std::vector<HeadHole> m_holes;
};
