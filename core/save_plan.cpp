// SPDX-License-Identifier: MIT
// Where a save puts the new IPTC block in the file.
//
//   replace   the old block inside the Photoshop APP13 payload gives way
//             to the new one; the segment's length field is patched
//   append    a Photoshop payload without an IPTC resource gains one at
//             its end (behind a pad byte when the payload is odd)
//   new       a file without a Photoshop APP13 gains a segment
//
//               FF ED  LL LL  "Photoshop 3.0" 00  resource
//
//             directly before the first segment that is not APP0 to APP12
//
// where a resource is
//
//   "8BIM"  04 04  00 00 (empty name)  size(4, big-endian)  block
#include <cstring>

#include "save_plan.h"

namespace {

// "8BIM", id 0x0404, empty name (length byte and pad), high half of the size.
const BYTE kIptcResourceHead[] = {'8',  'B',  'I',  'M', kResourceIptc[0], kResourceIptc[1],
                                  0x00, 0x00, 0x00, 0x00};

// Replaces the old IPTC block (the cursor at its length bytes) inside the
// APP13 payload.
IptcStatus PlanReplace(const CIptcData& record, const ByteCursor& payload, const ByteCursor& block,
                       SavePlan& plan)
{
    const std::size_t b = block.Offset();
    ByteCursor c = payload;
    std::uint16_t D = 0;
    if (b < payload.Offset() || !c.Skip(b - payload.Offset()) || !c.U16be(D) || !c.Has(D))
        return IptcStatus::BlockOverruns;
    // The high half of the resource size: D cannot measure a larger one.
    ByteCursor high(payload.Image(), b - 2);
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
    const std::size_t payloadLength = payload.Remaining();
    const std::size_t segmentLength = payloadLength + 2 - (2 + D + (oldPad ? 1 : 0)) + content.BlockBytes();
    if (segmentLength > kMaxField)
        return IptcStatus::SegmentTooLarge;

    plan.insertSize = content.BlockBytes();
    plan.insert.reset(static_cast<BYTE*>(heap::Alloc(plan.insertSize)));
    if (!plan.insert)
        return IptcStatus::OutOfMemory;
    if (IptcStatus s = WriteBlock(record, content, plan.insert.get()); s != IptcStatus::Saved)
        return s;

    plan.cut = b;
    plan.resume = oldDatasets.End() + (oldPad ? 1 : 0);
    plan.patchAt = payload.Offset() - 2;
    plan.patchLength = true;
    plan.newLength = segmentLength;
    return IptcStatus::Saved;
}

// A new IPTC resource (resourceOnly) or a whole new Photoshop APP13 segment
// holding one. A created block starts with 2:00.
IptcStatus PlanCreate(const CIptcData& record, bool resourceOnly, bool leadingPad, SavePlan& plan)
{
    BlockContent content;
    if (IptcStatus s = ContentForCreate(record, content); s != IptcStatus::Saved)
        return s;
    const std::size_t resource = sizeof kIptcResourceHead + content.BlockBytes();
    const std::size_t segmentHead = resourceOnly ? (leadingPad ? 1 : 0) : 4 + kPhotoshopSignatureSize;
    // A new segment must fit its own length field; a grown one is checked
    // by the caller against what it already holds.
    if (!resourceOnly && 2 + kPhotoshopSignatureSize + resource > kMaxField)
        return IptcStatus::SegmentTooLarge;

    plan.insertSize = segmentHead + resource;
    plan.insert.reset(static_cast<BYTE*>(heap::Alloc(plan.insertSize)));
    if (!plan.insert)
        return IptcStatus::OutOfMemory;
    BYTE* p = plan.insert.get();
    if (resourceOnly) {
        if (leadingPad)
            *p++ = 0; // the pad the last resource's odd data lacked
    } else {
        const std::size_t length = 2 + kPhotoshopSignatureSize + resource;
        *p++ = kMarkerPrefix;
        *p++ = kMarkerApp13Code;
        *p++ = static_cast<BYTE>(length >> 8);
        *p++ = static_cast<BYTE>(length & 0xFF);
        std::memcpy(p, kPhotoshopSignature, kPhotoshopSignatureSize);
        p += kPhotoshopSignatureSize;
    }
    std::memcpy(p, kIptcResourceHead, sizeof kIptcResourceHead);
    p += sizeof kIptcResourceHead;
    return WriteBlock(record, content, p);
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

} // namespace

IptcStatus PlanSave(const CIptcData& record, const ImageView& image, bool create, SavePlan& plan,
                    ULONGLONG& offset)
{
    // Nothing is added to, or changed in, what may not be a JPEG at all.
    if (CheckJpegStart(image) != IptcStatus::Loaded)
        return IptcStatus::NotJpeg;

    ByteCursor payload(image);
    const IptcStatus found = FindSegment(ByteCursor(image, 2), kMarkerApp13Code, payload);
    if (found != IptcStatus::Loaded && found != IptcStatus::NoIptcData)
        return found;
    const bool photoshop =
        found == IptcStatus::Loaded && payload.StartsWith(kPhotoshopSignature, kPhotoshopSignatureSize);

    auto newSegment = [&] {
        std::size_t at = 0;
        if (IptcStatus s = FindInsertionPoint(image, at); s != IptcStatus::Saved)
            return s;
        plan.cut = plan.resume = at;
        offset = at;
        return PlanCreate(record, false, false, plan);
    };

    if (found == IptcStatus::NoIptcData) // the walk met SOS first
        return create ? newSegment() : IptcStatus::NoBlockToReplace;
    offset = payload.Offset();
    // A creating save takes the first APP13 as the load does: only a
    // Photoshop one holds the block. The plain save does not look.
    if (create && !photoshop)
        return newSegment();

    ByteCursor block(image);
    const IptcStatus resource = FindResource(payload, kResourceIptc, block);
    if (resource == IptcStatus::Loaded) {
        offset = block.Offset();
        return PlanReplace(record, payload, block, plan);
    }
    if (resource != IptcStatus::NoIptcResource)
        return resource;
    if (!create)
        return IptcStatus::NoBlockToReplace;

    // Append the resource to the Photoshop payload, keeping it even.
    const std::size_t len = payload.Remaining();
    const bool leadingPad = len & 1;
    if (IptcStatus s = PlanCreate(record, true, leadingPad, plan); s != IptcStatus::Saved)
        return s;
    const std::size_t segmentLength = len + 2 + plan.insertSize;
    if (segmentLength > kMaxField)
        return IptcStatus::SegmentTooLarge;
    plan.cut = plan.resume = payload.End();
    plan.patchAt = payload.Offset() - 2;
    plan.patchLength = true;
    plan.newLength = segmentLength;
    return IptcStatus::Saved;
}

void PatchLength(BYTE* image, const SavePlan& plan, BYTE original[2])
{
    if (!plan.patchLength)
        return;
    std::memcpy(original, image + plan.patchAt, 2);
    image[plan.patchAt] = static_cast<BYTE>(plan.newLength >> 8);
    image[plan.patchAt + 1] = static_cast<BYTE>(plan.newLength & 0xFF);
}
