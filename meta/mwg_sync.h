// SPDX-License-Identifier: MIT
// Keeping XMP and Exif in step with an IIM save, as the Metadata Working
// Group's guidelines have readers choose among the three: a non-blank Exif
// ImageDescription, Artist or Copyright first; else XMP, when it holds the
// property and the IPTC digest is absent or matches the IIM; else the IIM.
//
// The caller says, field by field, which XMP property an IIM field maps to
// and what the IIM held before and holds after the save. What the user
// changed is written everywhere; what the user did not change is left as
// every reader saw it. (A bag whose items only changed order is not
// changed.)
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "exif_ifd0.h"
#include "meta_status.h"
#include "xmp_packet.h"

namespace meta {

// One mapped IIM field. Values are UTF-8; a text field is one item, or none
// when empty.
struct MwgField {
    const char* label;               // for messages: "Caption"
    XmpProperty property;            // where XMP keeps it
    bool list = false;               // a repeatable IIM dataset (keywords)
    std::vector<std::string> before; // what the file's IIM held
    std::vector<std::string> after;  // what is being saved
};

// The Exif IFD0 tag that the guidelines pair with an XMP property:
// dc:description, dc:creator, dc:rights.
std::optional<ExifTextTag> ExifTagFor(const XmpProperty& property);

// An IIM date (CCYYMMDD) in XMP's form (CCYY-MM-DD); anything else as given.
std::string IimDateToXmp(std::string_view iim);

// Whether what XMP holds for the property reads as the IIM value: equal
// values (a bag in any order), or an empty IIM value where XMP lacks the
// property. A date agrees also when XMP adds a time to the same day.
bool XmpAgrees(const XmpValue& xmp, const MwgField& field, const std::vector<std::string>& iim);

struct MwgResult {
    // Refused: nothing of the save may be written (XmpTooLarge,
    // ExifTooLarge, OutOfMemory, ...). Ok otherwise.
    MetaStatus refusal = MetaStatus::Ok;

    // XMP: Ok and the new packet when changed; XmpUnparsable (and the like)
    // when the packet is left byte for byte, which the save should say.
    MetaStatus xmpStatus = MetaStatus::Ok;
    bool xmpChanged = false;
    std::string xmp;

    MetaStatus exifStatus = MetaStatus::Ok;
    bool exifChanged = false;
    std::string exif; // the whole APP1 payload, "Exif\0\0" and the TIFF data

    // Whether the IPTC digest should be set to the new block's MD5: XMP and
    // the new IIM agree on every field (or there is no XMP). Otherwise a
    // stale digest stays stale and an absent one absent, so that readers
    // keep reading each unchanged field where they read it before.
    bool digestCurrent = false;
    // The fields on which XMP still disagrees with the new IIM.
    std::vector<const char*> disagreeing;
};

// Plans the XMP and Exif side of one save. `xmpPacket` and `exifPayload`
// are the file's, when it has them (the Exif payload with its "Exif\0\0").
MwgResult PlanMwgSync(std::optional<std::string_view> xmpPacket, std::optional<std::string_view> exifPayload,
                      const std::vector<MwgField>& fields);

} // namespace meta
