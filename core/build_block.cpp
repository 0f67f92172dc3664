// Building the IPTC block from the record.
//
//   TT TT       T, the byte count of the datasets, big-endian
//   datasets    the lists first (last item first), then the sixteen fields
//
// Each dataset is put in front of those made before it, so the block holds
// them in the reverse of the order in which they are made.
#include <cstring>

#include "heap.h"
#include "iptc_data.h"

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
    pNew[3] = static_cast<BYTE>(n >> 8);
    pNew[4] = static_cast<BYTE>(n & 0xFF);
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

    const std::pair<BYTE, const CString*> fields[] = {
        {80, &m_strByline},     {85, &m_strBylineTitle},
        {110, &m_strCredits},   {115, &m_strSource},
        {5, &m_strObjectName},  {55, &m_strDateCreated},
        {90, &m_strCity},       {95, &m_strState},
        {101, &m_strCountry},   {103, &m_strOrigTR},
        {120, &m_strCaption},   {122, &m_strCaptionWriter},
        {105, &m_strHeadline},  {40, &m_strSpecialInstructions},
        {116, &m_strCopyright}, {15, &m_strCategory},
    };
    for (const auto& [number, value] : fields)
        accum = PrependDataset(accum, number, total, *value);
    for (int i = 0; i < m_saSupplementalCategories.GetSize(); ++i)
        accum = PrependDataset(accum, 20, total, m_saSupplementalCategories.GetAt(i));
    for (int i = 0; i < m_saKeywords.GetSize(); ++i)
        accum = PrependDataset(accum, 25, total, m_saKeywords.GetAt(i));

    // Two length bytes cannot describe more; such a block is not made.
    BYTE* block = total <= 0xFFFF ? static_cast<BYTE*>(heap::Alloc(total + 2)) : nullptr;
    if (block) {
        block[0] = static_cast<BYTE>(total >> 8);
        block[1] = static_cast<BYTE>(total & 0xFF);
        if (total)
            std::memcpy(block + 2, accum, total);
        nSize = total + 2;
    }
    heap::Free(accum);
    return block;
}
