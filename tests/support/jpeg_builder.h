// SPDX-License-Identifier: MIT
// Small byte builders for JPEG files, Photoshop resources and IIM datasets,
// so that each test shows the bytes it is about.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "iptc_data.h"

namespace fixture {

using Bytes = std::string;

Bytes Be16(unsigned v);
Bytes Be32(std::uint32_t v);
Bytes Cat(std::initializer_list<Bytes> parts);

// 1C record number length(2) data
Bytes Dataset(BYTE record, BYTE number, const Bytes& value);
inline Bytes Ds(BYTE number, const Bytes& value)
{
    return Dataset(2, number, value);
}

// "8BIM" id name-length name [pad] size(4) data [pad]; pad bytes keep the
// layout even, as Photoshop writes it.
Bytes Resource(std::uint16_t id, const Bytes& data, const Bytes& name = "", bool padData = true);
// "8BIM" id, an empty name, then the given 32-bit size field and the data
// as they are, unpadded: for a size field that does not match its data.
Bytes SizedResource(std::uint16_t id, std::uint32_t size, const Bytes& data);
// The resource 0x0404 whose data are the given datasets.
Bytes IptcResource(std::initializer_list<Bytes> datasets);

// "Photoshop 3.0\0" and the resources.
Bytes Photoshop(std::initializer_list<Bytes> resources);

// FF code length(2) payload
Bytes Segment(BYTE code, const Bytes& payload);

// Photoshop resource data laid over APP13 segments as writers continue it:
// cut at the given offsets of the data (in increasing order), each piece
// behind its own "Photoshop 3.0\0".
Bytes PhotoshopSegments(const Bytes& data, std::initializer_list<std::size_t> cuts = {});

// What readers join, read apart from the core: the payloads, behind their
// signature, of every Photoshop APP13 segment before SOS, in file order.
Bytes JoinedPhotoshop(const Bytes& file);
// The file without its Photoshop APP13 segments.
Bytes WithoutPhotoshop(const Bytes& file);
// The number of Photoshop APP13 segments before SOS.
std::size_t PhotoshopSegmentCount(const Bytes& file);
// The "8BIM" resources of joined data, each whole by id (and pad byte).
std::vector<std::pair<unsigned, Bytes>> Resources(const Bytes& data);
Bytes Jfif();     // the 16-byte JFIF APP0 segment
Bytes ExifApp1(); // a small Exif APP1 segment
Bytes ScanTail(); // SOS, a few bytes of scan data and EOI

// SOI, the segments, then ScanTail().
Bytes Jpeg(std::initializer_list<Bytes> segments);
// A JFIF file whose APP13 holds the given datasets.
Bytes JfifWithIptc(std::initializer_list<Bytes> datasets);

// An MPF APP2 segment (big-endian TIFF) indexing the images, each by its
// size and its offset from the TIFF header behind "MPF\0" (0 for the file's
// own first image, which the index counts from SOI).
struct MpImage {
    std::uint32_t size = 0;
    std::uint32_t offset = 0;
};
Bytes MpfApp2(const std::vector<MpImage>& images);
// Where the TIFF header of an MPF APP2 segment stands in it.
inline constexpr std::size_t kMpfHeaderInSegment = 4 + 4;

// An AFCP trailer for a file in which it starts at `at`: its header, the
// directory of the entries (tag, data), their data and the end record,
// whose offsets count from the file's start.
Bytes AfcpTrailer(std::size_t at, const std::vector<std::pair<Bytes, Bytes>>& entries, bool bigEndian = true);

Bytes ReadFile(const std::string& path);
void WriteFile(const std::string& path, const Bytes& bytes);

inline ImageView View(const Bytes& b, bool complete = true)
{
    return ImageView{reinterpret_cast<const BYTE*>(b.data()), b.size(), complete};
}

} // namespace fixture
