// SPDX-License-Identifier: MIT
#include "iptc_data.h"

#include "iptc_fields.h"

// The named views are bound to this record's own rows by their
// initializers; a copy copies the rows alone.
CIptcData::CIptcData() = default;

CIptcData::CIptcData(const CIptcData& other) : m_texts(other.m_texts), m_items(other.m_items) {}

CIptcData::CIptcData(CIptcData&& other) noexcept
    : m_texts(std::move(other.m_texts)), m_items(std::move(other.m_items))
{
}

CIptcData& CIptcData::operator=(const CIptcData& other)
{
    m_texts = other.m_texts;
    m_items = other.m_items;
    return *this;
}

CIptcData& CIptcData::operator=(CIptcData&& other) noexcept
{
    m_texts = std::move(other.m_texts);
    m_items = std::move(other.m_items);
    return *this;
}

CIptcData::~CIptcData() = default;

bool CIptcData::IsEmpty() const
{
    for (std::size_t row = 0; row < kFieldCount; ++row)
        if (!m_texts[row].IsEmpty() || !m_items[row].IsEmpty())
            return false;
    return true;
}

void CIptcData::StoreDataset(BYTE nDataset, const CString& strValue)
{
    for (std::size_t row = 0; row < kFieldCount; ++row) {
        if (kFields[row].dataset != nDataset)
            continue;
        if (kFields[row].IsList())
            m_items[row].Add(strValue);
        else
            m_texts[row] = strValue;
        return;
    }
    // Any other dataset has no place in the record.
}
