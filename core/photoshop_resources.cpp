// The scan for an image resource inside a Photoshop APP13 payload.
//
//   "8BIM"  id(2)  name length a(1)  name(a)  pad to even  size S(4)  data(S)
//
// The scan goes byte by byte rather than block by block, so a match may
// start anywhere in the payload; the first one wins.
#include <cstring>

#include "byte_cursor.h"
#include "iptc_data.h"

const BYTE* CIptcData::FindResource(const ImageView& image, const BYTE* q, const BYTE id[2], UINT32 nLength,
                                    IptcStatus* pWhy)
{
    auto none = [&](IptcStatus why) -> const BYTE* {
        if (pWhy)
            *pWhy = why;
        return nullptr;
    };
    if (nLength == 0 || !image.Contains(q))
        return none(IptcStatus::NoIptcResource);

    // The bound applies to the start position only; the compared bytes may
    // reach a little past the payload, but never past the image.
    const std::size_t available = image.Remaining(q);
    for (std::size_t i = 0; i < nLength; ++i) {
        if (available - i < 7) { // "8BIM", the id and the name-length byte
            if (!image.complete)
                return none(IptcStatus::NeedMore);
            break;
        }
        const BYTE* r = q + i;
        if (r[0] != '8' || std::memcmp(r, "8BIM", 4) != 0 || r[4] != id[0] || r[5] != id[1])
            continue;
        const std::size_t a = r[6];
        const std::size_t nameField = (1 + a + 1) & ~std::size_t{1}; // 1 + a, rounded up to even
        if (8 + nameField > available - i) {
            // The block would start past the image: a block with nothing in it.
            if (!image.complete)
                return none(IptcStatus::NeedMore);
            if (pWhy)
                *pWhy = IptcStatus::Loaded;
            return image.end();
        }
        if (pWhy)
            *pWhy = IptcStatus::Loaded;
        return r + 8 + nameField;
    }
    return none(IptcStatus::NoIptcResource);
}
