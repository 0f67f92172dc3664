// SPDX-License-Identifier: MIT
// Where a save puts the new IPTC block in the file (the XMP, Exif and digest
// that go with it come from save_meta.cpp into the same plan). The Photoshop data is
// the payloads of every Photoshop APP13 segment, behind their signature,
// joined (jpeg_segments.cpp); the block is found and changed in it:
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
#include <cstring>

#include "save_plan.h"

namespace {

// "8BIM", id 0x0404, empty name (length byte and pad), high half of the size.
const BYTE kIptcResourceHead[] = {'8',  'B',  'I',  'M', kResourceIptc[0], kResourceIptc[1],
                                  0x00, 0x00, 0x00, 0x00};

// What one segment holds behind its marker, length and signature.
constexpr std::size_t kSegmentData = kMaxField - 2 - kPhotoshopSignatureSize;

void PutBe16(BYTE* p, std::size_t v)
{
    p[0] = static_cast<BYTE>(v >> 8);
    p[1] = static_cast<BYTE>(v & 0xFF);
}

IptcStatus AllocEdit(PhotoshopEdit& e, std::size_t size)
{
    e.size = size;
    e.bytes.reset(static_cast<BYTE*>(heap::Alloc(size ? size : 1)));
    return e.bytes ? IptcStatus::Saved : IptcStatus::OutOfMemory;
}

// The edit that replaces the old IPTC block (the cursor at its length
// bytes, inside the joined data).
IptcStatus PlanReplace(const CIptcData& record, const ByteCursor& data, const ByteCursor& block,
                       PhotoshopEdit& edit, BlockSite& site)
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

    BlockContent content;
    if (IptcStatus s = ContentForReplace(record, oldDatasets, content); s != IptcStatus::Saved)
        return s;
    if (IptcStatus s = AllocEdit(edit, content.BlockBytes()); s != IptcStatus::Saved)
        return s;
    edit.at = b;
    edit.removed = 2 + D + (oldPad ? 1 : 0);
    site.datasetsAt = 2;
    site.datasetsSize = content.DatasetBytes();
    return WriteBlock(record, content, edit.bytes.get());
}

// The edit that appends a new IPTC resource at the end of the joined data
// (behind a pad byte when the data is odd). A created block starts with
// 2:00.
IptcStatus PlanAppend(const CIptcData& record, std::size_t dataSize, PhotoshopEdit& edit, BlockSite& site)
{
    BlockContent content;
    if (IptcStatus s = ContentForCreate(record, content); s != IptcStatus::Saved)
        return s;
    const bool leadingPad = dataSize & 1;
    if (IptcStatus s =
            AllocEdit(edit, (leadingPad ? 1 : 0) + sizeof kIptcResourceHead + content.BlockBytes());
        s != IptcStatus::Saved)
        return s;
    edit.at = dataSize;
    edit.removed = 0;
    BYTE* p = edit.bytes.get();
    if (leadingPad)
        *p++ = 0; // the pad the last resource's odd data lacked
    std::memcpy(p, kIptcResourceHead, sizeof kIptcResourceHead);
    p += sizeof kIptcResourceHead;
    site.datasetsAt = static_cast<std::size_t>(p - edit.bytes.get()) + 2;
    site.datasetsSize = content.DatasetBytes();
    return WriteBlock(record, content, p);
}

// Whether the scan for the IPTC resource would match at a start in the
// data whose compared bytes run on into the appended ones.
bool AStartBefore(const ByteCursor& data, const PhotoshopEdit& append)
{
    const BYTE head[] = {'8', 'B', 'I', 'M', kResourceIptc[0], kResourceIptc[1]};
    const std::size_t n = sizeof head;
    BYTE window[2 * sizeof head] = {};
    const std::size_t back = std::min(n, data.Remaining());
    ByteCursor c(data.Image(), data.End() - back);
    std::string_view tail;
    c.Bytes(back, tail);
    std::memcpy(window, tail.data(), back);
    std::memcpy(window + back, append.bytes.get(), std::min(n, append.size));
    for (std::size_t i = 0; i < back; ++i)
        if (std::memcmp(window + i, head, n) == 0)
            return true;
    return false;
}

// The place for a new APP13 segment: directly before the first segment that
// is not APP0 to APP12, so behind JFIF, Exif, XMP and ICC (which readers
// expect first) and in front of any APP13, APP14, the tables and the frame.
IptcStatus FindInsertionPoint(const ImageView& image, std::size_t& at)
{
    SegmentWalk walk(ByteCursor(image, 2));
    for (;;) {
        BYTE code = 0;
        std::size_t start = 0;
        if (walk.NextMarker(code, start) != IptcStatus::Loaded)
            return IptcStatus::MalformedSegment;
        if (code < kMarkerApp0 || code > kMarkerApp12) {
            at = start;
            return IptcStatus::Saved;
        }
        ByteCursor payload(image);
        if (walk.Payload(payload) != IptcStatus::Loaded)
            return IptcStatus::MalformedSegment;
    }
}

// The size of the joined data with the edits made.
std::size_t EditedSize(const ImageView& data, const std::vector<PhotoshopEdit>& edits)
{
    std::size_t n = data.size;
    for (const PhotoshopEdit& e : edits)
        n = n - e.removed + e.size;
    return n;
}

// The joined data with the edits made, written to out.
void CopyEdited(const ImageView& data, const std::vector<PhotoshopEdit>& edits, BYTE* out)
{
    std::size_t from = 0;
    for (const PhotoshopEdit& e : edits) {
        if (e.at > from)
            std::memcpy(out, data.data + from, e.at - from);
        out += e.at - from;
        if (e.size)
            std::memcpy(out, e.bytes.get(), e.size);
        out += e.size;
        from = e.at + e.removed;
    }
    if (data.size > from)
        std::memcpy(out, data.data + from, data.size - from);
}

} // namespace

IptcStatus SavePlan::Add(std::size_t offset, std::size_t removed, std::size_t size, BYTE*& out)
{
    Splice s;
    s.offset = offset;
    s.removed = removed;
    s.size = size;
    s.bytes.reset(static_cast<BYTE*>(heap::Alloc(size ? size : 1)));
    if (!s.bytes)
        return IptcStatus::OutOfMemory;
    out = s.bytes.get();
    const auto at = std::upper_bound(splices.begin(), splices.end(), offset,
                                     [](std::size_t o, const Splice& t) { return o < t.offset; });
    splices.insert(at, std::move(s));
    return IptcStatus::Saved;
}

std::size_t SavePlan::NewLength(std::size_t L) const
{
    for (const Splice& s : splices)
        L = L - s.removed + s.size;
    return L;
}

bool SavePlan::Disjoint(std::size_t L) const
{
    std::size_t from = 0;
    for (const Splice& s : splices) {
        if (s.offset < from || s.offset > L || s.removed > L - s.offset)
            return false;
        from = s.offset + s.removed;
    }
    return true;
}

IptcStatus LayOutPhotoshop(const PhotoshopData& ps, std::size_t insertAt, std::vector<PhotoshopEdit>& edits,
                           SavePlan& plan)
{
    const std::size_t total = EditedSize(ps.data, edits);
    BYTE* out = nullptr;
    if (ps.InPlace() && total <= kSegmentData) {
        // The one segment keeps its place: its length and the edited bytes.
        const PhotoshopSegment& seg = ps.segments.front();
        if (IptcStatus s = plan.Add(seg.start + 2, 2, 2, out); s != IptcStatus::Saved)
            return s;
        PutBe16(out, 2 + kPhotoshopSignatureSize + total);
        for (PhotoshopEdit& e : edits) {
            if (IptcStatus s = plan.Add(ps.FileOffset(e.at), e.removed, e.size, out); s != IptcStatus::Saved)
                return s;
            if (e.size)
                std::memcpy(out, e.bytes.get(), e.size);
        }
        return IptcStatus::Saved;
    }

    // The data whole, to find where its resources start.
    HeapBytes joined(static_cast<BYTE*>(heap::Alloc(total ? total : 1)));
    if (!joined)
        return IptcStatus::OutOfMemory;
    CopyEdited(ps.data, edits, joined.get());
    std::vector<std::size_t> starts;
    std::size_t overrun = 0;
    WalkResources(ByteCursor(ImageView{joined.get(), total, true}), overrun, &starts);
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
    if (IptcStatus s = plan.Add(at, removed, cuts.size() * head + total, out); s != IptcStatus::Saved)
        return s;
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
        if (IptcStatus s = plan.Add(seg.fill, seg.end - seg.fill, 0, out); s != IptcStatus::Saved)
            return s;
    }
    return IptcStatus::Saved;
}

IptcStatus PlanSave(const CIptcData& record, const ImageView& image, bool create, SavePlan& plan,
                    ULONGLONG& offset)
{
    // Nothing is added to, or changed in, what may not be a JPEG at all.
    if (CheckJpegStart(image) != IptcStatus::Loaded)
        return IptcStatus::NotJpeg;

    PhotoshopData ps;
    BlockSite site;
    site.ps = &ps;
    std::vector<PhotoshopEdit> edits(1);
    // The XMP, Exif and digest go with the block; then the Photoshop data is
    // laid out, and no piece may be written over another.
    auto finish = [&](std::size_t insertAt) {
        if (IptcStatus s = PlanMetadata(record, image, site, edits, plan, offset); s != IptcStatus::Saved)
            return s;
        if (IptcStatus s = LayOutPhotoshop(ps, insertAt, edits, plan); s != IptcStatus::Saved)
            return s;
        return plan.Disjoint(image.size) ? IptcStatus::Saved : IptcStatus::MalformedSegment;
    };

    const IptcStatus found = FindPhotoshopData(image, ps);
    if (found == IptcStatus::NoIptcData || found == IptcStatus::NotPhotoshop) {
        offset = ps.otherApp13;
        if (!create)
            return IptcStatus::NoBlockToReplace;
        std::size_t at = 0;
        if (IptcStatus s = FindInsertionPoint(image, at); s != IptcStatus::Saved)
            return s;
        offset = at;
        if (IptcStatus s = PlanAppend(record, 0, edits[0], site); s != IptcStatus::Saved)
            return s;
        return finish(at);
    }
    if (found != IptcStatus::Loaded)
        return found;
    offset = ps.segments.front().data - kPhotoshopSignatureSize;

    const ByteCursor data(ps.data);
    ByteCursor block(ps.data);
    const IptcStatus resource = FindResource(data, kResourceIptc, block);
    if (resource == IptcStatus::Loaded) {
        offset = ps.FileOffset(block.Offset());
        site.oldBlock = &block;
        if (IptcStatus s = PlanReplace(record, data, block, edits[0], site); s != IptcStatus::Saved)
            return s;
    } else if (resource != IptcStatus::NoIptcResource) {
        return resource;
    } else if (!create) {
        return IptcStatus::NoBlockToReplace;
    } else {
        // Appended behind a resource that runs past the end, the new one
        // would land inside it.
        std::size_t at = 0;
        if (WalkResources(data, at) != IptcStatus::Saved) {
            offset = ps.FileOffset(at);
            return IptcStatus::ResourceOverruns;
        }
        if (IptcStatus s = PlanAppend(record, ps.data.size, edits[0], site); s != IptcStatus::Saved)
            return s;
        // "8BIM" 04 04 cut off by the end of the data would take the new
        // bytes for its name and size, and be read in place of the new block.
        if (AStartBefore(data, edits[0])) {
            offset = ps.FileOffset(ps.data.size);
            return IptcStatus::ResourceOverruns;
        }
    }
    return finish(0);
}
