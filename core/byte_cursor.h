// A bounded reader over the file image. It cannot leave the image: every
// read first checks the count against what remains (by subtraction, which
// cannot wrap) and fails instead.
#pragma once

#include <cstddef>
#include <cstdint>

#include "image_view.h"

class ByteCursor {
public:
    ByteCursor(const ImageView& image, const BYTE* at) : m_image(image), m_pos(at) {}

    const BYTE* Pos() const { return m_pos; }
    std::size_t Remaining() const { return m_image.Remaining(m_pos); }
    bool Has(std::size_t n) const { return n <= Remaining(); }

    bool U8(BYTE& v)
    {
        if (!Has(1))
            return false;
        v = m_pos[0];
        m_pos += 1;
        return true;
    }
    bool U16be(std::uint16_t& v)
    {
        if (!Has(2))
            return false;
        v = static_cast<std::uint16_t>((m_pos[0] << 8) | m_pos[1]);
        m_pos += 2;
        return true;
    }
    bool U32be(std::uint32_t& v)
    {
        if (!Has(4))
            return false;
        v = (std::uint32_t{m_pos[0]} << 24) | (std::uint32_t{m_pos[1]} << 16) |
            (std::uint32_t{m_pos[2]} << 8) | std::uint32_t{m_pos[3]};
        m_pos += 4;
        return true;
    }
    bool Skip(std::size_t n)
    {
        if (!Has(n))
            return false;
        m_pos += n;
        return true;
    }
    // Looks at the next bytes without moving.
    bool Peek(std::size_t offset, BYTE& v) const
    {
        if (!Has(offset + 1) || offset + 1 == 0)
            return false;
        v = m_pos[offset];
        return true;
    }

private:
    const ImageView& m_image;
    const BYTE* m_pos;
};
