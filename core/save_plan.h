// SPDX-License-Identifier: MIT
// The steps of a save and what passes between them. Internal to the core.
//
//   save.cpp          SaveToFile: read the head, plan, check writable, replace
//   save_block.cpp    the new IPTC block's bytes
//   save_plan.cpp     where the bytes go in the file: the splices
//   save_meta.cpp     the XMP, Exif and IPTC digest that go with the block
//   save_copy.cpp     the new file written: the head's bytes, the rest copied
//   save_replace.cpp  the file replaced by a new copy, or rewritten in place
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "edit_list.h"
#include "file.h"
#include "file_head.h"
#include "file_replace.h"
#include "file_site.h"
#include "iptc_data.h"
#include "jpeg_format.h"
#include "step.h"

// The new file: the old one with the plan's edits made (edit_list.h, at
// offsets of the old file). No edit overlaps another, so each change (a
// block, a segment, a length field) is planned apart from the others.
struct SavePlan {
    EditList edits;

    // What the save left alone, and why (XmpLeftAlone, ExifLeftAlone).
    std::vector<IptcStatus> notes;
};

// An edit list that could not take an edit: no buffer could be had.
inline Step Added(bool added)
{
    return added ? Step() : Step(IptcStatus::OutOfMemory);
}

// The datasets of a new IPTC block, as they will stand in it.
struct BlockContent {
    std::string datasets;

    // The datasets' bytes: what the block's two length bytes say.
    std::size_t DatasetBytes() const;
    // The whole block: length bytes, datasets and a pad byte when odd.
    std::size_t BlockBytes() const;
};

// save_block.cpp. The content for a block that replaces the old one, whose
// datasets the cursor spans; or for a created block. Done, or the reason
// the block cannot be made (ValueTooLong, DatasetOverruns, BlockTooLarge).
Step ContentForReplace(const CIptcData& record, const ByteCursor& oldDatasets, BlockContent& content);
Step ContentForCreate(const CIptcData& record, BlockContent& content);
// The record's own datasets as a save writes them, before the old block's
// are merged in.
std::string RecordDatasets(const CIptcData& record);
// Writes the block (content.BlockBytes() bytes) at out.
void WriteBlock(const BlockContent& content, BYTE* out);

// save_plan.cpp. Where the new bytes go; offset receives the place the
// outcome points at.
// With replaceUnreadableXmp, an XMP packet that cannot be read at all is
// replaced by one that holds the record's fields (save_meta.cpp).
Step PlanSave(const CIptcData& record, const ImageView& image, bool create, SavePlan& plan, ULONGLONG& offset,
              bool replaceUnreadableXmp = false);

// Adds to the plan the edits that give the file the joined data with the
// data's own edits made (at offsets of the joined data, none overlapping). One Photoshop segment that
// still holds the data keeps its place and layout, and only the edited
// bytes and its length field change; otherwise the data is laid out again
// over as many segments as it needs, where the first old one stood (or at
// insertAt when there is none), and the other old ones go.
Step LayOutPhotoshop(const PhotoshopData& ps, std::size_t insertAt, const EditList& edits, SavePlan& plan);

// Where the IPTC plan put the block, for the step that follows it.
struct BlockSite {
    const PhotoshopData* ps = nullptr;    // the file's Photoshop data, empty when it has none
    const ByteCursor* oldBlock = nullptr; // the replaced block's length bytes in it; null when created
    // The new block's datasets, in the IPTC edit's bytes.
    const BYTE* datasets = nullptr;
    std::size_t datasetsSize = 0;
};

// save_meta.cpp. The XMP packet, the Exif IFD0 and the IPTC digest that go
// with the planned block: the XMP and Exif segments as edits of the
// plan, the digest as one more edit of the joined Photoshop data (behind
// the IPTC edit where both stand at one offset). Done, or the reason the
// save cannot go on (XmpTooLarge, ExifTooLarge, XmpNotWritten,
// OutOfMemory).
Step PlanMetadata(const CIptcData& record, const ImageView& image, const BlockSite& site, EditList& edits,
                  SavePlan& plan, ULONGLONG& offset, bool replaceUnreadableXmp);
// save_pointers.cpp. The offsets elsewhere in the file that the plan's
// edits move the target of, made to follow: the Multi-Picture Format's
// image offsets (APP2 "MPF", in the head), and an AFCP trailer's behind the
// image data (found by the head's tail, its entries read from file). Done, NeedMore (the
// MPF table lies in a part of the head not read), or OffsetsNotAdjusted
// where a pointer cannot follow its target.
Step PlanMpfOffsets(const ImageView& image, SavePlan& plan);
Step PlanTrailerOffsets(CFile& file, const FileHead& head, SavePlan& plan);

// save_copy.cpp. Writes the new file into out from its start: the old
// bytes between the edits from the head where it holds them whole, else
// copied from source, the original open for reading; the edits' bytes.
// Done, or FileChanged when the original ends before its length (it shrank
// since the read); a failing operation raises.
Step WriteNewFile(CFile& out, const FileHead& head, const CFile& source, const SavePlan& plan);

// save_replace.cpp, in steps (CIptcSave takes them one at a time, so that a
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
