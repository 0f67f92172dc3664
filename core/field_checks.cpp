// SPDX-License-Identifier: MIT
#include "field_checks.h"

#include "iptc_fields.h"

std::vector<OverlongValue> OverlongValues(const CIptcData& record)
{
    std::vector<OverlongValue> out;
    for (const auto& f : kTextFields) {
        const std::size_t n = (record.*f.member).Size();
        if (n > f.maxBytes)
            out.push_back({f.dataset, f.key, f.label, -1, n, f.maxBytes});
    }
    for (const auto& f : kListFields) {
        const CStringArray& list = record.*f.member;
        for (int i = 0; i < list.GetSize(); ++i)
            if (list[i].Size() > f.maxBytes)
                out.push_back({f.dataset, f.key, f.label, i, list[i].Size(), f.maxBytes});
    }
    return out;
}

std::string Describe(const OverlongValue& v)
{
    std::string s = v.label;
    if (v.item >= 0)
        s += " item " + std::to_string(v.item + 1);
    s += " (2:" + std::string(v.dataset < 10 ? "0" : "") + std::to_string(v.dataset) + ") is " +
         std::to_string(v.bytes) + " bytes long; IIM allows " + std::to_string(v.limit);
    return s;
}
