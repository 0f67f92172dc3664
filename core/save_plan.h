// SPDX-License-Identifier: MIT
// The steps of a save and what passes between them. Internal to the core.
//
//   save.cpp          SaveToFile: read the head, plan, check writable, replace
//   save_block.cpp    the new IPTC block's bytes
//   save_plan.cpp     where the bytes go in the file, and the length patch
//   save_copy.cpp     the new file written: the head's bytes, the rest copied
//   save_replace.cpp  the file replaced by a new copy, or rewritten in place
#pragma once

#include <cstddef>
#include <string>

#include "file.h"
#include "file_head.h"
#include "file_site.h"
#include "iptc_data.h"
#include "jpeg_format.h"

// The new file, as pieces of the image around the inserted bytes:
//
//   image[0, cut)   with the APP13 length field patched (when patchLength)
//   inserted bytes  the new IPTC block, resource or segment
//   image[resume, L)
struct SavePlan {
    std::size_t cut = 0;
    std::size_t resume = 0;
    HeapBytes insert;
    std::size_t insertSize = 0;
    std::size_t patchAt = 0; // the APP13 length field, when patchLength
    bool patchLength = false;
    std::size_t newLength = 0;
};

// The datasets of a new IPTC block, as they will stand in it.
struct BlockContent {
    std::string datasets;

    // The datasets' bytes: what the block's two length bytes say.
    std::size_t DatasetBytes() const;
    // The whole block: length bytes, datasets and a pad byte when odd.
    std::size_t BlockBytes() const;
};

// save_block.cpp. The content for a block that replaces the old one, whose
// datasets the cursor spans; or for a created block. Saved, or the reason
// the block cannot be made (ValueTooLong, DatasetOverruns, BlockTooLarge).
IptcStatus ContentForReplace(const CIptcData& record, const ByteCursor& oldDatasets, BlockContent& content);
IptcStatus ContentForCreate(const CIptcData& record, BlockContent& content);
// Writes the block (content.BlockBytes() bytes) at out.
IptcStatus WriteBlock(const CIptcData& record, const BlockContent& content, BYTE* out);

// save_plan.cpp. Where the new bytes go; offset receives the place the
// outcome points at.
IptcStatus PlanSave(const CIptcData& record, const ImageView& image, bool create, SavePlan& plan,
                    ULONGLONG& offset);
// Writes the APP13 length the plan asks for into the image, keeping the
// old bytes in original.
void PatchLength(BYTE* image, const SavePlan& plan, BYTE original[2]);

// save_copy.cpp. Writes the new file into out from its start: the pieces
// of the original that the head holds from memory (the length field as
// patched there), the others copied from source, the original open for
// reading. Saved, or FileChanged when the original ends before its length
// (it shrank since the read); a failing operation raises.
IptcStatus WriteNewFile(CFile& out, const FileHead& head, const CFile& source, const SavePlan& plan);

// save_replace.cpp. Puts the new file in place of the old one, whose name
// site holds. target is open for writing and proven unchanged since the
// read; on return it is closed or abandoned. head is the original's, with
// the length patched; source the original, open for reading. The in-place
// rewrite reads the whole file into the head first, since it must be able
// to write the original back. Saved, SavedInPlace (with the reason),
// SavedNotDurable (the directory sync after the rename failed),
// FileChanged, WriteFailed, or what kept the whole file from being read; a
// failing write, read or sync raises.
IptcOutcome ReplaceFile(const CFileSite& site, CFile& target, const CFileStatus& before, FileHead& head,
                        CFile& source, const SavePlan& plan, const BYTE original[2]);
