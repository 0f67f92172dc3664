// SPDX-License-Identifier: MIT
// Where a WebP file keeps what a load or a save looks into, from one walk
// of its RIFF chunks: the XMP packets ("XMP " chunks), the Exif data (the
// first "EXIF" chunk, its TIFF structure bare or behind "Exif\0\0"), and
// the VP8X header whose flags say that they are there. A new XMP chunk
// goes at the end of the RIFF data, where readers expect metadata; a
// simple file (a VP8 or VP8L image alone) first gains a VP8X header with
// its canvas size. Every edit replaces whole chunks with their size and
// padding, the RIFF size and VP8X's flags follow, and the image and
// animation chunks keep their bytes. There is no IIM: a save writes the
// record's fields into XMP (and the Exif texts where EXIF stands).
// Internal to the core.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "photo_container.h"

// One chunk, by offsets in the image.
struct WebpChunk {
    char type[4] = {};
    std::size_t start = 0; // its FourCC
    std::size_t data = 0;  // behind its size
    std::size_t size = 0;  // its data's, as its size field says
    std::size_t end = 0;   // behind its padding

    bool Is(const char* t) const;
};

class WebpLayout final : public PhotoLayout {
public:
    // Walks the image once; it must outlive the layout. A partial image
    // whose chunks it cannot all read asks for more (NeedMore).
    explicit WebpLayout(const ImageView& image);
    WebpLayout(const WebpLayout&) = delete;
    WebpLayout& operator=(const WebpLayout&) = delete;

    const ImageView& Image() const override { return m_image; }
    const std::vector<WebpChunk>& Chunks() const { return m_chunks; }

    // No Photoshop data: NoIptcData, or why the walk failed.
    Step PhotoshopFound() const override;
    const PhotoshopData& Photoshop() const override { return m_ps; }
    bool KeepsIim() const override { return false; }
    Step IimFound(ByteCursor& block) const override;

    Step XmpFound() const override { return m_found; }
    const std::vector<KeptPiece>& XmpPackets() const override { return m_xmp; }

    // The EXIF chunk with the Exif signature in front: done, NoIptcData
    // (none), or why the walk failed.
    Step ExifFound() const override;
    const KeptPiece& Exif() const override { return m_exif; }

    // A packet's chunk rewritten, a new one at the end (and a VP8X header
    // where the file has none), the EXIF chunk rewritten: edits of the plan.
    Step PlanXmp(std::size_t i, std::string_view packet, SavePlan& plan) const override;
    Step PlanNewXmp(std::string_view packet, SavePlan& plan, ULONGLONG& offset) const override;
    Step PlanExif(std::string_view payload, SavePlan& plan) const override;
    // An empty block that goes nowhere: the record's fields go to XMP.
    Step PlanIim(const CIptcData& record, bool create, BlockPlan& block, ULONGLONG& offset) const override;
    Step LayOutIim(const BlockPlan& block, SavePlan& plan) const override;
    // The RIFF size of the new file, and VP8X's flags for what it holds.
    Step PlanPointers(SavePlan& plan) const override;

private:
    ImageView m_image;
    std::vector<WebpChunk> m_chunks;
    Step m_found;              // the walk's outcome
    std::size_t m_riffEnd = 0; // behind the last chunk
    PhotoshopData m_ps;
    std::vector<KeptPiece> m_xmp;
    std::string m_exifBytes; // the EXIF chunk's data behind "Exif\0\0"
    KeptPiece m_exif;
    bool m_hasExif = false;
    bool m_exifSigned = false;     // the chunk holds the signature itself
    mutable bool m_newXmp = false; // the plan adds an XMP chunk
};

// WebP photos: the files named .webp in any case, starting with a RIFF
// header of form WEBP.
const PhotoContainer& WebpPhotos();
