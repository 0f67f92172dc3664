// SPDX-License-Identifier: MIT
// The bytes every walk reads: a run of them, counted from offset 0, and
// whether they are the whole file or only its beginning. A read past the
// end of a partial image asks for more of the file (NeedMore) instead of
// ending the walk.
//
// The bytes are either one run (data) or, for a head read by segment
// headers (file_head.h), the pieces it read, at their offsets in the file.
// Between the pieces lie payloads nobody was expected to look into, never
// read. A walk may step over such a gap but not read from one: the read
// fails and marks the view (metHole), and whatever that walk concluded is
// void; its caller reads the rest of the file and walks again.
#pragma once

#include <algorithm>
#include <cstddef>

#include "types.h"

// [at, at + size) of the image, read, at data.
struct ImagePiece {
    std::size_t at = 0;
    std::size_t size = 0;
    const BYTE* data = nullptr;
};

struct ImageView {
    const BYTE* data = nullptr; // the one run; null when the image is in pieces
    std::size_t size = 0;       // the offsets the image spans
    bool complete = true;
    // In order of offset and apart; none when the image is one run.
    const ImagePiece* pieces = nullptr;
    std::size_t pieceCount = 0;
    bool* metHole = nullptr;

    // The bytes [at, at + n), inside the image, where they were read;
    // null (and the view marked) where not.
    const BYTE* Span(std::size_t at, std::size_t n) const
    {
        static constexpr BYTE kNothing = 0;
        if (n == 0)
            return data ? data + std::min(at, size) : &kNothing; // nothing is read
        if (pieceCount == 0)
            return data + at;
        const ImagePiece* last = pieces + pieceCount;
        const ImagePiece* p = std::upper_bound(
            pieces, last, at, [](std::size_t a, const ImagePiece& x) { return a < x.at + x.size; });
        if (p != last && p->at <= at && n <= p->at + p->size - at)
            return p->data + (at - p->at);
        if (metHole)
            *metHole = true;
        return nullptr;
    }
    // Whether [at, at + n), inside the image, was read; a gap in it marks
    // the view.
    bool Readable(std::size_t at, std::size_t n) const { return n == 0 || Span(at, n) != nullptr; }
    bool MetHole() const { return metHole && *metHole; }

    const BYTE* end() const { return data + size; }
    // Whether p lies inside the one run or at its end.
    bool Contains(const BYTE* p) const { return data && p >= data && p <= data + size; }
};
