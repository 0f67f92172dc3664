#include "iptc_data.h"

CIptcData::CIptcData() = default;

CIptcData::~CIptcData() = default;

void CIptcData::StoreDataset(BYTE nDataset, const CString& strValue)
{
    switch (nDataset) {
    case 80: m_strByline = strValue; break;
    case 85: m_strBylineTitle = strValue; break;
    case 110: m_strCredits = strValue; break;
    case 115: m_strSource = strValue; break;
    case 122: m_strCaptionWriter = strValue; break;
    case 120: m_strCaption = strValue; break;
    case 105: m_strHeadline = strValue; break;
    case 40: m_strSpecialInstructions = strValue; break;
    case 5: m_strObjectName = strValue; break;
    case 55: m_strDateCreated = strValue; break;
    case 90: m_strCity = strValue; break;
    case 95: m_strState = strValue; break;
    case 101: m_strCountry = strValue; break;
    case 103: m_strOrigTR = strValue; break;
    case 15: m_strCategory = strValue; break;
    case 116: m_strCopyright = strValue; break;
    case 20: m_saSupplementalCategories.SetAtGrow(m_saSupplementalCategories.GetSize(), strValue); break;
    case 25: m_saKeywords.SetAtGrow(m_saKeywords.GetSize(), strValue); break;
    default: break; // a dataset the record has no place for
    }
}
