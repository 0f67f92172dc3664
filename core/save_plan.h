// SPDX-License-Identifier: MIT
// What passes between the steps of a save's plan, which save.cpp takes in
// order, each from its own file:
//
//   block      save_photoshop.cpp  the new IPTC block in the Photoshop data
//   metadata   save_meta.cpp       the XMP, Exif and IPTC digest that go with it
//   layout     save_photoshop.cpp  the Photoshop data laid out as segments
//   MPF        save_pointers.cpp   the Multi-Picture Format's offsets moved
//   overlap    save.cpp            no edit written over another
//   trailer    save_pointers.cpp   an AFCP trailer's offsets moved, and the
//                                  overlap check again
//
// and then, the plan made, save_copy.cpp writes the new file and
// save_replace.cpp puts it in place. Internal to the core.
#pragma once

#include <cstddef>
#include <optional>
#include <vector>

#include "byte_cursor.h"
#include "edit_list.h"
#include "iptc_status.h"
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

// What the block step leaves for the steps behind it: the edits of the
// joined Photoshop data (jpeg_format.h) that put the new block in, and
// where it stands.
struct BlockPlan {
    EditList edits; // at offsets of the joined data, none overlapping
    // Where new Photoshop segments go in a file that has none.
    std::size_t insertAt = 0;
    // The replaced block's length bytes in the joined data; none when the
    // block is created.
    std::optional<ByteCursor> oldBlock;
    // The new block's datasets, in the IPTC edit's bytes.
    const BYTE* datasets = nullptr;
    std::size_t datasetsSize = 0;
};
