// SPDX-License-Identifier: MIT
// An XMP sidecar file (NAME.xmp): the whole file is one XMP packet, and it
// holds neither IIM nor Exif. A save edits the packet's text where the
// properties stand (meta/xmp_text.h) and gives the file its new bytes
// through the same safe replace as a photo. Internal to the core.
#pragma once

#include "photo_container.h"

// The largest sidecar a save writes: no segment bounds it, only memory
// that the text editor holds whole.
inline constexpr std::size_t kMaxSidecarPacket = std::size_t{64} << 20;

class XmpSidecarLayout final : public PhotoLayout {
public:
    // The image must outlive the layout.
    explicit XmpSidecarLayout(const ImageView& image);

    const ImageView& Image() const override { return m_image; }

    // No Photoshop data, IIM or Exif: NoIptcData, or NeedMore while the
    // image is not the whole file (the packet is read whole).
    Step PhotoshopFound() const override;
    const PhotoshopData& Photoshop() const override { return m_ps; }
    Step IimFound(ByteCursor& block) const override;

    // The file as one packet: done, or NeedMore on a part of it.
    Step XmpFound() const override;
    const std::vector<KeptPiece>& XmpPackets() const override { return m_xmp; }
    std::size_t MaxXmpPacket() const override { return kMaxSidecarPacket; }
    bool KeepsXmpSize() const override { return false; }

    Step ExifFound() const override { return IptcStatus::NoIptcData; }
    const KeptPiece& Exif() const override { return m_exif; }

    // The packet's new text replaces the whole file.
    Step PlanXmp(std::size_t i, std::string_view packet, SavePlan& plan) const override;
    // A sidecar always holds its packet; neither has a place here.
    Step PlanNewXmp(std::string_view packet, SavePlan& plan, ULONGLONG& offset) const override;
    Step PlanExif(std::string_view payload, SavePlan& plan) const override;
    // No IIM is written: the fields go into the packet alone, with or
    // without create.
    Step PlanIim(const CIptcData& record, bool create, BlockPlan& block, ULONGLONG& offset) const override;
    Step LayOutIim(const BlockPlan& block, SavePlan& plan) const override;
    Step PlanPointers(SavePlan&) const override { return {}; }

private:
    ImageView m_image;
    PhotoshopData m_ps;
    std::vector<KeptPiece> m_xmp;
    KeptPiece m_exif;
    Step m_found;
};

// XMP sidecars: the files named .xmp in any case, starting (behind a UTF-8
// byte order mark and white space) as an XMP packet or document does.
const PhotoContainer& XmpSidecars();
