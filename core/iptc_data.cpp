// SPDX-License-Identifier: MIT
#include "iptc_data.h"

#include "iptc_fields.h"

CIptcData::CIptcData() = default;

CIptcData::~CIptcData() = default;

void CIptcData::StoreDataset(BYTE nDataset, const CString& strValue)
{
    for (const auto& f : kTextFields)
        if (f.dataset == nDataset) {
            this->*f.member = strValue;
            return;
        }
    for (const auto& f : kListFields)
        if (f.dataset == nDataset) {
            CStringArray& list = this->*f.member;
            list.SetAtGrow(list.GetSize(), strValue);
            return;
        }
    // The more fields' datasets are kept as they stand in the block too
    // (the block's writer knows them not): the record only shows them.
    for (std::size_t i = 0; i < kMoreFields.size(); ++i)
        if (kMoreFields[i].dataset == nDataset) {
            CStringArray& items = m_saMore[i];
            if (!kMoreFields[i].IsList())
                items.RemoveAll();
            items.Add(strValue);
            return;
        }
    // Any other dataset has no place in the record.
}
