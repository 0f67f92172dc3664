// The record's fields as a table: which member holds which dataset, and
// the names by which people and scripts know it.
#pragma once

#include <array>

#include "iptc_data.h"

struct IptcTextField {
    BYTE dataset;
    CString CIptcData::*member;
    const char* key;   // the name in JSON output
    const char* label; // the dialog's label
};

struct IptcListField {
    BYTE dataset;
    CStringArray CIptcData::*member;
    const char* key;
    const char* label;
};

// In the record's declaration order.
inline const std::array<IptcTextField, 16> kTextFields = {{
    {80, &CIptcData::m_strByline, "byline", "Byline"},
    {85, &CIptcData::m_strBylineTitle, "bylineTitle", "BylineTitle"},
    {110, &CIptcData::m_strCredits, "credits", "Credits"},
    {115, &CIptcData::m_strSource, "source", "Source"},
    {122, &CIptcData::m_strCaptionWriter, "captionWriter", "CaptionWriter"},
    {120, &CIptcData::m_strCaption, "caption", "Caption"},
    {105, &CIptcData::m_strHeadline, "headline", "Headline"},
    {40, &CIptcData::m_strSpecialInstructions, "specialInstructions", "Special Instructions"},
    {5, &CIptcData::m_strObjectName, "objectName", "ObjectName"},
    {55, &CIptcData::m_strDateCreated, "dateCreated", "DateCreated"},
    {90, &CIptcData::m_strCity, "city", "City"},
    {95, &CIptcData::m_strState, "state", "State"},
    {101, &CIptcData::m_strCountry, "country", "Country"},
    {103, &CIptcData::m_strOrigTR, "origTR", "Orig. TR"},
    {15, &CIptcData::m_strCategory, "category", "Category"},
    {116, &CIptcData::m_strCopyright, "copyright", "Copyright"},
}};

inline const std::array<IptcListField, 2> kListFields = {{
    {20, &CIptcData::m_saSupplementalCategories, "supplementalCategories", "Supplemental Categories"},
    {25, &CIptcData::m_saKeywords, "keywords", "Keywords"},
}};
