// SPDX-License-Identifier: MIT
// What every fuzz target needs: a check that stops the run with a message
// (libFuzzer keeps the input as a crash), and a record compared member by
// member so a failure says which field differs.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "iptc_data.h"
#include "iptc_fields.h"

#define FUZZ_CHECK(cond)                                                                                     \
    do {                                                                                                     \
        if (!(cond)) {                                                                                       \
            std::fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #cond);                    \
            std::abort();                                                                                    \
        }                                                                                                    \
    } while (0)

namespace fuzz {

inline bool SameRecord(const CIptcData& a, const CIptcData& b)
{
    bool same = true;
    // The fields IIM holds: the others come from XMP alone.
    for (const std::size_t row : kWriteOrder)
        if (!a.SameRow(b, row)) {
            std::fprintf(stderr, "record differs at 2:%u (%d vs %d items)\n", unsigned{kFields[row].dataset},
                         a.Items(row).GetSize(), b.Items(row).GetSize());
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
