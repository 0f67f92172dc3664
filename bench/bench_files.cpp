#include "bench_files.h"

#include <cstdint>
#include <fstream>
#include <stdexcept>

#include "jpeg_builder.h"

using namespace fixture;

namespace bench {

const std::vector<BenchFile>& BenchFiles()
{
    static const std::vector<BenchFile> files = {
        {"small", 60 * 1000},
        {"medium", 5 * 1000 * 1000},
        {"large", 50 * 1000 * 1000},
    };
    return files;
}

namespace {

// Caption data as an agency photographer's file carries it: the coded
// character set and the record version first, as most tools write them.
Bytes CaptionBlock()
{
    Bytes ds = Dataset(1, 90, "\x1B%G") + Ds(0, Be16(4));
    const struct {
        BYTE number;
        const char* value;
    } fields[] = {
        {80, "Ingrid Haugen"},
        {85, "Staff Photographer"},
        {110, "Norvane Picture Agency"},
        {115, "Haugen Archive"},
        {122, "IH"},
        {120, "Evening light over the fjord at Geiranger, seen from the Eagle Road bends; the ferry leaves "
              "for Hellesylt while the last snow still lies on the peaks above the village."},
        {105, "Dusk at Geiranger"},
        {40, "No use in advertising without permission."},
        {5, "GEIRANGER-DUSK-0412"},
        {55, "20260412"},
        {90, "Geiranger"},
        {95, "More og Romsdal"},
        {101, "Norway"},
        {103, "NPA-2026-04-12-0041"},
        {116, "(c) 2026 Ingrid Haugen / Norvane Picture Agency"},
    };
    for (const auto& f : fields)
        ds += Ds(f.number, f.value);
    const char* keywords[] = {"fjord",   "dusk",      "mountains", "Norway", "Geiranger", "ferry",  "snow",
                              "evening", "landscape", "travel",    "water",  "village",   "spring", "light",
                              "UNESCO",  "Sunnmore",  "road",      "bends",  "peaks",     "nature"};
    for (const char* k : keywords)
        ds += Ds(25, k);
    // Photoshop writes the resolution resource ahead of the IPTC one.
    const Bytes resolution =
        Resource(0x03ED, Be32(0x00480000) + Be16(1) + Be16(1) + Be32(0x00480000) + Be16(1) + Be16(1));
    return Segment(0xED, Bytes("Photoshop 3.0", 14) + resolution + Resource(0x0404, ds));
}

std::size_t FindSos(const Bytes& jpeg)
{
    // The head of a real file: step over its segments to SOS.
    std::size_t p = 2;
    while (p + 4 <= jpeg.size()) {
        if (static_cast<BYTE>(jpeg[p]) != 0xFF)
            break;
        const auto code = static_cast<BYTE>(jpeg[p + 1]);
        if (code == 0xDA)
            return p;
        p += 2 + ((std::size_t{static_cast<BYTE>(jpeg[p + 2])} << 8) | static_cast<BYTE>(jpeg[p + 3]));
    }
    throw std::runtime_error("the base photo has no SOS");
}

} // namespace

std::string MakePhoto(std::size_t size, std::size_t* iptcEnd)
{
    // A real file (JFIF, Exif, quantisation and Huffman tables, one scan)
    // made by ImageMagick and exiftool; the captions go in behind its Exif.
    const Bytes base = ReadFile(NORVANE_FIXTURES "/exif_base.jpg");
    const std::size_t exifEnd =
        20 + 2 + ((std::size_t{static_cast<BYTE>(base[22])} << 8) | static_cast<BYTE>(base[23]));
    if (static_cast<BYTE>(base[21]) != 0xE1)
        throw std::runtime_error("the base photo has no Exif segment where expected");
    const std::size_t sos = FindSos(base);
    const Bytes app13 = CaptionBlock();

    Bytes out = base.substr(0, exifEnd) + app13 + base.substr(exifEnd, sos - exifEnd);
    if (iptcEnd)
        *iptcEnd = exifEnd + app13.size();
    // The scan: the base file's, then entropy-coded filler up to the size
    // (any FF stuffed with 00, as in real scan data), then EOI.
    Bytes scan = base.substr(sos, base.size() - 2 - sos);
    out += scan;
    std::uint32_t x = 0x9E3779B9u;
    while (out.size() + 2 < size) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        const char c = static_cast<char>(x & 0xFF);
        out += c;
        if (c == '\xFF')
            out += '\0';
    }
    out += "\xFF\xD9";
    return out;
}

void WriteBytes(const std::string& path, const std::string& bytes)
{
    WriteFile(path, bytes);
}

std::string ReadBytes(const std::string& path)
{
    return ReadFile(path);
}

} // namespace bench
