// How much of a file the load reads at a time.
#pragma once

#include <cstddef>

// The first read: SOI, the JFIF and Exif segments (at most 64 KiB with the
// thumbnail) and the APP13 segment that stands behind them in most photos.
// Kept small, because copying bytes that nobody looks at is most of what a
// load costs; files up to this size are read whole in this one read.
inline constexpr std::size_t kLoadFirstRead = 64 * 1024;

// When the walk needs more, what has been read grows this many times over
// (and at last to the whole file).
inline constexpr std::size_t kLoadGrowth = 8;
