// SPDX-License-Identifier: MIT
// The JPEG segment walk.
//
//   FF xx       marker (extra FF fill bytes may stand before it)
//   LL LL       length, big-endian, counting itself and the payload
//   ...         payload, LL LL - 2 bytes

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
