// SPDX-License-Identifier: MIT
// CString: a byte string. Any byte, zero included, is part of the value;
// no character set is assumed anywhere in this class.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

class CString {
public:
    CString() = default;
    CString(const char* psz) : m_s(psz ? psz : "") {}
    CString(const char* p, std::size_t n) : m_s(p, n) {}
    CString(std::string s) : m_s(std::move(s)) {}
    CString(std::string_view s) : m_s(s) {}

    int GetLength() const { return static_cast<int>(m_s.size()); }
    std::size_t Size() const { return m_s.size(); }
    bool IsEmpty() const { return m_s.empty(); }
    void Empty() { m_s.clear(); }

    // Writing in place: GetBuffer(n) hands out room for n bytes,
    // ReleaseBuffer(n) makes exactly those n bytes the value.
    char* GetBuffer(int nMinBufLength);
    void ReleaseBuffer(int nNewLength);

    char GetAt(int i) const { return m_s.at(static_cast<std::size_t>(i)); }
    const char* GetString() const { return m_s.c_str(); }

    const std::string& Str() const { return m_s; }
    std::string_view View() const { return m_s; }
    const unsigned char* Bytes() const { return reinterpret_cast<const unsigned char*>(m_s.data()); }

    CString& operator+=(const CString& o)
    {
        m_s += o.m_s;
        return *this;
    }
    friend bool operator==(const CString& a, const CString& b) = default;
    friend auto operator<=>(const CString& a, const CString& b) = default;

private:
    std::string m_s;
};
