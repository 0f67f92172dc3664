// SPDX-License-Identifier: MIT
// The head of a JPEG file: the bytes from SOI up to the start of scan,
// where every segment a load or a save looks into stands. It is read by
// the segments' headers and holds only what the walks look into, each
// piece at its offset in the file: the first read, the payloads that are
// wanted, and of every other segment its marker, length and first bytes.
// The rest of such a payload is stepped over with a seek and never held,
// so the head's memory does not grow with the size of what stands in
// front of the block. Offsets in the head are offsets in the file, so the
// walks read it as they read the file (image_view.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "file.h"
#include "heap.h"
#include "image_view.h"
#include "step.h"
#include "types.h"

// Says whether a segment's payload is to be read: its marker code, and the
// first bytes of its payload (at most kHeadPeek of them; fewer when the
// payload is shorter). Those first bytes are held either way.
using WantPayload = bool (*)(BYTE code, const BYTE* first, std::size_t n);
inline constexpr std::size_t kHeadPeek = 64;
// The file's last bytes the head holds too: where a trailer behind the
// image data keeps the record that finds it (save_pointers.cpp).
inline constexpr std::size_t kHeadTail = 12;

// [begin, end) of the file, not held.
struct ImageHole {
    std::size_t begin = 0;
    std::size_t end = 0;
};

class FileHead {
public:
    FileHead() = default;
    FileHead(const FileHead&) = delete;
    FileHead& operator=(const FileHead&) = delete;
    FileHead(FileHead&&) = default;
    FileHead& operator=(FileHead&&) = default;

    // Reads the head of the open file, which is `length` bytes long: one
    // read of its beginning (ReadStart, with the file's last kHeadTail bytes
    // where the first read does not reach them), and behind that a small read at
    // each segment's header (ReadToScan, which does nothing a second time).
    // Stops behind the SOS marker, at a byte where a marker should stand
    // but none does, or at the end of the file. Done, OutOfMemory or
    // ShortRead (the file ended before its length); a failing read raises.
    Step Read(CFile& file, ULONGLONG length, WantPayload want);
    Step ReadStart(CFile& file, ULONGLONG length);
    Step ReadToScan(CFile& file, WantPayload want);
    // Reads what the head left out, so that the head is the whole file in
    // one piece. For a walk that met a gap, or that needs more than the
    // head; and for the rewrite in place, which must hold the original.
    Step ReadAll(CFile& file);

    // The head as one walk sees it: complete when it is the whole file. A
    // new view forgets that an earlier walk met a gap; a read makes the
    // views before it stale.
    ImageView View() const;
    // What the first read brought, as a partial image: enough to tell a
    // JPEG's start.
    ImageView StartView() const;
    // The walk over the last view read from a gap.
    bool MetHole() const { return m_metHole; }

    // The whole file, once ReadAll has read it; null before.
    const BYTE* Data() const;
    // The offsets the head spans: behind the last byte it holds.
    std::size_t Size() const;
    ULONGLONG FileLength() const { return m_length; }
    // The gaps between what it holds, in order.
    std::vector<ImageHole> Holes() const;
    // [at, at + n) is held.
    bool Filled(std::size_t at, std::size_t n) const { return Held(at, n) != nullptr; }
    // The bytes [at, at + n) of the file where the head holds them all; null
    // where not.
    const BYTE* Held(std::size_t at, std::size_t n) const;

    // The file's last kHeadTail bytes (all of a shorter file), as read.
    std::string_view Tail() const;

    // Counts the changes to what the head holds: a view, and whatever was
    // made of one, stays good while the count stays.
    std::uint64_t Generation() const { return m_generation; }

    // The memory the head takes for what it holds.
    std::size_t HeldBytes() const;

private:
    // A run of the file [at, at + size), at m_pool + pool.
    struct Piece {
        std::size_t at = 0;
        std::size_t size = 0;
        std::size_t pool = 0;
    };
    // Reads [at, at + n) of the file (at most to its end) into the head, at
    // or behind what it holds.
    Step ReadAt(CFile& file, std::size_t at, std::size_t n);
    // Lets go of the held bytes [from, to), which lie in the last piece.
    void Drop(std::size_t from, std::size_t to);

    HeapBytes m_pool;
    std::size_t m_poolSize = 0;
    std::size_t m_poolCapacity = 0;
    std::vector<Piece> m_pieces;
    ULONGLONG m_length = 0;
    BYTE m_tail[kHeadTail] = {};
    std::size_t m_tailSize = 0;
    std::uint64_t m_generation = 0;
    bool m_toScan = false; // the header walk has been made
    mutable std::vector<ImagePiece> m_view;
    mutable bool m_metHole = false;
};
