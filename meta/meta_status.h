// SPDX-License-Identifier: MIT
// How a step of the XMP, Exif and digest work ended. These are the meta
// side's own small results: the core turns the few that end a save into
// its outcomes (iptc_status.h), naming every one, and the user never sees
// these words but in a diagnosis.
#pragma once

namespace meta {

enum class MetaStatus {
    Ok,
    OutOfMemory,
    XmpToolkitUnavailable,
    XmpUnparsable,
    XmpAltTextAmbiguous,
    XmpNotParsed,
    XmpUnknownNamespace,
    XmpValueNotUtf8,
    XmpValueHasNul,
    XmpValueReserved,
    XmpEditFailed,
    XmpValueNotXml,
    XmpShapeNotText,
    XmpEditNotKept,
    XmpSerializeFailed,
    XmpTooLarge,
    ExifNotTiff,
    ExifUnwalkable,
    ExifNotWalked,
    ExifTagAbsent,
    ExifNotText,
    ExifValueHasNul,
    ExifTooLarge,
};

// What the result says, for a diagnosis.
const char* MetaStatusMessage(MetaStatus status);

} // namespace meta
