// SPDX-License-Identifier: MIT
// CStringArray: an ordered list of byte strings, repeats allowed.
#pragma once

#include <cstddef>
#include <vector>

#include "byte_string.h"

class CStringArray {
public:
    int GetSize() const { return static_cast<int>(m_items.size()); }
    bool IsEmpty() const { return m_items.empty(); }
    CString GetAt(int i) const { return m_items.at(static_cast<std::size_t>(i)); }
    const CString& operator[](int i) const { return m_items.at(static_cast<std::size_t>(i)); }
    CString& operator[](int i) { return m_items.at(static_cast<std::size_t>(i)); }

    // Grows the list as needed so that index i exists, then sets it.
    void SetAtGrow(int i, const CString& s)
    {
        const auto at = static_cast<std::size_t>(i);
        if (at >= m_items.size())
            m_items.resize(at + 1);
        m_items[at] = s;
    }
    int Add(const CString& s)
    {
        m_items.push_back(s);
        return GetSize() - 1;
    }
    void RemoveAt(int i) { m_items.erase(m_items.begin() + i); }
    void RemoveAll() { m_items.clear(); }

    auto begin() const { return m_items.begin(); }
    auto end() const { return m_items.end(); }

    friend bool operator==(const CStringArray& a, const CStringArray& b) = default;

private:
    std::vector<CString> m_items;
};
