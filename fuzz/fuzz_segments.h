// SPDX-License-Identifier: MIT
// Photoshop data over several APP13 segments, for the targets over whole
// files: the data read by the plain rules of the format (apart from the
// core), and a file laid out again over other segments.
#pragma once

#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

namespace fuzz {

constexpr std::size_t kSegmentData = 0xFFFF - 2 - 14; // behind marker, length and signature

struct PhotoshopLayout {
    struct Span {
        std::size_t fill;  // the first fill byte before the marker, or the marker
        std::size_t start; // the marker
        std::size_t end;
    };
    std::vector<Span> segments; // the Photoshop APP13 segments before SOS
    std::string joined;         // their payloads behind the signature
};

// The walk from the first segment after SOI to SOS, the end of the file or a
// broken segment.
inline PhotoshopLayout Photoshop(const std::string& file)
{
    PhotoshopLayout out;
    auto at = [&](std::size_t p) { return static_cast<unsigned char>(file[p]); };
    std::size_t p = 2;
    for (;;) {
        if (p >= file.size() || at(p) != 0xFF)
            return out;
        std::size_t q = p + 1;
        while (q < file.size() && at(q) == 0xFF)
            ++q;
        if (q >= file.size() || at(q) == 0xDA)
            return out;
        const std::size_t marker = q - 1;
        if (q + 2 >= file.size())
            return out;
        const std::size_t length = std::size_t{at(q + 1)} << 8 | at(q + 2);
        if (length < 2 || q + 1 + length > file.size())
            return out;
        const std::size_t payload = q + 3;
        const std::size_t end = q + 1 + length;
        if (at(q) == 0xED && end - payload >= 14 &&
            std::memcmp(file.data() + payload, "Photoshop 3.0", 14) == 0) {
            out.segments.push_back({p, marker, end});
            out.joined.append(file, payload + 14, end - payload - 14);
        }
        p = end;
    }
}

inline std::string PhotoshopSegment(const std::string& data)
{
    const std::size_t length = 2 + 14 + data.size();
    std::string s = {'\xFF', '\xED', static_cast<char>(length >> 8), static_cast<char>(length & 0xFF)};
    return s + std::string("Photoshop 3.0", 14) + data;
}

// The file with its Photoshop data laid out over segments of the given
// sizes (the last one holding the rest, none over what a segment holds),
// where the first old one stood; the other old ones go with their fill
// bytes.
inline std::string Relaid(const std::string& file, const PhotoshopLayout& ps,
                          const std::vector<std::size_t>& sizes)
{
    if (ps.segments.empty())
        return file;
    std::string segments;
    std::size_t from = 0;
    for (std::size_t i = 0; from < ps.joined.size() || i == 0; ++i) {
        std::size_t n = ps.joined.size() - from;
        if (i < sizes.size())
            n = std::min(n, sizes[i]);
        n = std::min(n, kSegmentData);
        segments += PhotoshopSegment(ps.joined.substr(from, n));
        from += n;
    }
    std::string out = file.substr(0, ps.segments[0].start) + segments;
    for (std::size_t i = 0; i < ps.segments.size(); ++i) {
        const std::size_t next = i + 1 < ps.segments.size() ? ps.segments[i + 1].fill : file.size();
        out.append(file, ps.segments[i].end, next - ps.segments[i].end);
    }
    return out;
}

// Where a file offset falls. Inside the Photoshop data, its place in the
// joined data, which a new layout keeps though the byte moves in the file
// (the end of the last segment is the data's end); elsewhere the offset
// itself, which a new layout keeps before the first segment.
struct Place {
    bool inData = false;
    std::size_t at = 0;
    bool operator==(const Place&) const = default;
};

inline Place PlaceOf(const PhotoshopLayout& ps, std::size_t offset)
{
    std::size_t joined = 0;
    for (const auto& s : ps.segments) {
        const std::size_t data = s.start + 4 + 14; // marker, length, signature
        if (offset >= data && offset < s.end)
            return {true, joined + (offset - data)};
        joined += s.end - data;
    }
    if (!ps.segments.empty() && offset == ps.segments.back().end)
        return {true, joined};
    return {false, offset};
}

// The file without its Photoshop segments and their fill bytes.
inline std::string WithoutPhotoshop(const std::string& file, const PhotoshopLayout& ps)
{
    std::string out;
    std::size_t from = 0;
    for (const auto& s : ps.segments) {
        out.append(file, from, s.fill - from);
        from = s.end;
    }
    return out + file.substr(from);
}

// Segment sizes from fuzz bytes: 1 to 64 bytes, or a whole segment.
inline std::vector<std::size_t> SizesFrom(const unsigned char* data, std::size_t size, std::size_t count)
{
    std::vector<std::size_t> sizes;
    for (std::size_t i = 0; i < count && size; ++i) {
        const unsigned char b = data[(i * 7919) % size];
        sizes.push_back(b >= 0xF0 ? kSegmentData : std::size_t{1} + b % 64);
    }
    return sizes;
}

} // namespace fuzz
