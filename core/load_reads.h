// SPDX-License-Identifier: MIT
// How much of a file the load reads, and which payloads of the head.
#pragma once

#include <cstddef>
#include <cstring>

#include "jpeg_format.h"
#include "types.h"

// The first read: SOI, the JFIF and Exif segments (at most 64 KiB with the
// thumbnail) and the APP13 segment that stands behind them in most photos.
// Kept small, because copying bytes that nobody looks at is most of what a
// load costs; files up to this size are read whole in this one read.
inline constexpr std::size_t kLoadFirstRead = 64 * 1024;

// The payloads the walks of a load or a save look into, read whole when the
// head is read (file_head.h): every APP13, and the APP1 payloads that begin
// as Exif or XMP ones, which a save may have to bring in line with its IPTC
// data, and the Multi-Picture Format's APP2 index, whose offsets a save
// that changes the head's size must move. The payload of any other segment
// is stepped over.
inline bool WalksLookInto(BYTE code, const BYTE* first, std::size_t n)
{
    static constexpr char kExif[] = "Exif\0";                      // and a second zero
    static constexpr char kXmp[] = "http://ns.adobe.com/xap/1.0/"; // and a zero
    auto starts = [&](const char* sig, std::size_t size) {
        return n >= size && std::memcmp(first, sig, size) == 0;
    };
    return code == kMarkerApp13Code ||
           (code == kMarkerApp1 && (starts(kExif, 6) || starts(kXmp, sizeof kXmp))) ||
           (code == kMarkerApp2 && starts("MPF\0", 4));
}
