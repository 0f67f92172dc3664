// SPDX-License-Identifier: MIT
// A run of a photo's file that holds one piece of metadata (photo_container.h).
#pragma once

#include <cstddef>
#include <string_view>

// [at, end) as it stands in the file, its container's framing included (a
// JPEG segment from its length field on), and the piece's own bytes within
// it (an XMP packet; the Exif data, photo_container.h).
struct KeptPiece {
    std::size_t at = 0;
    std::size_t end = 0;
    std::string_view body;
};
