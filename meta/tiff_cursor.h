// SPDX-License-Identifier: MIT
// A bounded reader over TIFF data in either byte order. Every read first
// checks the count against what remains (by subtraction, which cannot
// wrap) and fails instead; offsets are counted from the TIFF header, as
// TIFF counts them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace meta {

class TiffCursor {
public:
    TiffCursor(std::string_view tiff, bool bigEndian) : m_data(tiff), m_big(bigEndian) {}

    std::size_t Pos() const { return m_pos; }
    std::size_t Remaining() const { return m_data.size() - m_pos; }
    bool Has(std::size_t n) const { return n <= Remaining(); }

    bool Seek(std::size_t offset)
    {
        if (offset > m_data.size())
            return false;
        m_pos = offset;
        return true;
    }
    bool Skip(std::size_t n)
    {
        if (!Has(n))
            return false;
        m_pos += n;
        return true;
    }
    bool U16(std::uint16_t& v)
    {
        if (!Has(2))
            return false;
        const std::uint16_t a = Byte(0), b = Byte(1);
        v = static_cast<std::uint16_t>(m_big ? (a << 8) | b : (b << 8) | a);
        m_pos += 2;
        return true;
    }
    bool U32(std::uint32_t& v)
    {
        if (!Has(4))
            return false;
        const std::uint32_t a = Byte(0), b = Byte(1), c = Byte(2), d = Byte(3);
        v = m_big ? (a << 24) | (b << 16) | (c << 8) | d : (d << 24) | (c << 16) | (b << 8) | a;
        m_pos += 4;
        return true;
    }
    // The next n bytes, without moving.
    bool Peek(std::size_t n, std::string_view& out) const
    {
        if (!Has(n))
            return false;
        out = m_data.substr(m_pos, n);
        return true;
    }

private:
    std::uint8_t Byte(std::size_t i) const { return static_cast<std::uint8_t>(m_data[m_pos + i]); }

    std::string_view m_data;
    std::size_t m_pos = 0;
    bool m_big;
};

} // namespace meta
