// SPDX-License-Identifier: MIT
#include "icon_file.h"

#include <cstddef>

#include "byte_cursor.h"

namespace {

// Decodes the bitmaps of an icon file into ARGB pixels, top row first. The directory is read into
// a list of sizes and offsets, and each entry is then decoded by itself from the whole file. An
// entry that is cut short, packed or of an unsupported depth, PNG images among them, is left out,
// and the others still come through. Images come out in the directory's order.
struct Entry {
    std::uint32_t size;
    std::uint32_t offset;
};

bool DecodeBitmap(std::span<const unsigned char> file, const Entry& e, IconImage& out)
{
    // Written as a subtraction because the sum could wrap in 32 bits: offset 0xFFFFFFF0 and size
    // 0x20 add up to 0x10 and would pass.
    if (e.offset > file.size() || e.size > file.size() - e.offset)
        return false;
    // BITMAPINFOHEADER, little-endian: size, width, twice the height,
    // planes, bits per pixel, compression, image size, pixels per metre x
    // and y, colours, important colours.
    ByteCursor c(file.subspan(e.offset, e.size));
    std::uint32_t headerSize = 0, width32 = 0, height32 = 0, compression = 0, colours = 0;
    std::uint16_t bpp = 0;
    const bool header = c.U32le(headerSize) && c.U32le(width32) && c.U32le(height32) && c.Skip(2) &&
                        c.U16le(bpp) && c.U32le(compression) && c.Skip(12) && c.U32le(colours) && c.Skip(4);
    const auto width = static_cast<std::int32_t>(width32);
    // Holds the rows of the picture and of the mask together, so a 32-pixel icon says 64. Read as
    // signed, so a negative height is turned away below.
    const auto doubleHeight = static_cast<std::int32_t>(height32);
    // A PNG image starts with 0x89 'P', which reads as no header of 40 bytes.
    if (!header || headerSize < 40 || compression != 0 || width <= 0 || width > 256 || doubleHeight <= 0 ||
        doubleHeight > 512 || doubleHeight % 2 != 0)
        return false;
    if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 24 && bpp != 32)
        return false;
    // Later header versions are longer; the palette starts after the whole of it.
    if (!c.Skip(headerSize - 40))
        return false;
    const int w = width;
    const int h = doubleHeight / 2;

    std::vector<std::uint32_t> palette;
    if (bpp <= 8) {
        // 0 stands for the full palette, 256 entries at 8 bits; a count beyond what the depth can
        // address is cut to that.
        if (colours == 0 || colours > (1u << bpp))
            colours = 1u << bpp;
        for (std::uint32_t i = 0; i < colours; ++i) {
            std::uint32_t bgr = 0;
            if (!c.U32le(bgr))
                return false;
            palette.push_back(0xFF000000u | (bgr & 0x00FFFFFFu)); // stored B, G, R, unused
        }
    }
    // An empty span tells of a failed read, as the sizes asked for below are never 0.
    auto bytes = [&](std::size_t n) {
        std::string_view run;
        return c.Bytes(n, run)
                   ? std::span<const unsigned char>(reinterpret_cast<const unsigned char*>(run.data()), n)
                   : std::span<const unsigned char>();
    };
    // Rows are padded to 4 bytes: 17 pixels at 24 bits are 51 bytes, stored as 52.
    const std::size_t stride = (static_cast<std::size_t>(w) * bpp + 31) / 32 * 4;
    const std::span<const unsigned char> pixels = bytes(stride * static_cast<std::size_t>(h));
    const std::size_t maskStride = (static_cast<std::size_t>(w) + 31) / 32 * 4;
    // Some writers leave the mask out of 32-bit images, which carry alpha.
    const std::span<const unsigned char> mask = bytes(maskStride * static_cast<std::size_t>(h));
    if (pixels.empty() || (mask.empty() && bpp != 32))
        return false;

    // From here on nothing fails, so out is untouched whenever false is returned.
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
                // The left pixel of a pair is in the high half of the byte. An index past a short
                // palette gives opaque black.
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
    // 32-bit images whose alpha is 0 throughout come here too: they are taken to have no alpha,
    // since otherwise nothing would show. With no mask they become fully opaque.
    for (int y = 0; y < h; ++y) {
        const unsigned char* row =
            mask.empty() ? nullptr : mask.data() + maskStride * static_cast<std::size_t>(h - 1 - y);
        for (int x = 0; x < w; ++x) {
            auto& v = out.argb[static_cast<std::size_t>(y) * static_cast<std::size_t>(w) +
                               static_cast<std::size_t>(x)];
            const bool transparent = row != nullptr && ((row[x / 8] >> (7 - x % 8)) & 1u) != 0;
            v = transparent ? 0u : (v | 0xFF000000u);
        }
    }
    return true;
}

} // namespace

std::vector<IconImage> DecodeIconFile(std::span<const unsigned char> data)
{
    std::vector<IconImage> images;
    ByteCursor c(data);
    std::uint16_t reserved = 0, type = 0, count = 0;
    if (!c.U16le(reserved) || !c.U16le(type) || !c.U16le(count) || reserved != 0 || type != 1)
        return images;
    std::vector<Entry> entries;
    for (std::uint32_t i = 0; i < count; ++i) {
        // Width, height, colours, reserved, planes, bits: the bitmap says
        // them again.
        std::uint32_t size = 0, offset = 0;
        // A directory that ends early still gives the entries read so far.
        if (!c.Skip(8) || !c.U32le(size) || !c.U32le(offset))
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
