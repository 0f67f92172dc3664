// SPDX-License-Identifier: MIT
// What a file's XMP packet holds for the record's fields, beside the
// record (which stays the IIM): for `show` and the window, which tell the
// user where XMP says something else. The packet is the first APP1 segment
// behind "http://ns.adobe.com/xap/1.0/\0" before SOS; extended XMP in
// further segments is not read.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "iptc_data.h"
#include "iptc_fields.h"
#include "xmp_packet.h"

struct XmpFields {
    bool hasPacket = false;                               // the file has an XMP packet
    bool readable = false;                                // and the XMP toolkit could read it
    std::array<meta::XmpValue, kTextFields.size()> text;  // by the field table's rows
    std::array<meta::XmpValue, kListFields.size()> lists; // by the field table's rows
};

// Reads the fields from a whole file in memory.
XmpFields ReadXmpFields(const ImageView& image);

// Reads the file and then its fields. False, and the reason in *pOutcome,
// when the file cannot be read whole.
BOOL LoadXmpFields(CString strPath, XmpFields& fields, IptcOutcome* pOutcome = nullptr);

// A field's value as the XMP side weighs it: a text field as one item
// (none when it is empty), a list as its items.
std::vector<std::string> XmpItems(const CString& value);
std::vector<std::string> XmpItems(const CStringArray& list);

// A field on which XMP says something else than the record: its label and
// what the packet holds.
struct XmpDifference {
    const char* label;
    const meta::XmpValue* xmp; // into the XmpFields given
};

// The fields on which XMP says something else than the record, in the
// field table's order: a value XMP holds that differs (a bag in any order).
// A field the packet lacks says nothing.
std::vector<XmpDifference> XmpDiffering(const XmpFields& fields, const CIptcData& record);
