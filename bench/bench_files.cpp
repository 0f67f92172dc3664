// SPDX-License-Identifier: MIT
#include "bench_files.h"

#include <algorithm>
#include <cstdint>
#include <fcntl.h>
#include <stdexcept>
#include <unistd.h>
#include <vector>

#include "jpeg_builder.h"

using namespace fixture;

namespace bench {

const std::vector<BenchFile>& BenchFiles()
{
    static const std::vector<BenchFile> files = {
        {"small", 60 * 1000},
        {"medium", 5 * 1000 * 1000},
        {"large", 50 * 1000 * 1000},
        {"ahead", 10 * 1000 * 1000 + 60 * 1000, 10 * 1000 * 1000},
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

// Extended XMP, as Photoshop splits a large packet over APP1 segments:
// signature, GUID of the whole, its full length, this part's offset, the
// part. Readers that do not look into it step over it.
Bytes AheadSegments(std::size_t ahead)
{
    static const Bytes signature("http://ns.adobe.com/xmp/extension/", 35);
    static const Bytes guid = "9A1E2C3D4B5F60718293A4B5C6D7E8F9";
    static const Bytes line = "<rdf:li stEvt:action=\"saved\" stEvt:softwareAgent=\"Photoshop\"/>\n";
    constexpr std::size_t kHead = 4 + 35 + 32 + 8; // marker, length, signature, GUID, sizes
    constexpr std::size_t kMaxPart = 0xFFFF - (kHead - 2);
    std::vector<std::size_t> parts;
    for (std::size_t left = ahead; left > kHead;) {
        parts.push_back(std::min(kMaxPart, left - kHead));
        left -= kHead + parts.back();
    }
    std::size_t full = 0;
    for (const std::size_t part : parts)
        full += part;
    Bytes out;
    std::size_t offset = 0;
    for (const std::size_t part : parts) {
        Bytes data;
        while (data.size() < part)
            data += line;
        data.resize(part);
        out += Segment(0xE1, signature + guid + Be32(static_cast<std::uint32_t>(full)) +
                                 Be32(static_cast<std::uint32_t>(offset)) + data);
        offset += part;
    }
    return out;
}

// The photo up to the end of the base file's own scan data (no EOI).
Bytes PhotoHead(std::size_t ahead, std::size_t* iptcEnd)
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

    Bytes out = base.substr(0, exifEnd) + AheadSegments(ahead) + app13;
    if (iptcEnd)
        *iptcEnd = out.size();
    out += base.substr(exifEnd, sos - exifEnd);
    out += base.substr(sos, base.size() - 2 - sos);
    return out;
}

// Entropy-coded filler for the scan: any FF stuffed with 00, as in real
// scan data.
class ScanFiller {
public:
    // Appends to out until `written` plus what it holds and EOI reach size.
    void Fill(Bytes& out, std::size_t written, std::size_t size, std::size_t chunk)
    {
        while (written + out.size() + 2 < size && out.size() < chunk) {
            m_x ^= m_x << 13;
            m_x ^= m_x >> 17;
            m_x ^= m_x << 5;
            const char c = static_cast<char>(m_x & 0xFF);
            out += c;
            if (c == '\xFF')
                out += '\0';
        }
    }

private:
    std::uint32_t m_x = 0x9E3779B9u;
};

} // namespace

std::string MakePhoto(std::size_t size, std::size_t* iptcEnd, std::size_t ahead)
{
    Bytes out = PhotoHead(ahead, iptcEnd);
    ScanFiller().Fill(out, 0, size, SIZE_MAX);
    out += "\xFF\xD9";
    return out;
}

void WritePhoto(const std::string& path, std::size_t size, std::size_t ahead, bool sparse)
{
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        throw std::runtime_error("cannot create " + path);
    std::size_t written = 0;
    auto put = [&](const Bytes& bytes) {
        for (std::size_t done = 0; done < bytes.size();) {
            const ssize_t r = ::write(fd, bytes.data() + done, bytes.size() - done);
            if (r <= 0) {
                ::close(fd);
                throw std::runtime_error("cannot write " + path);
            }
            done += static_cast<std::size_t>(r);
        }
        written += bytes.size();
    };
    put(PhotoHead(ahead, nullptr));
    if (sparse && written + 2 < size) {
        if (::ftruncate(fd, static_cast<off_t>(size - 2)) != 0 || ::lseek(fd, 0, SEEK_END) < 0) {
            ::close(fd);
            throw std::runtime_error("cannot extend " + path);
        }
        written = size - 2;
    }
    ScanFiller filler;
    for (;;) {
        Bytes chunk;
        filler.Fill(chunk, written, size, 1 << 20);
        if (chunk.empty())
            break;
        put(chunk);
    }
    put("\xFF\xD9");
    if (::close(fd) != 0)
        throw std::runtime_error("cannot write " + path);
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
