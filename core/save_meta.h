// SPDX-License-Identifier: MIT
// The second step of a save's plan (save_plan.h). Internal to the core.
#pragma once

#include "iptc_data.h"
#include "photo_container.h"
#include "save_plan.h"

// The XMP packet, the Exif IFD0 and the IPTC digest that go
// with the planned block: the XMP and Exif segments as edits of the
// plan, the digest as one more edit of the joined Photoshop data (behind
// the IPTC edit where both stand at one offset). Done, or the reason the
// save cannot go on (XmpTooLarge, ExifTooLarge, XmpNotWritten,
// OutOfMemory).
// With replaceUnreadableXmp, an XMP packet that cannot be read at all is
// replaced by one that holds the record's fields.
Step PlanMetadata(const CIptcData& record, const PhotoLayout& layout, BlockPlan& block, SavePlan& plan,
                  ULONGLONG& offset, bool replaceUnreadableXmp);
