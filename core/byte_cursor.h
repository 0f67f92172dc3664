// SPDX-License-Identifier: MIT
// A bounded reader over the file image. It cannot leave its bounds: every
// read first checks the count against what remains (by subtraction, which
// cannot wrap) and fails instead. A cursor is a small value: copy it to
// look ahead, or cut a sub-cursor that ends where a structure ends.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "image_view.h"

class ByteCursor {
public:
    // The whole image, from its first byte.
    explicit ByteCursor(const ImageView& image) : m_image(image), m_pos(0), m_end(image.size) {}
    // The image from offset on; an offset past the end stands at the end.
    ByteCursor(const ImageView& image, std::size_t offset)
        : m_image(image), m_pos(offset < image.size ? offset : image.size), m_end(image.size)
    {
    }

    // Where the cursor stands, counted from the start of the image.
    std::size_t Offset() const { return m_pos; }
    // Where its bounds end, counted from the start of the image.
    std::size_t End() const { return m_end; }
    std::size_t Remaining() const { return m_end - m_pos; }
    bool Has(std::size_t n) const { return n <= Remaining(); }
    // The bounds end where the whole file ends: a read past them can never
    // be met by reading more of the file.
    bool AtFileEnd() const { return m_image.complete && m_end == m_image.size; }
    const ImageView& Image() const { return m_image; }

    // Has(n) and Skip(n) only count bytes, holes of the image included;
    // the reads below fail at a hole (image_view.h).
    bool U8(BYTE& v)
    {
        if (!CanRead(1))
            return false;
        v = m_image.data[m_pos];
        m_pos += 1;
        return true;
    }
    bool U16be(std::uint16_t& v)
    {
        if (!CanRead(2))
            return false;
        v = static_cast<std::uint16_t>((m_image.data[m_pos] << 8) | m_image.data[m_pos + 1]);
        m_pos += 2;
        return true;
    }
    bool Skip(std::size_t n)
    {
        if (!Has(n))
            return false;
        m_pos += n;
        return true;
    }
    // The next n bytes as a run of the image.
    bool Bytes(std::size_t n, std::string_view& run)
    {
        if (!CanRead(n))
            return false;
        run = std::string_view(reinterpret_cast<const char*>(m_image.data) + m_pos, n);
        m_pos += n;
        return true;
    }
    // Whether the next bytes are these, without moving.
    bool StartsWith(const void* bytes, std::size_t n) const
    {
        return CanRead(n) && (n == 0 || std::memcmp(m_image.data + m_pos, bytes, n) == 0);
    }
    // The next n bytes (at most what remains) as a cursor of their own;
    // this one does not move.
    ByteCursor Sub(std::size_t n) const
    {
        ByteCursor c = *this;
        c.m_end = m_pos + (Has(n) ? n : Remaining());
        return c;
    }

private:
    bool CanRead(std::size_t n) const { return Has(n) && m_image.Readable(m_pos, n); }

    ImageView m_image;
    std::size_t m_pos;
    std::size_t m_end;
};
