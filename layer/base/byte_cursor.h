// SPDX-License-Identifier: MIT
// The one bounded reader of bytes: a file image, TIFF data, an icon file.
// It cannot leave its bounds: every read first checks the count against
// what remains (by subtraction, which cannot wrap) and fails instead.
// Numbers are read in the byte order asked for, by explicit shifts. A
// cursor is a small value: copy it to look ahead, or cut a sub-cursor that
// ends where a structure ends.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string_view>

#include "image_view.h"

class ByteCursor {
public:
    // The whole image, from its first byte.
    explicit ByteCursor(const ImageView& image) : m_image(image), m_pos(0), m_end(image.size) {}
    // Bytes in memory, as a complete image of their own.
    explicit ByteCursor(std::string_view bytes)
        : ByteCursor(ImageView{reinterpret_cast<const BYTE*>(bytes.data()), bytes.size(), true})
    {
    }
    explicit ByteCursor(std::span<const unsigned char> bytes)
        : ByteCursor(ImageView{bytes.data(), bytes.size(), true})
    {
    }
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

    // Has(n), Skip(n) and Seek only count bytes, gaps of the image
    // included; the reads below fail at a gap (image_view.h).
    bool U8(BYTE& v)
    {
        const BYTE* p = Take(1);
        if (p)
            v = p[0];
        return p != nullptr;
    }
    bool U16be(std::uint16_t& v) { return Number(2, true, v); }
    bool U32be(std::uint32_t& v) { return Number(4, true, v); }
    bool U16le(std::uint16_t& v) { return Number(2, false, v); }
    bool U32le(std::uint32_t& v) { return Number(4, false, v); }
    // In the byte order of the data (TIFF says which).
    bool U16(bool bigEndian, std::uint16_t& v) { return Number(2, bigEndian, v); }
    bool U32(bool bigEndian, std::uint32_t& v) { return Number(4, bigEndian, v); }
    // To an offset of the image, inside the cursor's bounds.
    bool Seek(std::size_t offset)
    {
        if (offset > m_end)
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
    // The next n bytes as a run of the image.
    bool Bytes(std::size_t n, std::string_view& run)
    {
        const BYTE* p = Take(n);
        if (p)
            run = std::string_view(reinterpret_cast<const char*>(p), n);
        return p != nullptr;
    }
    // The same, without moving.
    bool Peek(std::size_t n, std::string_view& run) const { return ByteCursor(*this).Bytes(n, run); }
    // Whether the next bytes are these, without moving.
    bool StartsWith(const void* bytes, std::size_t n) const
    {
        const BYTE* p = Has(n) ? m_image.Span(m_pos, n) : nullptr;
        return p && (n == 0 || std::memcmp(p, bytes, n) == 0);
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
    // The next n bytes, stepped over; null where they cannot be read.
    const BYTE* Take(std::size_t n)
    {
        const BYTE* p = Has(n) ? m_image.Span(m_pos, n) : nullptr;
        if (p)
            m_pos += n;
        return p;
    }
    template <class T> bool Number(std::size_t n, bool bigEndian, T& v)
    {
        const BYTE* p = Take(n);
        if (!p)
            return false;
        std::uint32_t x = 0;
        for (std::size_t i = 0; i < n; ++i)
            x |= std::uint32_t{p[i]} << (8 * (bigEndian ? n - 1 - i : i));
        v = static_cast<T>(x);
        return true;
    }

    ImageView m_image;
    std::size_t m_pos;
    std::size_t m_end;
};
