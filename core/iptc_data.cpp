// SPDX-License-Identifier: MIT
#include "iptc_data.h"

#include "iptc_fields.h"

CIptcData::CIptcData() = default;

CIptcData::~CIptcData() = default;

void CIptcData::StoreDataset(BYTE nDataset, const CString& strValue)
{
    for (const auto& f : kTextFields)
        if (f.dataset == nDataset) {
            // A text field holds one value, so when a block repeats its dataset, the last one
            // stored wins.
            this->*f.member = strValue;
            return;
        }
    for (const auto& f : kListFields)
        if (f.dataset == nDataset) {
            CStringArray& list = this->*f.member;
            // Storing at the index GetSize() appends, so repeated datasets become items in block
            // order.
            list.SetAtGrow(list.GetSize(), strValue);
            return;
        }
    // Any other dataset has no place in the record.
}
