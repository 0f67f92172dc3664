// SPDX-License-Identifier: MIT
// The plan of a save on an image of the file's head (save.cpp), its steps
// taken in order (save_plan.h). Internal to the core.
#pragma once

#include "iptc_data.h"
#include "save_plan.h"

// Where the new bytes go; offset receives the place the outcome points at.
// With replaceUnreadableXmp, an XMP packet that cannot be read at all is
// replaced by one that holds the record's fields (save_meta.h).
Step PlanSave(const CIptcData& record, const ImageView& image, bool create, SavePlan& plan, ULONGLONG& offset,
              bool replaceUnreadableXmp = false);
