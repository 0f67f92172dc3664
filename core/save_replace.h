// SPDX-License-Identifier: MIT
// The file replaced by the new copy, or rewritten in place
// (save_replace.cpp). Internal to the core.
#pragma once

#include "file.h"
#include "file_head.h"
#include "file_replace.h"
#include "file_site.h"
#include "in_place_reason.h"
#include "iptc_data.h"
#include "save_plan.h"

// In steps (CIptcSave takes them one at a time, so that a
// caller saving many files syncs their copies together):
//
//   BeginReplace   the new copy beside the file, written, not yet synced
//                  (pending); or, where the replace cannot keep what the
//                  file has, the file rewritten in place (SavedInPlace)
//   SyncReplace    the copy given the original's attributes and synced
//   CommitReplace  the copy exchanged for the original (committed)
//
// Each may end in the rewrite in place when the replace turns out unable to
// keep the file whole (SavedInPlace with the reason), or in FileChanged or
// WriteFailed; a failing write or sync raises. The caller syncs the
// directory after a commit.
struct PendingReplace {
    const CFileSite* site = nullptr;
    CFile* target = nullptr; // open for writing, proven unchanged since the read
    CFileStatus before;
    // The file as read: its head, and the file itself, open for reading,
    // whence the copy takes the rest. The rewrite in place reads it whole
    // into the head, since it must be able to write the original back.
    FileHead* head = nullptr;
    CFile* source = nullptr;
    const SavePlan* plan = nullptr;
    CReplacement copy;
    bool pending = false;   // a copy waits for SyncReplace or CommitReplace
    bool committed = false; // the copy is in the original's place
};
IptcOutcome BeginReplace(PendingReplace& r);
IptcOutcome SyncReplace(PendingReplace& r);
IptcOutcome CommitReplace(PendingReplace& r);
IptcOutcome RewriteSayingSo(PendingReplace& r, InPlaceReason why);
