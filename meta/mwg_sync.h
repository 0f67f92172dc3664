// SPDX-License-Identifier: MIT
// Reading IIM, XMP and Exif as one, and keeping XMP and Exif in step with
// an IIM save, as the Metadata Working Group's guidelines have readers
// choose among the three: a non-blank Exif ImageDescription, Artist or
// Copyright first; else XMP, when the file has no IIM, or when XMP holds
// the property and the IPTC digest is absent or matches the IIM; else the
// IIM (and XMP where the IIM value stops at its length limit and the XMP
// one goes on from it). Where a file has several XMP packets, readers take
// each property from the last packet that holds it.
//
// The caller says, field by field, which XMP property an IIM field maps to,
// what readers saw before and what is being saved. What the user changed
// is written everywhere; what the user did not change is left as every
// reader saw it. (A bag whose items only changed order is not changed.)
// Packets are edited as text (xmp_text.h), every other property kept; an
// edit that the toolkit reads as changing anything else is refused.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "exif_ifd0.h"
#include "meta_status.h"
#include "xmp_packet.h"
#include "xmp_text.h"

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

// Where a reader takes a field's value from.
enum class MwgSource { None, Iim, Xmp, Exif };

// The IPTC digest (Photoshop resource 0x0425) against the IIM block.
enum class DigestState {
    NoIim,   // the file has no IIM block
    Absent,  // a block without a digest
    Matches, // the digest is the block's MD5
    Stale,   // the block was changed by a program that did not update it
};

// Which source a reader takes: exifNonBlank only for the three Exif text
// tags.
MwgSource MwgPick(bool exifNonBlank, bool iimHas, bool xmpHas, DigestState digest);

// What one packet holds for each property: read by the toolkit where it
// parses the packet, else by the lenient reading of its text (lenient);
// nothing when neither can read it (readable false).
struct XmpReading {
    bool readable = false;
    bool lenient = false;
    std::vector<XmpValue> values; // by the properties asked for
};
XmpReading ReadXmpValues(std::string_view packet, const std::vector<XmpProperty>& properties);

// One packet read once, by the toolkit and (where asked, or where the
// toolkit cannot) as text, for a caller that keeps it from the load to the
// save's plan. The bytes stay the caller's.
struct LoadedXmp {
    std::string_view bytes;
    MetaStatus toolkitStatus = MetaStatus::XmpNotParsed;
    XmpPacket toolkit;
    MetaStatus textStatus = MetaStatus::XmpNotParsed;
    XmpText text;
};
LoadedXmp LoadXmp(std::string_view packet, bool asText = true);
XmpReading ReadXmpValues(const LoadedXmp& packet, const std::vector<XmpProperty>& properties);

// What the save does with one packet.
struct XmpPacketPlan {
    // Ok: edited (changed) or left as it was (nothing to edit in it).
    // XmpUnparsable: neither the toolkit nor the lenient reading could
    // read it; left byte for byte unless replace was asked for (replaced).
    MetaStatus status = MetaStatus::Ok;
    bool changed = false;
    bool replaced = false;
    std::string bytes; // the new packet, when changed
};

struct MwgOptions {
    // A packet that cannot be read at all is replaced by one that holds the
    // fields being saved.
    bool replaceUnreadable = false;
    // The largest packet the file has room for.
    std::size_t maxPacket = kMaxXmpPacket;
    // Whether a packet's padding gives or takes what an edit changes in
    // size, as in a segment; a file of its own grows and shrinks instead.
    bool keepPacketSize = true;
};

struct MwgResult {
    // Refused: nothing of the save may be written (XmpTooLarge,
    // ExifTooLarge, XmpShapeNotText, XmpEditNotKept, OutOfMemory, ...). Ok
    // otherwise.
    MetaStatus refusal = MetaStatus::Ok;
    std::size_t refusedPacket = 0; // which packet a packet's refusal is about

    // By the packets given, in order.
    std::vector<XmpPacketPlan> packets;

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

// Plans the XMP and Exif side of one save. `packets` and `exifPayload`
// are the file's (the Exif payload with its "Exif\0\0"). A changed field
// goes into every packet that holds its property, and into the last
// readable one when none does.
// A new packet holding every field the save writes that has a value, each
// in its XMP form (a date as XMP writes it), for a photo that has none.
std::string NewPacketOfFields(const std::vector<MwgField>& fields);

MwgResult PlanMwgSync(const std::vector<std::string_view>& packets,
                      std::optional<std::string_view> exifPayload, const std::vector<MwgField>& fields,
                      const MwgOptions& options = {});
// The same over packets already read (each read as text too).
MwgResult PlanMwgSync(const std::vector<LoadedXmp>& packets, std::optional<std::string_view> exifPayload,
                      const std::vector<MwgField>& fields, const MwgOptions& options = {});

} // namespace meta
