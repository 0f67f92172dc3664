// SPDX-License-Identifier: MIT
#include "byte_string.h"

char* CString::GetBuffer(int nMinBufLength)
{
    if (nMinBufLength > 0 && static_cast<std::size_t>(nMinBufLength) > m_s.size())
        m_s.resize(static_cast<std::size_t>(nMinBufLength));
    return m_s.data();
}

void CString::ReleaseBuffer(int nNewLength)
{
    // -1 means "up to the first zero byte": the writer left a C string.
    if (nNewLength < 0)
        nNewLength = static_cast<int>(std::char_traits<char>::length(m_s.c_str()));
    m_s.resize(static_cast<std::size_t>(nNewLength));
}
