// SPDX-License-Identifier: MIT
// The steps of a save and what passes between them. Internal to the core.
//
//   save.cpp          SaveToFile: read, plan, check writable, replace
//   save_block.cpp    the new IPTC block's bytes
//   save_plan.cpp     where the bytes go in the file, and the length patch
//   save_meta.cpp     the XMP, Exif and IPTC digest that go with the block
//   save_replace.cpp  the file replaced by a new copy, or rewritten in place
#pragma once

#include <algorithm>
#include <cstddef>
#include <string>
#include <vector>

#include "file.h"
#include "file_site.h"
#include "iptc_data.h"
#include "jpeg_format.h"

// Bytes that take the place of image[cut, resume) elsewhere in the file.
struct Splice {
    std::size_t cut = 0;
    std::size_t resume = 0;
    std::string bytes;
};

// The new file, as pieces of the image around the inserted bytes:
//
//   image[0, cut)   with the APP13 length field patched (when patchLength)
//   inserted bytes  the new IPTC block, resource or segment
//   image[resume, L)
//
// and, in the same pass, the further splices (the XMP and Exif segments,
// the IPTC digest), none overlapping another; at one offset the inserted
// bytes come first.
struct SavePlan {
    std::size_t cut = 0;
    std::size_t resume = 0;
    HeapBytes insert;
    std::size_t insertSize = 0;
    std::size_t patchAt = 0; // the APP13 length field, when patchLength
    bool patchLength = false;
    std::size_t newLength = 0;
    // Where the new block's datasets lie inside insert.
    std::size_t datasetsAt = 0;
    std::size_t datasetsSize = 0;
    std::vector<Splice> extra;
    // What the save left alone, and why (XmpLeftAlone, ExifLeftAlone).
    std::vector<IptcStatus> notes;

    // The new file's length, for an image of L bytes.
    std::size_t NewSize(std::size_t L) const;
    // Whether the splices and the insertion each keep to bytes of their
    // own, inside the image of L bytes.
    bool Disjoint(std::size_t L) const;
    // Every piece of the new file in order: runs of the image and new
    // bytes, as (data, size).
    template <typename Fn> void ForEachPiece(const BYTE* image, std::size_t L, Fn&& fn) const;
};

template <typename Fn> void SavePlan::ForEachPiece(const BYTE* image, std::size_t L, Fn&& fn) const
{
    std::vector<const Splice*> order;
    order.reserve(extra.size());
    for (const Splice& s : extra)
        order.push_back(&s);
    // Stable by cut; the main insertion goes before an extra at its offset.
    std::stable_sort(order.begin(), order.end(),
                     [](const Splice* a, const Splice* b) { return a->cut < b->cut; });
    std::size_t pos = 0;
    auto run = [&](std::size_t cutAt, const BYTE* bytes, std::size_t n, std::size_t resumeAt) {
        if (cutAt > pos)
            fn(image + pos, cutAt - pos);
        if (n)
            fn(bytes, n);
        pos = resumeAt;
    };
    bool mainDone = false;
    for (const Splice* s : order) {
        if (!mainDone && cut <= s->cut) {
            run(cut, insert.get(), insertSize, resume);
            mainDone = true;
        }
        run(s->cut, reinterpret_cast<const BYTE*>(s->bytes.data()), s->bytes.size(), s->resume);
    }
    if (!mainDone)
        run(cut, insert.get(), insertSize, resume);
    if (L > pos)
        fn(image + pos, L - pos);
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
// Where the IPTC plan put the block, for the step that follows it.
struct BlockSite {
    const ByteCursor* payload = nullptr;  // the Photoshop APP13 payload; null for a new segment
    const ByteCursor* oldBlock = nullptr; // the replaced block's length bytes; null when created
};

// save_meta.cpp. The XMP packet, the Exif IFD0 and the IPTC digest that go
// with the planned block, added to the plan: Saved, or the reason the save
// cannot go on (XmpTooLarge, ExifTooLarge, XmpNotWritten, SegmentTooLarge,
// OutOfMemory).
IptcStatus PlanMetadata(const CIptcData& record, const ImageView& image, const BlockSite& site,
                        SavePlan& plan, ULONGLONG& offset);

// Writes the APP13 length the plan asks for into the image, keeping the
// old bytes in original.
void PatchLength(BYTE* image, const SavePlan& plan, BYTE original[2]);

// save_replace.cpp. Puts the new file in place of the old one, whose name
// site holds. target is open for writing and proven unchanged since the
// read; on return it is closed or abandoned. Saved, SavedInPlace (with the
// reason), SavedNotDurable (the directory sync after the rename failed),
// FileChanged, or WriteFailed; a failing write or sync raises.
IptcOutcome ReplaceFile(const CFileSite& site, CFile& target, const CFileStatus& before, BYTE* image,
                        std::size_t L, const SavePlan& plan, const BYTE original[2]);
