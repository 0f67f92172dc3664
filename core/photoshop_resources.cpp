// The scan for an image resource inside a Photoshop APP13 payload.
//
//   "8BIM"  id(2)  name length a(1)  name(a)  pad to even  size S(4)  data(S)
//
// The scan goes byte by byte rather than block by block, so a match may
// start anywhere in the payload; the first one wins.
#include "iptc_data.h"
#include "jpeg_format.h"

namespace {

// The scan over nLength start positions from `from` on.
IptcStatus ScanResources(const ByteCursor& from, std::size_t nLength, const BYTE id[2], ByteCursor& block)
{
    if (nLength == 0)
        return IptcStatus::NoIptcResource;
    // The bound applies to the start position only; the compared bytes may
    // reach a little past the payload, but never past the image.
    ByteCursor at(from.Image(), from.Offset());
    const BYTE head[] = {'8', 'B', 'I', 'M', id[0], id[1]};
    for (std::size_t i = 0; i < nLength; ++i, at.Skip(1)) {
        if (!at.Has(7)) { // "8BIM", the id and the name-length byte
            if (!at.AtFileEnd())
                return IptcStatus::NeedMore;
            break;
        }
        if (!at.StartsWith(head, sizeof head))
            continue;
        ByteCursor r = at;
        BYTE a = 0;
        r.Skip(sizeof head);
        r.U8(a);
        const std::size_t nameField = (1 + std::size_t{a} + 1) & ~std::size_t{1}; // 1 + a, rounded up to even
        block = at;
        if (!block.Skip(8 + nameField)) {
            // The block would start past the image: a block with nothing in it.
            if (!at.AtFileEnd())
                return IptcStatus::NeedMore;
            block = ByteCursor(at.Image(), at.Image().size);
        }
        return IptcStatus::Loaded;
    }
    return IptcStatus::NoIptcResource;
}

} // namespace

IptcStatus FindResource(const ByteCursor& payload, const BYTE id[2], ByteCursor& block)
{
    return ScanResources(payload, payload.Remaining(), id, block);
}

const BYTE* CIptcData::FindResource(const ImageView& image, const BYTE* q, const BYTE id[2], UINT32 nLength,
                                    IptcStatus* pWhy)
{
    IptcStatus why = IptcStatus::NoIptcResource;
    ByteCursor block(image);
    if (image.Contains(q))
        why = ScanResources(ByteCursor(image, static_cast<std::size_t>(q - image.data)), nLength, id, block);
    if (pWhy)
        *pWhy = why;
    return why == IptcStatus::Loaded ? image.data + block.Offset() : nullptr;
}
