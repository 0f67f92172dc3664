// SPDX-License-Identifier: MIT
// The new file written from the plan (save_copy.cpp). Internal to the core.
#pragma once

#include "file.h"
#include "file_head.h"
#include "save_plan.h"

// Writes the new file into out from its start: the old
// bytes between the edits from the head where it holds them whole, else
// copied from source, the original open for reading; the edits' bytes.
// Done, or FileChanged when the original ends before its length (it shrank
// since the read); a failing operation raises.
Step WriteNewFile(CFile& out, const FileHead& head, const CFile& source, const SavePlan& plan);
