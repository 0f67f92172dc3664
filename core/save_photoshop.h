// SPDX-License-Identifier: MIT
// The IPTC block's place in the file's Photoshop data, and that data laid
// out as APP13 segments (save_photoshop.cpp): the first and the third step
// of a save's plan (save_plan.h). Internal to the core.
#pragma once

#include "iptc_data.h"
#include "jpeg_layout.h"
#include "save_plan.h"

// Where the new block goes: replaced in the joined Photoshop data, appended
// to it, or in new data for a file without (create). offset receives the
// place the outcome points at. Done, or NoBlockToReplace,
// ResourceOverruns, the block's own refusals (save_block.h), NotJpeg, or
// what the walk met.
Step PlanBlock(const CIptcData& record, const JpegLayout& layout, bool create, BlockPlan& block,
               ULONGLONG& offset);

// Adds to the plan the edits that give the file the joined data with the
// data's own edits made (at offsets of the joined data, none overlapping). One Photoshop segment that
// still holds the data keeps its place and layout, and only the edited
// bytes and its length field change; otherwise the data is laid out again
// over as many segments as it needs, where the first old one stood (or at
// insertAt when there is none), and the other old ones go.
Step LayOutPhotoshop(const PhotoshopData& ps, std::size_t insertAt, const EditList& edits, SavePlan& plan);
