// What every fuzz target needs: a check that stops the run with a message
// (libFuzzer keeps the input as a crash), and a record compared member by
// member so a failure says which field differs.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "iptc_data.h"

#define FUZZ_CHECK(cond)                                                                                     \
    do {                                                                                                     \
        if (!(cond)) {                                                                                       \
            std::fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #cond);                    \
            std::abort();                                                                                    \
        }                                                                                                    \
    } while (0)

namespace fuzz {

// The record's sixteen strings with their dataset numbers, in the record's
// member order.
struct TextMember {
    BYTE number;
    CString CIptcData::*member;
};
inline constexpr TextMember kTextMembers[] = {
    {80, &CIptcData::m_strByline},         {85, &CIptcData::m_strBylineTitle},
    {110, &CIptcData::m_strCredits},       {115, &CIptcData::m_strSource},
    {122, &CIptcData::m_strCaptionWriter}, {120, &CIptcData::m_strCaption},
    {105, &CIptcData::m_strHeadline},      {40, &CIptcData::m_strSpecialInstructions},
    {5, &CIptcData::m_strObjectName},      {55, &CIptcData::m_strDateCreated},
    {90, &CIptcData::m_strCity},           {95, &CIptcData::m_strState},
    {101, &CIptcData::m_strCountry},       {103, &CIptcData::m_strOrigTR},
    {15, &CIptcData::m_strCategory},       {116, &CIptcData::m_strCopyright},
};

inline bool SameRecord(const CIptcData& a, const CIptcData& b)
{
    bool same = true;
    for (const auto& m : kTextMembers)
        if (!(a.*m.member == b.*m.member)) {
            std::fprintf(stderr, "record differs at 2:%u\n", unsigned{m.number});
            same = false;
        }
    if (!(a.m_saKeywords == b.m_saKeywords)) {
        std::fprintf(stderr, "keywords differ (%d vs %d items)\n", a.m_saKeywords.GetSize(),
                     b.m_saKeywords.GetSize());
        same = false;
    }
    if (!(a.m_saSupplementalCategories == b.m_saSupplementalCategories)) {
        std::fprintf(stderr, "supplemental categories differ\n");
        same = false;
    }
    return same;
}

// A record that is not empty, so that a load which must leave the record
// alone and a load which appends to the lists both show.
inline void Prefill(CIptcData& r)
{
    r.m_strCity = "prefilled city";
    r.m_strCaption = CString("pre\0filled", 10);
    r.m_saKeywords.Add("prefilled keyword");
    r.m_saSupplementalCategories.Add("prefilled category");
}

// A copy of the first n bytes in a heap block of exactly that size, so the
// address sanitizer sees any read past it.
inline std::vector<BYTE> Exact(const BYTE* data, std::size_t n)
{
    return std::vector<BYTE>(data, data + n);
}

} // namespace fuzz
