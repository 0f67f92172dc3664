// SPDX-License-Identifier: MIT
#include "icon_file.h"

#include <cstddef>

namespace {

// A bounded little-endian reader: every read first checks the count
// against what remains, by subtraction.
class LeCursor {
public:
    // A start past the end is moved to the end and marks the cursor as failed, so that m_pos never
    // exceeds the size and Remaining() cannot wrap.
    LeCursor(std::span<const unsigned char> data, std::size_t at)
        : m_data(data), m_pos(at <= data.size() ? at : data.size()), m_ok(at <= data.size())
    {
    }

    bool Ok() const { return m_ok; }
    std::size_t Remaining() const { return m_data.size() - m_pos; }
    std::uint32_t U8() { return Take(1); }
    std::uint32_t U16() { return Take(2); }
    std::uint32_t U32() { return Take(4); }
    std::span<const unsigned char> Bytes(std::size_t n)
    {
        if (n > Remaining()) {
            // A failure stays on record, as nothing sets m_ok back to true. A caller can therefore
            // read a whole header and ask Ok() once at its end.
            m_ok = false;
            return {};
        }
        auto out = m_data.subspan(m_pos, n);
        m_pos += n;
        return out;
    }

private:
    std::uint32_t Take(std::size_t n)
    {
        if (n > Remaining()) {
            m_ok = false;
            return 0;
        }
        // The first byte is the lowest: 0x28 0x01 reads as 0x0128. With n at most 4, the largest
        // shift is 24.
        std::uint32_t v = 0;
        for (std::size_t i = 0; i < n; ++i)
            v |= std::uint32_t{m_data[m_pos + i]} << (8 * i);
        m_pos += n;
        return v;
    }

    std::span<const unsigned char> m_data;
    std::size_t m_pos;
    bool m_ok;
};

// One image's place in the file, as the directory states it; DecodeBitmap checks it against the
// data before use.
struct Entry {
    std::uint32_t size;
    std::uint32_t offset;
};

// Decodes one image of the directory. Nothing is written to out until the header, pixel and mask
// checks have passed.
bool DecodeBitmap(std::span<const unsigned char> file, const Entry& e, IconImage& out)
{
    // Subtracting after the first test keeps this right for large values, where the 32-bit sum of
    // offset and size could wrap.
    if (e.offset > file.size() || e.size > file.size() - e.offset)
        return false;
    LeCursor c(file.subspan(e.offset, e.size), 0);
    const std::uint32_t headerSize = c.U32();
    const auto width = static_cast<std::int32_t>(c.U32());
    const auto doubleHeight = static_cast<std::int32_t>(c.U32());
    c.U16(); // planes
    const std::uint32_t bpp = c.U16();
    const std::uint32_t compression = c.U32();
    c.U32(); // image size
    c.U32(); // pixels per metre, x and y
    c.U32();
    std::uint32_t colours = c.U32();
    c.U32(); // important colours
    // A PNG image starts with 0x89 'P', which reads as no header of 40 bytes.
    if (!c.Ok() || headerSize < 40 || compression != 0 || width <= 0 || width > 256 || doubleHeight <= 0 ||
        doubleHeight > 512 || doubleHeight % 2 != 0)
        return false;
    if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 24 && bpp != 32)
        return false;
    // The palette follows the header, so the extra bytes of a longer one are skipped: a header of
    // 124 bytes skips 84, one of 40 skips none.
    c.Bytes(headerSize - 40);
    const int w = width;
    // The stored height counts the colour rows and the mask rows together: 64 stands for an image
    // 32 pixels high.
    const int h = doubleHeight / 2;

    std::vector<std::uint32_t> palette;
    if (bpp <= 8) {
        // A count of zero means the full palette, 16 colours at 4 bits; a count too large is cut
        // to the same number.
        if (colours == 0 || colours > (1u << bpp))
            colours = 1u << bpp;
        for (std::uint32_t i = 0; i < colours; ++i)
            palette.push_back(0xFF000000u | (c.U32() & 0x00FFFFFFu)); // stored B, G, R, unused
    }
    // Rows are padded to a multiple of 4 bytes: 17 pixels of 24 bits are 408 bits, which take 13
    // words, or 52 bytes.
    const std::size_t stride = (static_cast<std::size_t>(w) * bpp + 31) / 32 * 4;
    const std::span<const unsigned char> pixels = c.Bytes(stride * static_cast<std::size_t>(h));
    const std::size_t maskStride = (static_cast<std::size_t>(w) + 31) / 32 * 4;
    // Some writers leave the mask out of 32-bit images, which carry alpha.
    const std::span<const unsigned char> mask = c.Bytes(maskStride * static_cast<std::size_t>(h));
    // Ok() is not asked again here: w and h are at least 1, so an empty span can only mean that
    // the data ran out.
    if (pixels.empty() || (mask.empty() && bpp != 32))
        return false;

    out.width = w;
    out.height = h;
    out.argb.assign(static_cast<std::size_t>(w) * static_cast<std::size_t>(h), 0);
    bool anyAlpha = false;
    for (int y = 0; y < h; ++y) {
        // Rows are stored from the bottom.
        const unsigned char* row = pixels.data() + stride * static_cast<std::size_t>(h - 1 - y);
        for (int x = 0; x < w; ++x) {
            std::uint32_t v = 0;
            switch (bpp) {
            case 1: v = palette[(row[x / 8] >> (7 - x % 8)) & 1u]; break;
            case 4: {
                // The left pixel of a pair is in the high half: 0x5A gives 5 at an even x, then
                // 10. An index beyond a short palette becomes opaque black.
                const std::uint32_t i = x % 2 == 0 ? row[x / 2] >> 4 : row[x / 2] & 0x0Fu;
                v = i < palette.size() ? palette[i] : 0xFF000000u;
                break;
            }
            case 8: v = row[x] < palette.size() ? palette[row[x]] : 0xFF000000u; break;
            case 24: {
                const unsigned char* p = row + 3 * x;
                v = 0xFF000000u | (std::uint32_t{p[2]} << 16) | (std::uint32_t{p[1]} << 8) | p[0];
                break;
            }
            case 32: {
                const unsigned char* p = row + 4 * x;
                v = (std::uint32_t{p[3]} << 24) | (std::uint32_t{p[2]} << 16) | (std::uint32_t{p[1]} << 8) |
                    p[0];
                // If alpha is zero in the whole image, the field is taken as unused and the mask
                // decides below; otherwise the image would be invisible.
                anyAlpha = anyAlpha || p[3] != 0;
                break;
            }
            }
            out.argb[static_cast<std::size_t>(y) * static_cast<std::size_t>(w) +
                     static_cast<std::size_t>(x)] = v;
        }
    }
    // The mask makes pixels transparent, unless the image has alpha of its own.
    if (bpp == 32 && anyAlpha)
        return true;
    // Here each pixel ends up either fully transparent or fully opaque. A 32-bit image with
    // neither alpha nor mask becomes opaque throughout.
    for (int y = 0; y < h; ++y) {
        const unsigned char* row =
            mask.empty() ? nullptr : mask.data() + maskStride * static_cast<std::size_t>(h - 1 - y);
        for (int x = 0; x < w; ++x) {
            auto& v = out.argb[static_cast<std::size_t>(y) * static_cast<std::size_t>(w) +
                               static_cast<std::size_t>(x)];
            // A set bit means transparent, and the leftmost pixel has the top bit: x = 10 is bit 5
            // of the second byte.
            const bool transparent = row != nullptr && ((row[x / 8] >> (7 - x % 8)) & 1u) != 0;
            v = transparent ? 0u : (v | 0xFF000000u);
        }
    }
    return true;
}

} // namespace

// Reads the directory first, then decodes each entry from the whole data, as offsets count from
// the start of the file. The images keep the directory's order, but an index here need not match
// one there, since entries that fail are dropped.
std::vector<IconImage> DecodeIconFile(std::span<const unsigned char> data)
{
    std::vector<IconImage> images;
    LeCursor c(data, 0);
    const std::uint32_t reserved = c.U16();
    const std::uint32_t type = c.U16();
    const std::uint32_t count = c.U16();
    if (!c.Ok() || reserved != 0 || type != 1)
        return images;
    std::vector<Entry> entries;
    for (std::uint32_t i = 0; i < count; ++i) {
        c.Bytes(8); // width, height, colours, reserved, planes, bits: the bitmap says them again
        const std::uint32_t size = c.U32();
        const std::uint32_t offset = c.U32();
        // A directory cut short keeps the entries read so far. This also bounds the loop by the
        // data, whatever count claims.
        if (!c.Ok())
            break;
        entries.push_back({size, offset});
    }
    for (const Entry& e : entries) {
        IconImage image;
        if (DecodeBitmap(data, e, image))
            images.push_back(std::move(image));
    }
    return images;
}
