// SPDX-License-Identifier: MIT
// Where a save puts the new IPTC block in the file (the XMP, Exif and digest
// that go with it come from save_meta.cpp into the same plan). The
// Photoshop data is the payloads of every Photoshop APP13 segment, behind
// their signature, joined (jpeg_layout.h); the block is found and changed
// in it:
//
//   replace   the old block gives way to the new one
//   append    data without an IPTC resource gains one at its end (behind a
//             pad byte when the data is odd)
//   new       a file without a Photoshop APP13 gains the data, directly
//             before the first segment that is not APP0 to APP12
//
// where a new resource is
//
//   "8BIM"  04 04  00 00 (empty name)  size(4, big-endian)  block
//
// The changed data is then laid out as segments (LayOutPhotoshop):
//
//   FF ED  LL LL  "Photoshop 3.0" 00  data
//
// A file with one Photoshop segment that still holds the data keeps that
// segment where and as it is: the block's bytes change, and its length.
// Any other is given the data anew where the first old one stood (the
// other old ones go): each segment as full as its 16-bit length allows
// (65,519 bytes of data), one byte less where a resource would start right
// behind it, and the last one holding the rest. Resources and values then
// run from one segment into the next, as readers expect.
#include <algorithm>
#include <bitset>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "be_bytes.h"
#include "block_walk.h"
#include "outcome.h"
#include "save_block.h"
#include "save_photoshop.h"

namespace {

// "8BIM", id 0x0404, empty name (length byte and pad), high half of the size.
const BYTE kIptcResourceHead[] = {'8',  'B',  'I',  'M', kResourceIptc[0], kResourceIptc[1],
                                  0x00, 0x00, 0x00, 0x00};

// What one segment holds behind its marker, length and signature.
constexpr std::size_t kSegmentData = kMaxField - 2 - kPhotoshopSignatureSize;

// The first block's datasets, then those of the later IPTC resources whose
// record-2 dataset no block before them holds: the blocks as one, as the
// load reads them.
std::string JoinedDatasets(const ByteCursor& first, const std::vector<LaterIptc>& later)
{
    std::string_view bytes;
    ByteCursor(first).Bytes(first.Remaining(), bytes);
    std::string joined(bytes);
    std::bitset<256> held;
    auto walk = [](const ByteCursor& datasets, const std::function<void(const Dataset&)>& each) {
        DatasetWalk w(datasets, datasets.End());
        for (Dataset d;;) {
            const DatasetKind kind = w.Next(d);
            if (kind == DatasetKind::None || kind == DatasetKind::Truncated)
                return;
            if (kind == DatasetKind::Record2)
                each(d);
        }
    };
    walk(first, [&](const Dataset& d) { held.set(d.number); });
    for (const LaterIptc& copy : later) {
        ByteCursor c = copy.block;
        std::uint16_t D = 0;
        if (!c.U16be(D) || !c.Has(D))
            continue;
        std::bitset<256> there;
        walk(c.Sub(D), [&](const Dataset& d) {
            there.set(d.number);
            if (!held.test(d.number))
                joined += d.whole;
        });
        held |= there;
    }
    return joined;
}

// The edit that replaces the old IPTC block (the cursor at its length
// bytes, inside the joined data); later IPTC resources go, their fields
// now in the one block.
Step PlanReplace(const CIptcData& record, const ByteCursor& data, const ByteCursor& block, BlockPlan& site)
{
    const std::size_t b = block.Offset() - data.Offset();
    ByteCursor c = block;
    std::uint16_t D = 0;
    if (!c.U16be(D) || !c.Has(D))
        return IptcStatus::BlockOverruns;
    // The high half of the resource size: D cannot measure a larger one.
    ByteCursor high(data.Image(), block.Offset() - 2);
    std::uint16_t sizeHigh = 0;
    if (!high.U16be(sizeHigh) || sizeHigh != 0)
        return IptcStatus::ResourceTooLarge;
    const ByteCursor oldDatasets = c.Sub(D);
    c.Skip(D);
    BYTE next = 1;
    const bool oldPad = (D & 1) && c.U8(next) && next == 0;

    std::vector<LaterIptc> later;
    if (Step s = LaterIptcResources(data, block, later); s.Failed())
        return s;
    const std::string joined = later.empty() ? std::string() : JoinedDatasets(oldDatasets, later);
    BlockContent content;
    if (Step s = ContentForReplace(record, later.empty() ? oldDatasets : ByteCursor(std::string_view(joined)),
                                   content);
        s.Failed())
        return s;
    BYTE* out = nullptr;
    if (!site.edits.Add(b, 2 + D + (oldPad ? 1 : 0), content.BlockBytes(), out))
        return IptcStatus::OutOfMemory;
    WriteBlock(content, out);
    site.datasets = out + 2;
    site.datasetsSize = content.DatasetBytes();
    for (const LaterIptc& copy : later)
        if (!site.edits.Add(copy.start - data.Offset(), copy.end - copy.start, std::string_view()))
            return IptcStatus::OutOfMemory;
    return {};
}

// The edit that appends a new IPTC resource at the end of the joined data
// (behind a pad byte when the data is odd). A created block starts with
// 2:00.
Step PlanAppend(const CIptcData& record, std::size_t dataSize, BlockPlan& site)
{
    BlockContent content;
    if (Step s = ContentForCreate(record, content); s.Failed())
        return s;
    const bool leadingPad = dataSize & 1;
    BYTE* p = nullptr;
    if (!site.edits.Add(dataSize, 0, (leadingPad ? 1 : 0) + sizeof kIptcResourceHead + content.BlockBytes(),
                        p))
        return IptcStatus::OutOfMemory;
    if (leadingPad)
        *p++ = 0; // the pad the last resource's odd data lacked
    std::memcpy(p, kIptcResourceHead, sizeof kIptcResourceHead);
    p += sizeof kIptcResourceHead;
    WriteBlock(content, p);
    site.datasets = p + 2;
    site.datasetsSize = content.DatasetBytes();
    return {};
}

// Whether the scan for the IPTC resource would match at a start in the
// data whose compared bytes run on into the appended ones.
bool AStartBefore(const ByteCursor& data, const EditList::Edit& append)
{
    const BYTE head[] = {'8', 'B', 'I', 'M', kResourceIptc[0], kResourceIptc[1]};
    const std::size_t n = sizeof head;
    BYTE window[2 * sizeof head] = {};
    const std::size_t back = std::min(n, data.Remaining());
    ByteCursor c(data.Image(), data.End() - back);
    std::string_view tail;
    c.Bytes(back, tail);
    std::memcpy(window, tail.data(), back);
    std::memcpy(window + back, append.Data(), std::min(n, append.size));
    for (std::size_t i = 0; i < back; ++i)
        if (std::memcmp(window + i, head, n) == 0)
            return true;
    return false;
}

} // namespace

Step LayOutPhotoshop(const PhotoshopData& ps, std::size_t insertAt, const EditList& edits, SavePlan& plan)
{
    const std::size_t total = edits.NewSize(ps.data.size);
    BYTE* out = nullptr;
    if (ps.InPlace() && total <= kSegmentData) {
        // The one segment keeps its place: its length and the edited bytes.
        const PhotoshopSegment& seg = ps.segments.front();
        if (!plan.edits.Add(seg.start + 2, 2, 2, out))
            return IptcStatus::OutOfMemory;
        PutBe16(out, 2 + kPhotoshopSignatureSize + total);
        for (const EditList::Edit& e : edits.Edits())
            if (!plan.edits.Add(ps.FileOffset(e.at), e.removed, e.View()))
                return IptcStatus::OutOfMemory;
        return {};
    }

    // The data whole, to find where its resources start.
    HeapBytes joined(static_cast<BYTE*>(heap::Alloc(total ? total : 1)));
    if (!joined)
        return IptcStatus::OutOfMemory;
    edits.Apply(ps.data.data, ps.data.size, joined.get());
    std::vector<std::size_t> starts;
    ResourceWalk walk{ByteCursor(ImageView{joined.get(), total, true})};
    for (PhotoshopResource r; walk.Next(r);)
        starts.push_back(r.start);
    if (walk.How() == ResourceWalk::Ended::Overrun)
        starts.push_back(walk.Where());
    // Each segment as full as it can be, but none ends where a resource
    // starts: a reader that joins only the segments a resource runs on
    // into would not look at the next one.
    std::vector<std::size_t> cuts;
    std::size_t pos = 0;
    while (total - pos > kSegmentData) {
        std::size_t n = kSegmentData;
        if (std::binary_search(starts.begin(), starts.end(), pos + n))
            --n;
        cuts.push_back(n);
        pos += n;
    }
    cuts.push_back(total - pos);

    const std::size_t head = 4 + kPhotoshopSignatureSize;
    const std::size_t at = ps.segments.empty() ? insertAt : ps.segments.front().start;
    const std::size_t removed = ps.segments.empty() ? 0 : ps.segments.front().end - at;
    if (!plan.edits.Add(at, removed, cuts.size() * head + total, out))
        return IptcStatus::OutOfMemory;
    const BYTE* from = joined.get();
    for (const std::size_t n : cuts) {
        out[0] = kMarkerPrefix;
        out[1] = kMarkerApp13Code;
        PutBe16(out + 2, 2 + kPhotoshopSignatureSize + n);
        std::memcpy(out + 4, kPhotoshopSignature, kPhotoshopSignatureSize);
        if (n)
            std::memcpy(out + head, from, n);
        from += n;
        out += head + n;
    }
    for (std::size_t i = 1; i < ps.segments.size(); ++i) {
        const PhotoshopSegment& seg = ps.segments[i];
        // With its fill bytes, which would otherwise stand before whatever
        // follows it.
        if (!plan.edits.Add(seg.fill, seg.end - seg.fill, 0, out))
            return IptcStatus::OutOfMemory;
    }
    return {};
}

Step PlanBlock(const CIptcData& record, const JpegLayout& layout, bool create, BlockPlan& block,
               ULONGLONG& offset)
{
    const PhotoshopData& ps = layout.Photoshop();
    const Step found = layout.PhotoshopFound();
    if (found.Is(IptcStatus::NoIptcData) || found.Is(IptcStatus::NotPhotoshop)) {
        offset = ps.otherApp13;
        if (!create)
            return IptcStatus::NoBlockToReplace;
        if (Step s = layout.NewPhotoshopAt(block.insertAt); s.Failed())
            return s;
        offset = block.insertAt;
        return PlanAppend(record, 0, block);
    }
    if (found.Failed())
        return found;
    offset = ps.segments.front().data - kPhotoshopSignatureSize;

    const ByteCursor data(ps.data);
    ByteCursor at(ps.data);
    const Step resource = FindResource(data, kResourceIptc, at);
    if (resource.Ok()) {
        offset = ps.FileOffset(at.Offset());
        block.oldBlock = at;
        return PlanReplace(record, data, at, block);
    }
    if (!resource.Is(IptcStatus::NoIptcResource))
        return resource;
    if (!create)
        return IptcStatus::NoBlockToReplace;
    // Appended behind a resource that runs past the end, the new one would
    // land inside it.
    ResourceWalk walk(data);
    if (walk.ToEnd() == ResourceWalk::Ended::Overrun) {
        offset = ps.FileOffset(walk.Where());
        return IptcStatus::ResourceOverruns;
    }
    if (Step s = PlanAppend(record, ps.data.size, block); s.Failed())
        return s;
    // "8BIM" 04 04 cut off by the end of the data would take the new bytes
    // for its name and size, and be read in place of the new block.
    if (AStartBefore(data, block.edits.Edits().front())) {
        offset = ps.FileOffset(ps.data.size);
        return IptcStatus::ResourceOverruns;
    }
    return {};
}
