// SPDX-License-Identifier: MIT
// The plan of a save on an image of the file's head (save.cpp), its steps
// taken in order (save_plan.h). Internal to the core.
#pragma once

#include "iptc_data.h"
#include "photo_container.h"
#include "save_plan.h"

// Where the new bytes go; offset receives the place the outcome points at.
// With replaceUnreadableXmp, an XMP packet that cannot be read at all is
// replaced by one that holds the record's fields (save_meta.h).
Step PlanSave(const CIptcData& record, const ImageView& image, bool create, SavePlan& plan, ULONGLONG& offset,
              bool replaceUnreadableXmp = false);
// The same on a layout of the image (that of a photo whose start a
// container takes).
Step PlanOnLayout(const CIptcData& record, const PhotoLayout& layout, bool create, SavePlan& plan,
                  ULONGLONG& offset, bool replaceUnreadableXmp);
