// The JPEG segment walk.
//
//   FF xx       marker (extra FF fill bytes may stand before it)
//   LL LL       length, big-endian, counting itself and the payload
//   ...         payload, LL LL - 2 bytes
#include <cstring>

#include "byte_cursor.h"
#include "iptc_data.h"

const BYTE* CIptcData::FindSegment(const ImageView& image, const BYTE* p, const BYTE marker[2],
                                   INT32& nPayloadLength, IptcStatus* pWhy)
{
    nPayloadLength = 0;
    auto fail = [&](IptcStatus why) -> const BYTE* {
        if (pWhy)
            *pWhy = why;
        nPayloadLength = 0;
        return nullptr;
    };
    // At the end of a partial image the rest of the file may still hold the
    // answer; at the end of the whole file the walk has run out of segments.
    auto ranOut = [&] { return fail(image.complete ? IptcStatus::MalformedSegment : IptcStatus::NeedMore); };

    if (!image.Contains(p))
        return fail(IptcStatus::MalformedSegment);
    ByteCursor c(image, p);
    for (;;) {
        BYTE ff = 0;
        if (!c.U8(ff))
            return ranOut();
        if (ff != 0xFF)
            return fail(IptcStatus::MalformedSegment);
        BYTE code = 0xFF;
        while (code == 0xFF) // fill bytes before the marker code
            if (!c.U8(code))
                return ranOut();
        if (code == kMarkerSos[1])
            return fail(IptcStatus::NoIptcData);
        std::uint16_t length = 0;
        if (!c.U16be(length))
            return ranOut();
        if (length < 2)
            return fail(IptcStatus::MalformedSegment);
        const BYTE* payload = c.Pos();
        const std::size_t payloadLength = length - 2u;
        if (!c.Skip(payloadLength))
            return ranOut(); // the segment runs past the end
        if (code == marker[1]) {
            nPayloadLength = static_cast<INT32>(payloadLength);
            if (pWhy)
                *pWhy = IptcStatus::Loaded;
            return payload;
        }
    }
}
