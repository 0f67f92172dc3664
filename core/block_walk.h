// SPDX-License-Identifier: MIT
// The walk over the datasets of one IPTC block, shared by the load (which
// stores) and by its dry run over a partial image (which only checks that
// the walk stays inside what has been read).
#pragma once

#include <cstddef>
#include <string_view>

#include "byte_cursor.h"
#include "iptc_data.h"
#include "iptc_status.h"
#include "step.h"

// The byte every IIM dataset starts with.
inline constexpr BYTE kDatasetTag = 0x1C;

// One IIM dataset as the walk met it (iim_dataset.cpp).
struct Dataset {
    BYTE record = 0;
    BYTE number = 0;
    std::string_view whole; // tag, numbers, length and data
    std::string_view data;
};

// The dataset walk: datasets from the cursor on, while one starts before
// startsBefore (an offset in the image). Shared by the load, which stores
// record 2, and the save, which carries what the record does not hold.
class DatasetWalk {
public:
    DatasetWalk(const ByteCursor& from, std::size_t startsBefore) : m_c(from), m_startsBefore(startsBefore) {}

    // Record2 or OtherRecord with d filled; None at the walk's end or at a
    // byte that is no tag; Truncated at a dataset that runs past the
    // cursor's bounds. The walk stays at a dataset it could not read.
    DatasetKind Next(Dataset& d);
    // What the walk has not read.
    const ByteCursor& Rest() const { return m_c; }

private:
    ByteCursor m_c;
    std::size_t m_startsBefore;
};

// The walk from a cursor at the block's length bytes, storing into *pStore
// when given. Done, or NeedMore only for a partial image, and then before
// anything would depend on the missing bytes. With pBrokenAt,
// where the walk broke off before the block's end (at a cut-off dataset, or
// at bytes that are no dataset but hold the tag of one further on), as an
// offset of the cursor's image; 0 when the block reads cleanly. Over a
// partial image that look too may ask for more.
Step WalkBlock(const ByteCursor& block, CIptcData* pStore, std::size_t* pBrokenAt = nullptr);

// Adds to the record, walked from the first block (a cursor at its length
// bytes, inside the joined Photoshop data), the fields it lacks that later
// IPTC resources hold, each from the first of them that holds it: as
// exiftool reads a photo with several. Done, or NeedMore over a partial
// image.
Step WalkLaterBlocks(const ByteCursor& data, const ByteCursor& first, CIptcData& record);

// Whether bytes behind a block's last whole dataset hold what looks like a
// dataset of record 1 or 2 (1C 01, 1C 02): a dataset the walk could not
// reach, not padding.
bool HoldsDatasetTag(std::string_view rest);
