// Building the IPTC block from the record.
#include <cstdlib>

#include "iptc_data.h"

BYTE* CIptcData::BuildBlock(UINT32& nSize) const
{
    nSize = 0;
    return nullptr; // built with the write side
}

BYTE* CIptcData::PrependDataset(BYTE* pAccum, BYTE, UINT32&, CString)
{
    return pAccum;
}
