// SPDX-License-Identifier: MIT
// What the load and the save both know of a JPEG file and of how an
// outcome is told. Internal to the core: not part of its interface.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "byte_cursor.h"
#include "file.h"
#include "heap.h"
#include "image_view.h"
#include "iptc_data.h"
#include "iptc_status.h"
#include "step.h"

// Lengths and offsets are 32-bit: a larger file is refused whole.
inline constexpr ULONGLONG kMaxFileBytes = 0xFFFFFFFFull;

// Marker codes, the byte behind 0xFF.
inline constexpr BYTE kMarkerPrefix = kMarkerApp13[0];
inline constexpr BYTE kMarkerSoi = 0xD8;
inline constexpr BYTE kMarkerSosCode = kMarkerSos[1];
inline constexpr BYTE kMarkerApp0 = 0xE0;  // JFIF
inline constexpr BYTE kMarkerApp1 = 0xE1;  // Exif, XMP
inline constexpr BYTE kMarkerApp2 = 0xE2;  // ICC, the Multi-Picture Format's index
inline constexpr BYTE kMarkerApp12 = 0xEC; // the last APP segment a new APP13 goes behind
inline constexpr BYTE kMarkerApp13Code = kMarkerApp13[1];

// The byte every IIM dataset starts with.
inline constexpr BYTE kDatasetTag = 0x1C;

// The largest value a 16-bit length field holds.
inline constexpr std::size_t kMaxField = 0xFFFF;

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

// Whether an outcome is a success: a load that found the data or found
// none, or a save (in place, or not yet durable, included).
inline bool Succeeded(IptcStatus status)
{
    return status == IptcStatus::Loaded || status == IptcStatus::NoIptcData || IsSaved(status);
}

// Outcomes, each detail by name so that an offset and an error number
// cannot change places.
inline IptcOutcome Outcome(IptcStatus status)
{
    IptcOutcome o;
    o.status = status;
    return o;
}
inline IptcOutcome OutcomeAt(IptcStatus status, ULONGLONG offset)
{
    IptcOutcome o;
    o.status = status;
    o.offset = offset;
    return o;
}
inline IptcOutcome OutcomeWithError(IptcStatus status, int osError)
{
    IptcOutcome o;
    o.status = status;
    o.osError = osError;
    return o;
}
// A failing operation of the file layer: status is ReadFailed or
// WriteFailed, by the step that met it.
inline IptcOutcome FileFailure(IptcStatus status, const CFileException& e)
{
    IptcOutcome o = OutcomeWithError(status, e.m_lOsError);
    o.operation = e.Failure();
    return o;
}

// Hands the outcome to the caller (when it asked) and tells success.
inline BOOL Report(IptcOutcome* pOutcome, const IptcOutcome& outcome)
{
    if (pOutcome)
        *pOutcome = outcome;
    return Succeeded(outcome.status) ? TRUE : FALSE;
}
inline BOOL Report(IptcOutcome* pOutcome, IptcStatus status)
{
    return Report(pOutcome, Outcome(status));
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

// An APP1 segment: where its length field stands, where it ends, and its
// payload behind the signature that named it.
struct App1Segment {
    std::size_t lengthAt = 0;
    std::size_t end = 0;
    std::string_view body;
};
inline constexpr std::string_view kXmpSignature{"http://ns.adobe.com/xap/1.0/\0", 29};
inline constexpr std::string_view kExifSignature{"Exif\0\0", 6};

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

// One IIM dataset as the walk met it (iim_dataset.cpp).
struct Dataset {
    BYTE record = 0;
    BYTE number = 0;
    std::string_view whole; // tag, numbers, length and data
    std::string_view data;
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
// first that holds it. Done, or NeedMore when the walk ran past the end of
// data that goes on in the file.
Step LaterIptcResources(const ByteCursor& data, const ByteCursor& first, std::vector<LaterIptc>& later);

// The dataset walk: datasets from the cursor on, while one starts before
// startsBefore (an offset in the image). Shared by the load, which stores
// record 2, and the save, which carries what the record does not hold.
class DatasetWalk {
public:
    DatasetWalk(const ByteCursor& from, std::size_t startsBefore) : m_c(from), m_startsBefore(startsBefore) {}

    // Record2 or OtherRecord with d filled; None at the walk's end or at a
    // byte that is no tag; Truncated at a dataset that runs past the
    // cursor's bounds. The walk stays at a dataset it could not read.
    DatasetKind Next(Dataset& d);
    // What the walk has not read.
    const ByteCursor& Rest() const { return m_c; }

private:
    ByteCursor m_c;
    std::size_t m_startsBefore;
};
