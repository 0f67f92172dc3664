// SPDX-License-Identifier: MIT
#include "exif_info.h"

#include <cstdint>

#include "byte_cursor.h"

namespace meta {

namespace {

constexpr std::uint16_t kModel = 0x0110;
constexpr std::uint16_t kExifIfd = 0x8769;
constexpr std::uint16_t kDateTimeOriginal = 0x9003;
constexpr std::uint16_t kThumbnailOffset = 0x0201;
constexpr std::uint16_t kThumbnailLength = 0x0202;
constexpr std::uint16_t kAscii = 2;

// One IFD entry: tag, type, count, and the four bytes of its value or of
// the offset of its value.
struct Entry {
    std::uint16_t tag = 0, type = 0;
    std::uint32_t count = 0, value = 0;
    std::size_t valueAt = 0; // where the four bytes stand
};

// An ASCII value up to its first zero byte; "" when it does not fit.
std::string Ascii(std::string_view tiff, const Entry& e)
{
    if (e.type != kAscii || e.count == 0)
        return std::string();
    const std::size_t at = e.count <= 4 ? e.valueAt : e.value;
    if (at > tiff.size() || e.count > tiff.size() - at)
        return std::string();
    std::string_view s = tiff.substr(at, e.count);
    return std::string(s.substr(0, s.find('\0')));
}

// Calls take(entry) for each entry of the IFD at offset; gives the offset
// of the next IFD (0 for none, or when the IFD cannot be read).
template <typename Take>
std::uint32_t WalkIfd(std::string_view tiff, bool big, std::uint32_t offset, Take take)
{
    ByteCursor c(tiff); // offsets from the TIFF header, as TIFF counts them
    std::uint16_t n = 0;
    if (offset == 0 || !c.Seek(offset) || !c.U16(big, n))
        return 0;
    for (std::uint16_t i = 0; i < n; ++i) {
        Entry e;
        if (!c.U16(big, e.tag) || !c.U16(big, e.type) || !c.U32(big, e.count))
            return 0;
        e.valueAt = c.Offset();
        if (!c.U32(big, e.value))
            return 0;
        take(e);
    }
    std::uint32_t next = 0;
    return c.U32(big, next) ? next : 0;
}

} // namespace

ExifInfo ReadExifInfo(std::string_view payload)
{
    ExifInfo info;
    constexpr std::string_view kSignature("Exif\0\0", 6);
    if (payload.substr(0, kSignature.size()) != kSignature)
        return info;
    const std::string_view tiff = payload.substr(kSignature.size());
    if (tiff.size() < 8)
        return info;
    const bool big = tiff.substr(0, 4) == std::string_view("MM\0*", 4);
    if (!big && tiff.substr(0, 4) != std::string_view("II*\0", 4))
        return info;
    ByteCursor head(tiff);
    std::uint32_t ifd0 = 0;
    if (!head.Skip(4) || !head.U32(big, ifd0))
        return info;

    std::uint32_t exifIfd = 0;
    const std::uint32_t ifd1 = WalkIfd(tiff, big, ifd0, [&](const Entry& e) {
        if (e.tag == kModel)
            info.model = Ascii(tiff, e);
        else if (e.tag == kExifIfd)
            exifIfd = e.value;
    });
    // Neither walk may lead back to IFD0: a loop of IFDs ends here.
    if (exifIfd != ifd0)
        WalkIfd(tiff, big, exifIfd, [&](const Entry& e) {
            if (e.tag == kDateTimeOriginal)
                info.dateTimeOriginal = Ascii(tiff, e);
        });
    std::uint32_t thumbAt = 0, thumbLength = 0;
    if (ifd1 != ifd0)
        WalkIfd(tiff, big, ifd1, [&](const Entry& e) {
            if (e.tag == kThumbnailOffset)
                thumbAt = e.value;
            else if (e.tag == kThumbnailLength)
                thumbLength = e.value;
        });
    if (thumbLength > 0 && thumbAt <= tiff.size() && thumbLength <= tiff.size() - thumbAt)
        info.thumbnail = tiff.substr(thumbAt, thumbLength);
    return info;
}

} // namespace meta
