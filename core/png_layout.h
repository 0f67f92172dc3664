// SPDX-License-Identifier: MIT
// Where a PNG file keeps what a load or a save looks into, from one walk of
// its chunks from the signature to IEND: the XMP packets (uncompressed
// iTXt chunks with the keyword "XML:com.adobe.xmp"), the Exif data (the
// eXIf chunk's bare TIFF structure), and where a new XMP chunk goes
// (behind IHDR, so before the image data, where readers look for it).
// There is no IIM: a save writes the record's fields into XMP (and the
// Exif texts where eXIf stands). Every edit replaces a whole chunk with
// its length and CRC, so no other chunk's bytes change. Internal to the
// core.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "photo_container.h"

// One chunk, by offsets in the image.
struct PngChunk {
    char type[4] = {};
    std::size_t start = 0; // its length field
    std::size_t data = 0;  // behind its type
    std::size_t end = 0;   // behind its CRC

    std::size_t DataSize() const { return end - 4 - data; }
    bool Is(const char* t) const;
};

class PngLayout final : public PhotoLayout {
public:
    // Walks the image once; it must outlive the layout. A partial image
    // whose chunks it cannot all read asks for more (NeedMore).
    explicit PngLayout(const ImageView& image);
    PngLayout(const PngLayout&) = delete;
    PngLayout& operator=(const PngLayout&) = delete;

    const ImageView& Image() const override { return m_image; }
    const std::vector<PngChunk>& Chunks() const { return m_chunks; }

    // No Photoshop data: NoIptcData, or why the walk failed.
    Step PhotoshopFound() const override;
    const PhotoshopData& Photoshop() const override { return m_ps; }
    bool KeepsIim() const override { return false; }
    Step IimFound(ByteCursor& block) const override;

    Step XmpFound() const override { return m_found; }
    const std::vector<KeptPiece>& XmpPackets() const override { return m_xmp; }

    // The eXIf chunk, its TIFF data behind the Exif signature: done,
    // NoIptcData (none), or why the walk failed.
    Step ExifFound() const override;
    const KeptPiece& Exif() const override { return m_exif; }

    // A packet's chunk rewritten, a new chunk behind IHDR, the eXIf chunk
    // rewritten: each one edit of the plan.
    Step PlanXmp(std::size_t i, std::string_view packet, SavePlan& plan) const override;
    Step PlanNewXmp(std::string_view packet, SavePlan& plan, ULONGLONG& offset) const override;
    Step PlanExif(std::string_view payload, SavePlan& plan) const override;
    // An empty block that goes nowhere: the record's fields go to XMP.
    Step PlanIim(const CIptcData& record, bool create, BlockPlan& block, ULONGLONG& offset) const override;
    Step LayOutIim(const BlockPlan& block, SavePlan& plan) const override;
    // Chunks point at nothing by offset.
    Step PlanPointers(SavePlan&) const override { return {}; }

private:
    ImageView m_image;
    std::vector<PngChunk> m_chunks;
    Step m_found;                 // the walk's outcome
    bool m_compressedXmp = false; // an XMP chunk this layout cannot read
    PhotoshopData m_ps;
    std::vector<KeptPiece> m_xmp;
    std::string m_exifBytes; // "Exif\0\0" and the chunk's data
    KeptPiece m_exif;
    bool m_hasExif = false;
};

// PNG photos: the files named .png in any case, starting with PNG's
// signature.
const PhotoContainer& PngPhotos();
