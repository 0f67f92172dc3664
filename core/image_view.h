// SPDX-License-Identifier: MIT
// The file image that every walk reads: a run of bytes, and whether it is
// the whole file or only its beginning. A read past the end of a partial
// image asks for more of the file (NeedMore) instead of ending the walk.
//
// A head read by segment headers (file_head.h) has holes: payloads nobody
// was expected to look into, never read. A walk may step over a hole but
// not read from one: such a read fails and marks the view (metHole), and
// whatever that walk concluded is void; its caller reads the holes and
// walks again.
#pragma once

#include <algorithm>
#include <cstddef>

#include "types.h"

// [begin, end) of the image, not read.
struct ImageHole {
    std::size_t begin = 0;
    std::size_t end = 0;
};

struct ImageView {
    const BYTE* data = nullptr;
    std::size_t size = 0;
    bool complete = true;
    // Sorted and apart; none when holeCount is 0 (then metHole is unused).
    const ImageHole* holes = nullptr;
    std::size_t holeCount = 0;
    bool* metHole = nullptr;

    // Whether [at, at + n), inside the image, was read; a hole in it marks
    // the view.
    bool Readable(std::size_t at, std::size_t n) const
    {
        if (holeCount == 0 || n == 0)
            return true;
        const ImageHole* last = holes + holeCount;
        const ImageHole* h =
            std::upper_bound(holes, last, at, [](std::size_t a, const ImageHole& x) { return a < x.end; });
        if (h == last || h->begin >= at + n)
            return true;
        if (metHole)
            *metHole = true;
        return false;
    }
    bool MetHole() const { return metHole && *metHole; }

    const BYTE* end() const { return data + size; }
    // Whether p lies inside the image or at its end.
    bool Contains(const BYTE* p) const { return p >= data && p <= data + size; }
};
