// SPDX-License-Identifier: MIT
#include "meta_status.h"

namespace meta {

// Turns a status into fixed English wording. The switch has no default, so a compiler that warns
// of unhandled enumerators can point at a status added without a message, and the strings are
// literals that a caller neither copies nor frees.
const char* MetaStatusMessage(MetaStatus status)
{
    switch (status) {
    case MetaStatus::Ok: return "done";
    case MetaStatus::OutOfMemory: return "not enough memory";
    case MetaStatus::XmpToolkitUnavailable: return "the XMP toolkit could not be started";
    case MetaStatus::XmpUnparsable: return "the XMP packet cannot be parsed";
    case MetaStatus::XmpAltTextAmbiguous:
        return "the XMP packet writes a language tag x-default in a form that the XMP toolkit would merge "
               "with another language";
    case MetaStatus::XmpNotParsed: return "no XMP packet has been parsed";
    case MetaStatus::XmpUnknownNamespace: return "the XMP namespace is not known to the XMP toolkit";
    case MetaStatus::XmpValueNotUtf8: return "a value for XMP is not valid UTF-8";
    case MetaStatus::XmpValueHasNul: return "a value for XMP holds a zero byte";
    case MetaStatus::XmpValueReserved:
        return "a value for XMP holds the language tag that this program uses in place of x-default";
    case MetaStatus::XmpEditFailed: return "the XMP toolkit refused an edit";
    case MetaStatus::XmpValueNotXml: return "a value for XMP holds a control character that XML cannot carry";
    case MetaStatus::XmpShapeNotText:
        return "the XMP packet holds the property in a form that cannot be edited as text";
    case MetaStatus::XmpEditNotKept:
        return "the XMP packet could not be edited without changing another of its properties";
    case MetaStatus::XmpSerializeFailed:
        return "the XMP toolkit could not write a packet that it can read again";
    case MetaStatus::XmpTooLarge:
        return "the XMP packet would exceed 65,502 bytes, the room of one APP1 segment";
    case MetaStatus::ExifNotTiff: return "the Exif data do not begin with an Exif TIFF header";
    case MetaStatus::ExifUnwalkable: return "the Exif IFD0 cannot be walked";
    // ExifIfd0::Update also gives this for a tag outside the three it handles.
    case MetaStatus::ExifNotWalked: return "no Exif data have been walked";
    case MetaStatus::ExifTagAbsent: return "the Exif IFD0 has no such tag";
    case MetaStatus::ExifNotText: return "the Exif tag does not hold text";
    case MetaStatus::ExifValueHasNul: return "a value for Exif holds a zero byte";
    // This figure includes the segment's two-byte length field; kMaxExifPayload, which Update
    // checks against, leaves it out: 65,533 + 2 = 65,535.
    case MetaStatus::ExifTooLarge: return "the Exif APP1 segment would exceed 65,535 bytes";
    }
    // Reached only by a number that is no enumerator, such as a cast integer; the caller still
    // gets a printable string and not null.
    return "unknown result";
}

} // namespace meta
