// SPDX-License-Identifier: MIT
// Building the IPTC block from the record.
//
//   TT TT       T, the byte count of the datasets, big-endian
//   datasets    the lists first (last item first), then the sixteen fields,
//               then the more fields IIM holds (each list last item first),
//               in the order of kWriteOrder
//
// Each dataset is put in front of those made before it, so the block holds
// them in the reverse of the order in which they are made.
#include <cstring>

#include "be_bytes.h"
#include "heap.h"
#include "iptc_data.h"
#include "iptc_fields.h"

BYTE* CIptcData::PrependDataset(BYTE* pAccum, BYTE nDataset, UINT32& nTotal, CString strValue)
{
    const std::size_t n = strValue.Size();
    // A value the 16-bit length cannot describe, or a total past 32 bits,
    // is left out like a dataset for which no buffer can be had.
    if (n > 0xFFFF || nTotal > 0xFFFFFFFFu - 5 - n)
        return pAccum;
    auto* pNew = static_cast<BYTE*>(heap::Alloc(nTotal + n + 5));
    if (!pNew)
        return pAccum; // the dataset is left out; the block stays well formed
    pNew[0] = 0x1C;
    pNew[1] = 0x02;
    pNew[2] = nDataset;
    PutBe16(pNew + 3, n);
    if (n)
        std::memcpy(pNew + 5, strValue.Bytes(), n);
    if (pAccum) {
        std::memcpy(pNew + 5 + n, pAccum, nTotal);
        heap::Free(pAccum);
    }
    nTotal += static_cast<UINT32>(n + 5);
    return pNew;
}

BYTE* CIptcData::BuildBlock(UINT32& nSize) const
{
    nSize = 0;
    UINT32 total = 0;
    BYTE* accum = nullptr;

    // From the block's end to its start.
    for (auto i = kWriteOrder.rbegin(); i != kWriteOrder.rend(); ++i) {
        const IptcField& f = kFields[*i];
        if (f.IsList()) {
            const CStringArray& list = Items(*i);
            for (int n = 0; n < list.GetSize(); ++n)
                accum = PrependDataset(accum, f.dataset, total, list.GetAt(n));
        } else if (WritesEmptyText(*i) || !Text(*i).IsEmpty()) {
            accum = PrependDataset(accum, f.dataset, total, Text(*i));
        }
    }

    // Two length bytes cannot describe more; such a block is not made.
    BYTE* block = total <= 0xFFFF ? static_cast<BYTE*>(heap::Alloc(total + 2)) : nullptr;
    if (block) {
        PutBe16(block, total);
        if (total)
            std::memcpy(block + 2, accum, total);
        nSize = total + 2;
    }
    heap::Free(accum);
    return block;
}
