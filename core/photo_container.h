// SPDX-License-Identifier: MIT
// The seam between what is stored (an IIM block, XMP packets, Exif IFD0's
// three texts) and where a kind of file keeps it. Each container (JPEG
// today; TIFF, an XMP sidecar, PNG, WebP, HEIF later) is one file that
// implements both interfaces below, and one row of Containers(). The field
// table, the MWG rules, the edit list and the safe replace are shared by
// all; a container only says where its bytes are and how an edit of them
// is made. Internal to the core.
#pragma once

#include <cstddef>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

#include "byte_cursor.h"
#include "file_head.h"
#include "image_view.h"
#include "iptc_data.h"
#include "kept_piece.h"
#include "mwg_sync.h"
#include "photoshop_data.h"
#include "save_plan.h"
#include "step.h"
#include "xmp_packet.h"

// Where one photo keeps its metadata: made of one read of its head, asked
// by the load, `show`, the save's steps and the pointer step instead of
// reading the bytes again.
class PhotoLayout {
public:
    virtual ~PhotoLayout() = default;

    // The image it was made of.
    virtual const ImageView& Image() const = 0;

    // The Photoshop image resources, where the container keeps the IIM
    // and its digest (jpeg_format.h: the data joined from the runs of the
    // file that hold it). Done, NotPhotoshop (its otherApp13 says where
    // something else stands in their place), NoIptcData (none), NeedMore,
    // OutOfMemory, or what the read met.
    virtual Step PhotoshopFound() const = 0;
    // Whether the kind keeps IIM at all: where it does not, every field
    // a save changes needs an XMP packet.
    virtual bool KeepsIim() const { return true; }
    virtual const PhotoshopData& Photoshop() const = 0;
    // The IIM: the IPTC block's length bytes in that data. Done, or why
    // there is none (as above, or NoIptcResource).
    virtual Step IimFound(ByteCursor& block) const = 0;

    // The XMP packets in the order readers take them (a later one's
    // property wins): done, none found included, or NeedMore.
    virtual Step XmpFound() const = 0;
    virtual const std::vector<KeptPiece>& XmpPackets() const = 0;
    // The largest packet a save may give it (a JPEG segment's room), and
    // whether a packet keeps its size by its padding (a packet in a file of
    // its own need not).
    virtual std::size_t MaxXmpPacket() const { return meta::kMaxXmpPacket; }
    virtual bool KeepsXmpSize() const { return true; }

    // The Exif data whose IFD0 holds the three texts: "Exif\0\0" and the
    // TIFF structure behind it, as Exif readers take it (a container that
    // keeps the TIFF data bare gives it the signature). Done, NoIptcData
    // (none), or NeedMore.
    virtual Step ExifFound() const = 0;
    virtual const KeptPiece& Exif() const = 0;

    // Edits of the plan that give packet i new bytes, add a packet where the
    // photo has none (offset: where the outcome points on a refusal), and
    // give the Exif data new bytes (body with its "Exif\0\0").
    virtual Step PlanXmp(std::size_t i, std::string_view packet, SavePlan& plan) const = 0;
    virtual Step PlanNewXmp(std::string_view packet, SavePlan& plan, ULONGLONG& offset) const = 0;
    virtual Step PlanExif(std::string_view payload, SavePlan& plan) const = 0;

    // The IIM's edits: the new block's place in the Photoshop data
    // (replaced, appended, or new data where create allows; offset: where
    // the outcome points), and, once the other steps have added theirs to
    // the block's edits (the digest), those edits made edits of the file.
    virtual Step PlanIim(const CIptcData& record, bool create, BlockPlan& block, ULONGLONG& offset) const = 0;
    virtual Step LayOutIim(const BlockPlan& block, SavePlan& plan) const = 0;
    // The offsets elsewhere in the head that must follow what the plan
    // moves (a JPEG's Multi-Picture index). Done, NeedMore, or
    // OffsetsNotAdjusted.
    virtual Step PlanPointers(SavePlan& plan) const = 0;

    // Each packet of XmpPackets read once per layout, by the toolkit and,
    // once asText is asked, as text: the load and the plan of the save
    // behind it share them.
    const std::vector<meta::LoadedXmp>& LoadedPackets(bool asText) const;
    // What each packet holds for these properties (meta::ReadXmpValues),
    // read once per layout for the same properties.
    const std::vector<meta::XmpReading>& XmpReadings(const std::vector<meta::XmpProperty>& properties) const;

private:
    mutable std::vector<meta::LoadedXmp> m_loaded;
    mutable bool m_loadedAny = false;
    mutable bool m_loadedAsText = false;
    mutable std::vector<meta::XmpProperty> m_readFor;
    mutable std::vector<meta::XmpReading> m_readings;
    mutable bool m_read = false;
};

// A kind of file.
class PhotoContainer {
public:
    virtual ~PhotoContainer() = default;

    // For messages: "JPEG".
    virtual std::string_view Name() const = 0;
    // Whether a file of this name is a photo of this kind (folder listings,
    // the window's strip, the command line's walk of folders).
    virtual bool TakesName(std::string_view fileName) const = 0;
    // Whether the image starts as such a photo: done, NotJpeg, or NeedMore
    // when a partial image is too short to tell.
    virtual Step CheckStart(const ImageView& image) const = 0;
    // Which payloads the head's read takes whole (file_head.h).
    virtual WantPayload HeadPayloads() const = 0;
    // The layout of the image, which must outlive it.
    virtual std::unique_ptr<PhotoLayout> Layout(const ImageView& image) const = 0;
};

// Every container, in the order a file's start is matched against them.
std::span<const PhotoContainer* const> Containers();
// The container whose start the image has; null when none has it.
const PhotoContainer* ContainerOf(const ImageView& image);
// The one check of a file's start, so that the load and the save give the
// same reason for the same bytes: done when a container takes it, NeedMore
// when a partial image is too short for one to tell, else the first
// container's reason.
Step CheckPhotoStart(const ImageView& image);
// Whether any container takes a file of this name.
bool TakesPhotoName(std::string_view fileName);
