// The file image that every walk reads: a run of bytes, and whether it is
// the whole file or only its beginning. A read past the end of a partial
// image asks for more of the file (NeedMore) instead of ending the walk.
#pragma once

#include <cstddef>

#include "types.h"

struct ImageView {
    const BYTE* data = nullptr;
    std::size_t size = 0;
    bool complete = true;

    const BYTE* end() const { return data + size; }
    // Whether p lies inside the image or at its end.
    bool Contains(const BYTE* p) const { return p >= data && p <= data + size; }
};
