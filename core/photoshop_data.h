// SPDX-License-Identifier: MIT
// The Photoshop image resources a container keeps the IIM in, joined from
// the runs of the file that hold them, and the scan and the walk over its
// resources (photoshop_resources.cpp). Internal to the core.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "byte_cursor.h"
#include "heap.h"
#include "image_view.h"
#include "step.h"
#include "types.h"

// One "Photoshop 3.0" APP13 segment, by offsets in the image.
struct PhotoshopSegment {
    std::size_t fill = 0;  // the first fill byte before the marker, or the marker
    std::size_t start = 0; // the marker (FF ED)
    std::size_t data = 0;  // the first byte behind the signature
    std::size_t end = 0;   // the first byte behind the segment
};

// The Photoshop resource data of a file (found by JpegLayout): the payloads,
// behind their signature, of every "Photoshop 3.0" APP13 segment before
// SOS, joined in file order; APP13 segments of other kinds are stepped
// over. Writers continue resources (and values) from one segment in the
// next, so only the joined data says where a resource ends.
class PhotoshopData {
public:
    std::vector<PhotoshopSegment> segments;
    std::size_t otherApp13 = 0; // the payload of the first APP13 of another kind, 0 for none
    // The joined data: the image's own bytes for one segment, a copy for
    // several. Partial when the image ended before the walk did, so that a
    // read past its end asks for more of the file.
    ImageView data;

    // The image offset of byte j of the joined data.
    std::size_t FileOffset(std::size_t j) const;
    // Whether the data is one segment's payload, read in place.
    bool InPlace() const { return segments.size() == 1; }

private:
    friend class JpegLayout; // which finds it (jpeg_layout.h)
    HeapBytes m_joined;
};

// The resource scan of an APP13 payload or of the joined Photoshop data
// (photoshop_resources.cpp): start positions are bounded by the cursor, the
// compared bytes by its image. Done and a cursor at the IPTC block (up to
// the end of the image), or NoIptcResource, or NeedMore when the cursor's
// bounds are not the end of the whole data.
Step FindResource(const ByteCursor& payload, const BYTE id[2], ByteCursor& block);

// The size of a resource's name field: the length byte and the name,
// padded to an even count (2 for an empty name).
inline std::size_t ResourceNameField(BYTE nameLength)
{
    return (1 + std::size_t{nameLength} + 1) & ~std::size_t{1};
}

// One "8BIM" resource, by offsets in the cursor's image.
struct PhotoshopResource {
    std::size_t start = 0; // its "8BIM"
    std::uint16_t id = 0;
    std::size_t sizeLowAt = 0; // the low half of its 4-byte size
    std::size_t dataAt = 0;
    std::size_t size = 0;
};

// The resources of the joined Photoshop data walked one behind the other
// from its start (photoshop_resources.cpp), unlike the scan, which finds
// the IPTC resource wherever "8BIM" 04 04 stands. The walk ends
//
//   End      at the end of the data, or at fewer than four zero bytes that
//            pad it
//   Stray    at bytes that are no resource
//   Overrun  at a resource whose header or data runs past the end
//
// and what each caller makes of that end is its own: a new resource may go
// behind stray bytes but not behind an overrun; a digest is looked for
// only in data that walks to its end.
class ResourceWalk {
public:
    enum class Ended { Not, End, Stray, Overrun };

    explicit ResourceWalk(const ByteCursor& data) : m_data(data), m_c(data) {}

    // The next resource; false when the walk has ended (Where tells how).
    bool Next(PhotoshopResource& r);
    // The rest walked over, to the end: how it ended.
    Ended ToEnd()
    {
        for (PhotoshopResource r; Next(r);) {
        }
        return m_ended;
    }
    Ended How() const { return m_ended; }
    // The resource whose data runs past the end, when the walk ended so
    // after reading its header whole.
    bool Cut(PhotoshopResource& r) const
    {
        if (!m_cutValid)
            return false;
        r = m_cut;
        return true;
    }
    // Where it ended, counted from the start of the data: the stray bytes,
    // the resource that overruns, or the end.
    std::size_t Where() const { return m_where; }

private:
    bool End(Ended how, std::size_t at);

    ByteCursor m_data;
    ByteCursor m_c;
    Ended m_ended = Ended::Not;
    std::size_t m_where = 0;
    PhotoshopResource m_cut;
    bool m_cutValid = false;
};

// An IPTC resource that stands behind the block the scan found: its block
// (a cursor at its length bytes) and the resource's extent, from its "8BIM"
// to behind its pad byte, as offsets of the data's image.
struct LaterIptc {
    ByteCursor block;
    std::size_t start = 0;
    std::size_t end = 0;
};

// The IPTC resources the walk over the joined data finds behind the end of
// the block the scan found (first, at its length bytes), in their order
// (photoshop_resources.cpp). exiftool reads each of them: a field from the
// first that holds it. Done, or NeedMore when the walk reached the end of
// data that goes on in the file.
Step LaterIptcResources(const ByteCursor& data, const ByteCursor& first, std::vector<LaterIptc>& later);
