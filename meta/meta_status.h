// SPDX-License-Identifier: MIT
// Every outcome of the XMP, Exif and digest work, with the sentence that
// tells a person what happened. The list is the single source of both.
#pragma once

namespace meta {

// X(name, message)
#define NORVANE_META_STATUSES(X)                                                                             \
    X(Ok, "done")                                                                                            \
    X(OutOfMemory, "not enough memory")                                                                      \
    X(XmpToolkitUnavailable, "the XMP toolkit could not be started")                                         \
    X(XmpUnparsable, "the XMP packet cannot be parsed")                                                      \
    X(XmpAltTextAmbiguous, "the XMP packet writes a language tag x-default in a form that the XMP toolkit "  \
                           "would merge with another language")                                              \
    X(XmpNotParsed, "no XMP packet has been parsed")                                                         \
    X(XmpUnknownNamespace, "the XMP namespace is not known to the XMP toolkit")                              \
    X(XmpValueNotUtf8, "a value for XMP is not valid UTF-8")                                                 \
    X(XmpValueHasNul, "a value for XMP holds a zero byte")                                                   \
    X(XmpValueReserved,                                                                                      \
      "a value for XMP holds the language tag that this program uses in place of x-default")                 \
    X(XmpEditFailed, "the XMP toolkit refused an edit")                                                      \
    X(XmpValueNotXml, "a value for XMP holds a control character that XML cannot carry")                     \
    X(XmpShapeNotText, "the XMP packet holds the property in a form that cannot be edited as text")          \
    X(XmpEditNotKept, "the XMP packet could not be edited without changing another of its properties")       \
    X(XmpSerializeFailed, "the XMP toolkit could not write a packet that it can read again")                 \
    X(XmpTooLarge, "the XMP packet would exceed 65,502 bytes, the room of one APP1 segment")                 \
    X(ExifNotTiff, "the Exif data do not begin with an Exif TIFF header")                                    \
    X(ExifUnwalkable, "the Exif IFD0 cannot be walked")                                                      \
    X(ExifNotWalked, "no Exif data have been walked")                                                        \
    X(ExifTagAbsent, "the Exif IFD0 has no such tag")                                                        \
    X(ExifNotText, "the Exif tag does not hold text")                                                        \
    X(ExifValueHasNul, "a value for Exif holds a zero byte")                                                 \
    X(ExifTooLarge, "the Exif APP1 segment would exceed 65,535 bytes")

enum class MetaStatus {
#define NORVANE_X(name, message) name,
    NORVANE_META_STATUSES(NORVANE_X)
#undef NORVANE_X
};

// The sentence for a status.
const char* MetaStatusMessage(MetaStatus status);

} // namespace meta
