// SPDX-License-Identifier: MIT
// The steps of a save's plan that move pointers (save_plan.h). Internal to
// the core.
#pragma once

#include "file.h"
#include "file_head.h"
#include "jpeg_layout.h"
#include "save_plan.h"

// The offsets elsewhere in the file that the plan's
// edits move the target of, made to follow: the Multi-Picture Format's
// image offsets (APP2 "MPF", in the head), and an AFCP trailer's behind the
// image data (found by the head's tail, its entries read from file). Done,
// NeedMore (the MPF table lies in a part of the head not read), or
// OffsetsNotAdjusted where a pointer cannot follow its target.
Step PlanMpfOffsets(const JpegLayout& layout, SavePlan& plan);
Step PlanTrailerOffsets(CFile& file, const FileHead& head, SavePlan& plan);
