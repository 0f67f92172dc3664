// SPDX-License-Identifier: MIT
// Where a JPEG file keeps what a load or a save looks into, from one walk
// of its segments (jpeg_segments.cpp) from SOI to the start of scan: the
// segments by kind, the Photoshop data (every "Photoshop 3.0" APP13,
// joined) and its IPTC resource, the XMP packets, the Exif APP1, the
// Multi-Picture Format's APP2 index, and where a new APP13 or XMP segment
// goes. The load, the save's steps and the pointer step ask it instead of
// walking again. Internal to the core.
//
// A walk ends at SOS, or at a segment it cannot read (MalformedSegment, or
// NeedMore at the end of a partial image). Each part then tells what it
// found as the walk for that part alone would have: the Photoshop data
// keeps what stood before such an end once one APP13 was met, the XMP and
// Exif segments what stood before it, and a new segment's place may be the
// marker the walk stopped at.
#pragma once

#include <cstddef>
#include <optional>
#include <vector>

#include "jpeg_format.h"
#include "photo_container.h"

// One segment the walk read whole, by offsets in the image.
struct JpegSegment {
    BYTE code = 0;
    std::size_t start = 0;   // its first 0xFF, fill bytes included
    std::size_t payload = 0; // behind the length field
    std::size_t end = 0;     // behind the payload

    std::size_t LengthAt() const { return payload - 2; }
};

class JpegLayout final : public PhotoLayout {
public:
    // Walks the image once; the parts are found when first asked for. The
    // image must outlive the layout.
    explicit JpegLayout(const ImageView& image);
    JpegLayout(const JpegLayout&) = delete;
    JpegLayout& operator=(const JpegLayout&) = delete;

    const ImageView& Image() const override { return m_image; }
    const std::vector<JpegSegment>& Segments() const { return m_segments; }
    // Its payload, bounded by the segment.
    ByteCursor Payload(const JpegSegment& s) const;

    // The Photoshop data (jpeg_format.h): Done, NotPhotoshop (APP13
    // segments, none of them Photoshop's; its otherApp13 says where the
    // first stands), NoIptcData (no APP13 before SOS), MalformedSegment or
    // NeedMore when the walk cannot reach an APP13, OutOfMemory.
    Step PhotoshopFound() const override;
    const PhotoshopData& Photoshop() const override;
    // The IPTC resource's block in that data: its length bytes.
    Step IimFound(ByteCursor& block) const override;

    // Every APP1 segment behind the XMP signature, in file order: done
    // (none found is no failure), or NeedMore at the end of a partial image
    // or at a payload the image has not read.
    Step XmpFound() const override;
    const std::vector<KeptPiece>& XmpPackets() const override;

    // The first APP1 segment behind the Exif signature: done, NoIptcData
    // (none before SOS or before a broken segment), or NeedMore.
    Step ExifFound() const override;
    const KeptPiece& Exif() const override;

    // The payload of the first "MPF" APP2 segment: done, NoIptcData (none
    // before SOS or before a broken segment), or NeedMore.
    Step MpfFound(ByteCursor& payload) const;

    // Where a new APP13 goes: directly before the first segment that is not
    // APP0 to APP12, so behind JFIF, Exif, XMP and ICC (which readers expect
    // first) and in front of any APP13, APP14, the tables and the frame.
    // MalformedSegment when the walk ends before it.
    Step NewPhotoshopAt(std::size_t& at) const;
    // Where a new XMP segment goes, as exiftool puts one: behind the JFIF
    // and Exif segments at the start, in front of every other segment (ICC,
    // Photoshop, the tables), which readers expect later. The two places
    // differ in what decides them: this one reads APP1 payloads, the other
    // the marker alone, so that a file whose broken APP1 stands behind the
    // place of a new APP13 still takes one. MalformedSegment when the walk
    // ends before it.
    Step NewXmpAt(std::size_t& at) const;

    // A packet's segment given new bytes, a new segment at NewXmpAt, the
    // Exif segment given new bytes: each one edit of the plan.
    Step PlanXmp(std::size_t i, std::string_view packet, SavePlan& plan) const override;
    Step PlanNewXmp(std::string_view packet, SavePlan& plan, ULONGLONG& offset) const override;
    Step PlanExif(std::string_view payload, SavePlan& plan) const override;
    // save_photoshop.h and save_pointers.h.
    Step PlanIim(const CIptcData& record, bool create, BlockPlan& block, ULONGLONG& offset) const override;
    Step LayOutIim(const BlockPlan& block, SavePlan& plan) const override;
    Step PlanPointers(SavePlan& plan) const override;

private:
    // The marker the walk read last but could not read the segment of (SOS
    // included): its code and start.
    struct Stop {
        Step why;            // done at SOS
        bool marker = false; // a marker was read there
        BYTE code = 0;
        std::size_t start = 0;
    };
    // The first segment with this code whose payload starts with the
    // signature.
    const JpegSegment* First(BYTE code, const void* signature, std::size_t n) const;

    ImageView m_image;
    std::vector<JpegSegment> m_segments;
    Stop m_stop;

    mutable std::optional<Step> m_psFound;
    mutable PhotoshopData m_ps;
    mutable std::optional<Step> m_xmpFound;
    mutable std::vector<KeptPiece> m_xmp;
    mutable std::optional<Step> m_exifFound;
    mutable KeptPiece m_exif;
};

// JPEG photos: the files named .jpg, .jpeg or .jpe in any case, starting
// with SOI and a marker.
const PhotoContainer& JpegPhotos();
