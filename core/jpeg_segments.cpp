// The JPEG segment walk.
//
//   FF xx       marker (extra FF fill bytes may stand before it)
//   LL LL       length, big-endian, counting itself and the payload
//   ...         payload, LL LL - 2 bytes
#include "iptc_data.h"
#include "jpeg_format.h"

IptcStatus SegmentWalk::RanOut() const
{
    // At the end of a partial image the rest of the file may still hold the
    // answer; at the end of the whole file the walk has run out of segments.
    return m_c.AtFileEnd() ? IptcStatus::MalformedSegment : IptcStatus::NeedMore;
}

IptcStatus SegmentWalk::NextMarker(BYTE& code, std::size_t& start)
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
    return IptcStatus::Loaded;
}

IptcStatus SegmentWalk::Payload(ByteCursor& payload)
{
    std::uint16_t length = 0;
    if (!m_c.U16be(length))
        return RanOut();
    if (length < 2)
        return IptcStatus::MalformedSegment;
    const std::size_t payloadLength = length - 2u;
    if (!m_c.Has(payloadLength))
        return RanOut(); // the segment runs past the end
    payload = m_c.Sub(payloadLength);
    m_c.Skip(payloadLength);
    return IptcStatus::Loaded;
}

IptcStatus FindSegment(const ByteCursor& from, BYTE code, ByteCursor& payload)
{
    SegmentWalk walk(from);
    for (;;) {
        BYTE found = 0;
        std::size_t start = 0;
        if (IptcStatus s = walk.NextMarker(found, start); s != IptcStatus::Loaded)
            return s;
        if (found == kMarkerSosCode)
            return IptcStatus::NoIptcData;
        if (IptcStatus s = walk.Payload(payload); s != IptcStatus::Loaded)
            return s;
        if (found == code)
            return IptcStatus::Loaded;
    }
}

const BYTE* CIptcData::FindSegment(const ImageView& image, const BYTE* p, const BYTE marker[2],
                                   INT32& nPayloadLength, IptcStatus* pWhy)
{
    nPayloadLength = 0;
    IptcStatus why = IptcStatus::MalformedSegment;
    ByteCursor payload(image);
    if (image.Contains(p))
        why = ::FindSegment(ByteCursor(image, static_cast<std::size_t>(p - image.data)), marker[1], payload);
    if (pWhy)
        *pWhy = why;
    if (why != IptcStatus::Loaded)
        return nullptr;
    nPayloadLength = static_cast<INT32>(payload.Remaining());
    return image.data + payload.Offset();
}
