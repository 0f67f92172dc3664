// Saving the record into the file's IPTC block.
#include "iptc_data.h"

BOOL CIptcData::SaveToFile(CString, IptcOutcome* pOutcome, BOOL)
{
    if (pOutcome)
        *pOutcome = IptcOutcome{IptcStatus::NoBlockToReplace, 0, 0};
    return FALSE; // built with the write side
}
