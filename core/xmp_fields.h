// SPDX-License-Identifier: MIT
// The record as readers see it: the IIM block, the file's XMP packets and
// Exif's three text tags reconciled by the Metadata Working Group's rules
// (meta/mwg_sync.h), and where each value came from (field_sources.h).
// The packets are every APP1 segment behind "http://ns.adobe.com/xap/1.0/\0"
// before SOS; extended XMP in further segments is not read.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "field_sources.h"
#include "file.h"
#include "file_head.h"
#include "iptc_data.h"
#include "iptc_fields.h"
#include "step.h"

class PhotoLayout;

// Reconciles the IIM the record holds (as a load of this image left it;
// hasIim when the image has a block) with the image's XMP and Exif: each
// field the record should show otherwise is set, and sources says where
// every value came from. NeedMore when the image does not hold all the
// walks need (a partial image, or a walk that met a hole), NotJpeg where no
// container takes the image's start; the record is then as it was.
Step ReconcileImage(CIptcData& record, bool hasIim, const ImageView& image, PhotoSources& sources);
// The same on the image's layout.
Step ReconcileLayout(CIptcData& record, bool hasIim, const PhotoLayout& layout, PhotoSources& sources);

// The same on the head of an open file, reading on as far as the walks
// need: first on layout when it holds one (of the head's view), then on a
// new one of each read's view, which is left in layout. A failing read
// raises.
Step ReconcileHead(CIptcData& record, bool hasIim, CFile& file, FileHead& head,
                   std::unique_ptr<PhotoLayout>& layout, PhotoSources& sources);

// Where XMP holds each row of kFields, by row: the property, or for a
// member of a structure the toolkit's path to it
// ("CreatorContactInfo/Iptc4xmpCore:CiEmailWork",
// "Licensor[1]/plus:LicensorURL"), which the XMP code reads and writes.
const std::vector<meta::XmpProperty>& FieldProperties();

// A field's value as the XMP side weighs it: a text field as one item
// (none when it is empty: an empty dataset is no value), a list as its
// items.
std::vector<std::string> XmpItems(const CString& value);
std::vector<std::string> XmpItems(const CStringArray& list);
std::vector<std::string> XmpItems(const CIptcData& record, std::size_t row);

// The labels of the fields whose sources disagree, in the table's order.
std::vector<const char*> DifferingLabels(const PhotoSources& sources);

// "IIM", "XMP", "Exif"; "" for none.
const char* SourceName(meta::MwgSource source);
