// SPDX-License-Identifier: MIT
// What the JPEG container knows of a JPEG file: its markers, its start and
// the walk over its segments. Internal to the core: not part of its
// interface.
#pragma once

#include <cstddef>
#include <string_view>

#include "byte_cursor.h"
#include "image_view.h"
#include "iptc_data.h"
#include "iptc_status.h"
#include "step.h"

// Marker codes, the byte behind 0xFF.
inline constexpr BYTE kMarkerPrefix = kMarkerApp13[0];
inline constexpr BYTE kMarkerSoi = 0xD8;
inline constexpr BYTE kMarkerSosCode = kMarkerSos[1];
inline constexpr BYTE kMarkerApp0 = 0xE0;  // JFIF
inline constexpr BYTE kMarkerApp1 = 0xE1;  // Exif, XMP
inline constexpr BYTE kMarkerApp2 = 0xE2;  // ICC, the Multi-Picture Format's index
inline constexpr BYTE kMarkerApp12 = 0xEC; // the last APP segment a new APP13 goes behind
inline constexpr BYTE kMarkerApp13Code = kMarkerApp13[1];

// SOI and the first byte of a marker: JFIF, Exif and every other layout.
inline bool StartsLikeJpeg(const ImageView& image)
{
    static constexpr BYTE kStart[] = {kMarkerPrefix, kMarkerSoi, kMarkerPrefix};
    return ByteCursor(image).StartsWith(kStart, sizeof kStart);
}

// The one check of a file's start, so that the load and the save give the
// same reason for the same bytes. Done when it starts like a JPEG;
// NeedMore when a partial image is too short to tell.
inline Step CheckJpegStart(const ImageView& image)
{
    if (StartsLikeJpeg(image))
        return {};
    return image.complete || image.size >= 3 ? IptcStatus::NotJpeg : IptcStatus::NeedMore;
}

// The JPEG segment walk (jpeg_segments.cpp), from the first segment after
// SOI. A read past the end of a partial image answers NeedMore; past the
// end of the whole file, MalformedSegment.
class SegmentWalk {
public:
    explicit SegmentWalk(const ByteCursor& from) : m_c(from) {}

    // The next marker code, fill bytes stepped over; start is the offset of
    // its first 0xFF.
    Step NextMarker(BYTE& code, std::size_t& start);
    // The payload of the segment whose marker was just read, stepped over.
    Step Payload(ByteCursor& payload);
    // Only the length field of that segment: where its payload starts and
    // how long it is, whether or not the payload has been read. The walk
    // stays at the payload.
    Step Header(std::size_t& payloadAt, std::size_t& payloadLength);

private:
    Step RanOut() const;

    ByteCursor m_c;
};

inline constexpr std::string_view kXmpSignature{"http://ns.adobe.com/xap/1.0/\0", 29};
inline constexpr std::string_view kExifSignature{"Exif\0\0", 6};
