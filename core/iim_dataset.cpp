// IIM datasets of the IPTC block.
//
//   1C  record(1)  dataset(1)  length n(2, big-endian)  data(n)
//
// All sixteen length bits count: a first length byte of 0x80 or more is an
// ordinary length here, not the extended-length form.
#include <cstring>

#include "block_walk.h"
#include "byte_cursor.h"
#include "iptc_data.h"

UINT CIptcData::ReadDataset(const ImageView& image, const BYTE* p, BYTE& nDataset, CString& strValue,
                            DatasetKind* pKind)
{
    auto kind = [&](DatasetKind k, UINT n) {
        if (pKind)
            *pKind = k;
        return n;
    };
    if (!image.Contains(p))
        return kind(DatasetKind::Truncated, 0);
    const std::size_t remaining = image.Remaining(p);
    if (remaining >= 1 && p[0] != 0x1C)
        return kind(DatasetKind::None, 0);
    if (remaining < 5)
        return kind(DatasetKind::Truncated, 0);
    const UINT n = (UINT{p[3]} << 8) | p[4];
    if (remaining - 5 < n)
        return kind(DatasetKind::Truncated, 0);
    if (p[1] != 0x02)
        return kind(DatasetKind::OtherRecord, n);
    nDataset = p[2];
    char* out = strValue.GetBuffer(static_cast<int>(n));
    if (n)
        std::memcpy(out, p + 5, n);
    strValue.ReleaseBuffer(static_cast<int>(n));
    return kind(DatasetKind::Record2, n);
}

IptcStatus WalkBlock(const ImageView& image, const BYTE* b, CIptcData* pStore)
{
    if (!image.Contains(b) || image.Remaining(b) < 2)
        return image.complete ? IptcStatus::Loaded : IptcStatus::NeedMore;
    const std::size_t L = (std::size_t{b[0]} << 8) | b[1];
    const std::size_t room = image.Remaining(b);
    CString value;
    // d counts from the first length byte while L counts the datasets alone;
    // a block whose datasets fill L bytes still has every one start below L.
    for (std::size_t d = 2; d < L;) {
        if (d > room)
            return image.complete ? IptcStatus::Loaded : IptcStatus::NeedMore;
        BYTE number = 0;
        DatasetKind kind = DatasetKind::None;
        const UINT n = CIptcData::ReadDataset(image, b + d, number, value, &kind);
        switch (kind) {
        case DatasetKind::None: return IptcStatus::Loaded;
        case DatasetKind::Truncated:
            // Complete datasets before it stay stored; the walk ends here.
            return image.complete ? IptcStatus::Loaded : IptcStatus::NeedMore;
        case DatasetKind::OtherRecord: break;
        case DatasetKind::Record2:
            if (pStore)
                pStore->StoreDataset(number, value);
            break;
        }
        d += std::size_t{n} + 5;
    }
    return IptcStatus::Loaded;
}

void CIptcData::ParseBlock(const ImageView& image, const BYTE* b)
{
    WalkBlock(image, b, this);
}
