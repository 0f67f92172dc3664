// SPDX-License-Identifier: MIT
#include "jpeg_builder.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace fixture {

Bytes Be16(unsigned v)
{
    return Bytes{static_cast<char>((v >> 8) & 0xFF), static_cast<char>(v & 0xFF)};
}

Bytes Be32(std::uint32_t v)
{
    return Be16(v >> 16) + Be16(v & 0xFFFF);
}

Bytes Cat(std::initializer_list<Bytes> parts)
{
    Bytes out;
    for (const auto& p : parts)
        out += p;
    return out;
}

// The length takes two bytes, so a size above 65535 loses its high bits. Dataset(2, 5, "abc")
// gives 1C 02 05 00 03 and then the text.
Bytes Dataset(BYTE record, BYTE number, const Bytes& value)
{
    return Bytes{'\x1C', static_cast<char>(record), static_cast<char>(number)} +
           Be16(static_cast<unsigned>(value.size())) + value;
}

Bytes Resource(std::uint16_t id, const Bytes& data, const Bytes& name, bool padData)
{
    Bytes r = "8BIM" + Be16(id) + static_cast<char>(name.size()) + name;
    // The length byte and the name together fill an even number of bytes: an empty name gives 00
    // 00, "ab" gives 02 61 62 00.
    if ((1 + name.size()) % 2)
        r += '\0';
    // The size leaves out the pad byte that may follow odd data.
    r += Be32(static_cast<std::uint32_t>(data.size())) + data;
    if (padData && data.size() % 2)
        r += '\0';
    return r;
}

// The size is written as given and not compared with the data, so a header can claim more or less
// than follows it.
Bytes SizedResource(std::uint16_t id, std::uint32_t size, const Bytes& data)
{
    return "8BIM" + Be16(id) + Bytes(2, '\0') + Be32(size) + data;
}

Bytes IptcResource(std::initializer_list<Bytes> datasets)
{
    return Resource(0x0404, Cat(datasets));
}

Bytes Photoshop(std::initializer_list<Bytes> resources)
{
    // The 14 bytes are the 13 characters and the closing zero.
    return Bytes("Photoshop 3.0", 14) + Cat(resources);
}

Bytes Segment(BYTE code, const Bytes& payload)
{
    // The length counts its own two bytes, so a payload of up to 65533 bytes fits.
    return Bytes{'\xFF', static_cast<char>(code)} + Be16(static_cast<unsigned>(payload.size() + 2)) + payload;
}

// The cuts are ascending offsets into data, none past its end. Ten bytes cut at 4 give two
// segments with 4 and 6 bytes, each with its own signature; a resource may be split across them.
Bytes PhotoshopSegments(const Bytes& data, std::initializer_list<std::size_t> cuts)
{
    Bytes out;
    std::size_t from = 0;
    for (const std::size_t cut : cuts) {
        out += Segment(0xED, Photoshop({data.substr(from, cut - from)}));
        from = cut;
    }
    return out + Segment(0xED, Photoshop({data.substr(from)}));
}

namespace {

unsigned At16(const Bytes& b, std::size_t at)
{
    return static_cast<unsigned>(static_cast<BYTE>(b[at]) << 8 | static_cast<BYTE>(b[at + 1]));
}

// Calls each(start, length, photoshop) for each segment before SOS.
template <typename Each> void ForEachSegment(const Bytes& file, Each each)
{
    std::size_t p = 2;
    // Four bytes must remain so that the marker and the length can both be read.
    while (p + 4 <= file.size() && static_cast<BYTE>(file[p]) == 0xFF &&
           static_cast<BYTE>(file[p + 1]) != 0xDA) {
        const std::size_t len = At16(file, p + 2);
        if (len < 2 || p + 2 + len > file.size())
            break;
        // A length of 16 covers the length field and the 14 signature bytes, so the callers can
        // take 18 from the segment's full size without going below zero.
        const bool photoshop = static_cast<BYTE>(file[p + 1]) == 0xED && len >= 16 &&
                               file.compare(p + 4, 14, Bytes("Photoshop 3.0", 14)) == 0;
        each(p, 2 + len, photoshop);
        p += 2 + len;
    }
}

} // namespace

Bytes JoinedPhotoshop(const Bytes& file)
{
    Bytes joined;
    ForEachSegment(file, [&](std::size_t p, std::size_t n, bool photoshop) {
        // Skips the marker (2), the length (2) and the signature (14).
        if (photoshop)
            joined += file.substr(p + 18, n - 18);
    });
    return joined;
}

Bytes WithoutPhotoshop(const Bytes& file)
{
    Bytes out = file;
    std::size_t removed = 0;
    ForEachSegment(file, [&](std::size_t p, std::size_t n, bool photoshop) {
        if (photoshop) {
            // p counts in the unchanged file while out shrinks, so the bytes already removed are
            // subtracted. With segments at 20 (30 bytes long) and 50, the second is erased at 20.
            out.erase(p - removed, n);
            removed += n;
        }
    });
    return out;
}

std::size_t PhotoshopSegmentCount(const Bytes& file)
{
    std::size_t count = 0;
    ForEachSegment(file, [&](std::size_t, std::size_t, bool photoshop) { count += photoshop; });
    return count;
}

std::vector<std::pair<unsigned, Bytes>> Resources(const Bytes& data)
{
    std::vector<std::pair<unsigned, Bytes>> out;
    std::size_t p = 0;
    // Twelve bytes are the smallest header: mark 4, id 2, empty name 2, size 4.
    while (p + 12 <= data.size() && data.compare(p, 4, "8BIM") == 0) {
        const std::size_t a = static_cast<BYTE>(data[p + 6]);
        // Rounds the length byte plus the name up to even: a = 0 gives 2, a = 2 and a = 3 both
        // give 4.
        const std::size_t sizeAt = p + 6 + ((1 + a + 1) & ~std::size_t{1});
        if (sizeAt + 4 > data.size())
            break;
        const std::size_t size = std::size_t{At16(data, sizeAt)} << 16 | At16(data, sizeAt + 2);
        // A size that runs past the data is cut to its end, which also ends the loop. Each entry
        // keeps its header and padding, so the entries joined give back the bytes walked.
        const std::size_t end = std::min(data.size(), sizeAt + 4 + size + (size & 1));
        out.emplace_back(At16(data, p + 4), data.substr(p, end - p));
        p = end;
    }
    return out;
}

Bytes Jfif()
{
    return Segment(0xE0, Bytes("JFIF\0\x01\x01\x00\x00\x01\x00\x01\x00\x00", 14));
}

Bytes ExifApp1()
{
    return Segment(0xE1, Bytes("Exif\0\0MM\0\x2A\0\0\0\x08\0\0\0\0\0\0", 20));
}

Bytes ScanTail()
{
    // FF 00 inside the scan is a stuffed data byte, not a marker; FF D9 ends the image.
    return Segment(0xDA, Bytes("\x01\x01\x00\x00\x3F\x00", 6)) + Bytes("\x12\x34\x56\xFF\x00\x78", 6) +
           "\xFF\xD9";
}

Bytes Jpeg(std::initializer_list<Bytes> segments)
{
    return "\xFF\xD8" + Cat(segments) + ScanTail();
}

Bytes MpfApp2(const std::vector<MpImage>& images)
{
    // IFD0: version, number of images, the MP Entry table behind the IFD.
    const std::uint32_t entriesAt = 8 + 2 + 3 * 12 + 4;
    // Offsets count from this MM header, so the entry table starts at 8 + 2 + 36 + 4 = 50. Adding
    // a directory entry means changing both the count here and that sum.
    Bytes tiff = Cat({"MM", Be16(42), Be32(8), Be16(3)});
    tiff += Cat({Be16(0xB000), Be16(7), Be32(4), "0100"});
    tiff += Cat({Be16(0xB001), Be16(4), Be32(1), Be32(static_cast<std::uint32_t>(images.size()))});
    tiff +=
        Cat({Be16(0xB002), Be16(7), Be32(static_cast<std::uint32_t>(16 * images.size())), Be32(entriesAt)});
    tiff += Be32(0);
    for (std::size_t i = 0; i < images.size(); ++i)
        tiff += Cat({Be32(i == 0 ? 0x00030000u : 0x00020000u), Be32(images[i].size), Be32(images[i].offset),
                     Be16(0), Be16(0)});
    return Segment(0xE2, Bytes("MPF\0", 4) + tiff);
}

Bytes AfcpTrailer(std::size_t at, const std::vector<std::pair<Bytes, Bytes>>& entries, bool bigEndian)
{
    // Little-endian numbers are the big-endian bytes reversed.
    auto n32 = [&](std::uint32_t v) {
        Bytes b = Be32(v);
        return bigEndian ? b : Bytes(b.rbegin(), b.rend());
    };
    auto n16 = [&](unsigned v) {
        Bytes b = Be16(v);
        return bigEndian ? b : Bytes(b.rbegin(), b.rend());
    };
    const Bytes hdr = bigEndian ? "AXS!" : "AXS*";
    Bytes dir, data;
    // Value offsets count from the start of the file, where the trailer begins at `at`. Each
    // directory entry takes 12 bytes, so a tag must have four. With at = 100 and two entries, the
    // values start at 136; a first value of 5 bytes puts the second at 141.
    std::size_t dataAt = at + 12 + 12 * entries.size();
    for (const auto& [tag, value] : entries) {
        dir += tag + n32(static_cast<std::uint32_t>(value.size())) +
               n32(static_cast<std::uint32_t>(dataAt + data.size()));
        data += value;
    }
    // The closing block repeats the mark and gives the trailer's start, so a reader can find it
    // from the end of the file.
    return hdr + Bytes("\x01\x00", 2) + n16(static_cast<unsigned>(entries.size())) + n32(0) + dir + data +
           hdr + n32(static_cast<std::uint32_t>(at)) + n32(0);
}

Bytes JfifWithIptc(std::initializer_list<Bytes> datasets)
{
    return Jpeg({Jfif(), Segment(0xED, Photoshop({IptcResource(datasets)}))});
}

Bytes ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw std::runtime_error("cannot read " + path);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

void WriteFile(const std::string& path, const Bytes& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // A file that did not open is caught here too, since writing to a failed stream leaves it
    // failed.
    if (!out)
        throw std::runtime_error("cannot write " + path);
}

} // namespace fixture
