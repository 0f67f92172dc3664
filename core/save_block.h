// SPDX-License-Identifier: MIT
// The new IPTC block's bytes (save_block.cpp), the first step of a save's
// plan. Internal to the core.
#pragma once

#include <cstddef>
#include <string>

#include "byte_cursor.h"
#include "iptc_data.h"
#include "step.h"

// The datasets of a new IPTC block, as they will stand in it.
struct BlockContent {
    std::string datasets;

    // The datasets' bytes: what the block's two length bytes say.
    std::size_t DatasetBytes() const;
    // The whole block: length bytes, datasets and a pad byte when odd.
    std::size_t BlockBytes() const;
};

// The content for a block that replaces the old one, whose
// datasets the cursor spans; or for a created block. Done, or the reason
// the block cannot be made (ValueTooLong, DatasetOverruns, BlockTooLarge).
Step ContentForReplace(const CIptcData& record, const ByteCursor& oldDatasets, BlockContent& content);
Step ContentForCreate(const CIptcData& record, BlockContent& content);
// The record's own datasets as a save writes them, before the old block's
// are merged in.
std::string RecordDatasets(const CIptcData& record);
// Writes the block (content.BlockBytes() bytes) at out.
void WriteBlock(const BlockContent& content, BYTE* out);
