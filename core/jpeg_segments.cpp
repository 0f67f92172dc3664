// SPDX-License-Identifier: MIT
// The JPEG segment walk.
//
//   FF xx       marker (extra FF fill bytes may stand before it)
//   LL LL       length, big-endian, counting itself and the payload
//   ...         payload, LL LL - 2 bytes
//
// The Photoshop data is every "Photoshop 3.0" APP13 payload, behind its
// 14-byte signature, joined in file order.
#include <cstring>

#include "iptc_data.h"
#include "jpeg_format.h"

Step SegmentWalk::RanOut() const
{
    // At the end of a partial image the rest of the file may still hold the
    // answer; at the end of the whole file the walk has run out of segments.
    return m_c.AtFileEnd() ? IptcStatus::MalformedSegment : IptcStatus::NeedMore;
}

Step SegmentWalk::NextMarker(BYTE& code, std::size_t& start)
{
    start = m_c.Offset();
    BYTE ff = 0;
    if (!m_c.U8(ff))
        return RanOut();
    if (ff != kMarkerPrefix)
        return IptcStatus::MalformedSegment;
    code = kMarkerPrefix;
    while (code == kMarkerPrefix) // fill bytes before the marker code
        if (!m_c.U8(code))
            return RanOut();
    return {};
}

Step SegmentWalk::Header(std::size_t& payloadAt, std::size_t& payloadLength)
{
    std::uint16_t length = 0;
    if (!m_c.U16be(length))
        return RanOut();
    if (length < 2)
        return IptcStatus::MalformedSegment;
    payloadAt = m_c.Offset();
    payloadLength = length - 2u;
    return {};
}

Step SegmentWalk::Payload(ByteCursor& payload)
{
    std::size_t at = 0, payloadLength = 0;
    if (Step s = Header(at, payloadLength); s.Failed())
        return s;
    if (!m_c.Has(payloadLength))
        return RanOut(); // the segment runs past the end
    payload = m_c.Sub(payloadLength);
    m_c.Skip(payloadLength);
    return {};
}

Step FindApp1(const ImageView& image, std::string_view signature, App1Segment& out)
{
    static constexpr BYTE kMarkerApp1 = 0xE1;
    SegmentWalk walk(ByteCursor(image, 2));
    auto ended = [](Step s) { return s.Is(IptcStatus::NeedMore) ? s : Step(IptcStatus::NoIptcData); };
    for (;;) {
        BYTE code = 0;
        std::size_t start = 0;
        if (Step s = walk.NextMarker(code, start); s.Failed())
            return ended(s);
        if (code == kMarkerSosCode)
            return IptcStatus::NoIptcData;
        ByteCursor payload(image);
        if (Step s = walk.Payload(payload); s.Failed())
            return ended(s);
        if (code != kMarkerApp1 || !payload.StartsWith(signature.data(), signature.size()))
            continue;
        // The length field stands right before the payload (fill bytes may
        // stand before the marker).
        const std::size_t lengthAt = payload.Offset() - 2, end = payload.End();
        std::string_view all;
        if (!payload.Bytes(payload.Remaining(), all))
            return IptcStatus::NeedMore; // a payload the image has not read (image_view.h)
        out = App1Segment{lengthAt, end, all.substr(signature.size())};
        return {};
    }
}

namespace {

bool IsPhotoshopPayload(const ByteCursor& payload)
{
    return payload.StartsWith(kPhotoshopSignature, kPhotoshopSignatureSize);
}

} // namespace

std::size_t PhotoshopData::FileOffset(std::size_t j) const
{
    for (const PhotoshopSegment& s : segments) {
        if (j < s.end - s.data)
            return s.data + j;
        j -= s.end - s.data;
    }
    return segments.empty() ? 0 : segments.back().end + j;
}

Step FindPhotoshopData(const ImageView& image, PhotoshopData& ps)
{
    ps.segments.clear();
    ps.otherApp13 = 0;
    bool anyApp13 = false;
    bool closed = true; // whether the walk reached its end within the image
    SegmentWalk walk(ByteCursor(image, 2));
    for (;;) {
        BYTE code = 0;
        std::size_t start = 0;
        Step s = walk.NextMarker(code, start);
        if (s.Ok() && code == kMarkerSosCode)
            break;
        ByteCursor payload(image);
        if (s.Ok())
            s = walk.Payload(payload);
        if (s.Failed()) {
            // Before any APP13 the file is broken (or the image too short);
            // behind one, a photo cut short still gives what was found.
            if (!anyApp13 || (s.Is(IptcStatus::NeedMore) && ps.segments.empty()))
                return s;
            closed = !s.Is(IptcStatus::NeedMore);
            break;
        }
        if (code != kMarkerApp13Code)
            continue;
        anyApp13 = true;
        if (IsPhotoshopPayload(payload)) {
            ps.segments.push_back(
                {start, payload.Offset() - 4, payload.Offset() + kPhotoshopSignatureSize, payload.End()});
        } else if (ps.otherApp13 == 0) {
            ps.otherApp13 = payload.Offset();
        }
    }
    if (ps.segments.empty())
        return anyApp13 ? IptcStatus::NotPhotoshop : IptcStatus::NoIptcData;
    // The payloads are taken below as bytes, past the cursor: a payload the
    // image has not read (a hole, image_view.h) asks for the whole file.
    for (const PhotoshopSegment& s : ps.segments)
        if (!image.Readable(s.data, s.end - s.data))
            return IptcStatus::NeedMore;

    if (ps.InPlace()) {
        const PhotoshopSegment& s = ps.segments.front();
        ps.data = ImageView{image.Span(s.data, s.end - s.data), s.end - s.data, closed};
        return {};
    }
    std::size_t total = 0;
    for (const PhotoshopSegment& s : ps.segments)
        total += s.end - s.data;
    ps.m_joined.reset(static_cast<BYTE*>(heap::Alloc(total ? total : 1)));
    if (!ps.m_joined)
        return IptcStatus::OutOfMemory;
    BYTE* p = ps.m_joined.get();
    for (const PhotoshopSegment& s : ps.segments) {
        if (s.end > s.data)
            std::memcpy(p, image.Span(s.data, s.end - s.data), s.end - s.data);
        p += s.end - s.data;
    }
    ps.data = ImageView{ps.m_joined.get(), total, closed};
    return {};
}
