#include "jpeg_builder.h"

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

Bytes Dataset(BYTE record, BYTE number, const Bytes& value)
{
    return Bytes{'\x1C', static_cast<char>(record), static_cast<char>(number)} +
           Be16(static_cast<unsigned>(value.size())) + value;
}

Bytes Resource(std::uint16_t id, const Bytes& data, const Bytes& name, bool padData)
{
    Bytes r = "8BIM" + Be16(id) + static_cast<char>(name.size()) + name;
    if ((1 + name.size()) % 2)
        r += '\0';
    r += Be32(static_cast<std::uint32_t>(data.size())) + data;
    if (padData && data.size() % 2)
        r += '\0';
    return r;
}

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
    return Bytes("Photoshop 3.0", 14) + Cat(resources);
}

Bytes Segment(BYTE code, const Bytes& payload)
{
    return Bytes{'\xFF', static_cast<char>(code)} + Be16(static_cast<unsigned>(payload.size() + 2)) + payload;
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
    return Segment(0xDA, Bytes("\x01\x01\x00\x00\x3F\x00", 6)) + Bytes("\x12\x34\x56\xFF\x00\x78", 6) +
           "\xFF\xD9";
}

Bytes Jpeg(std::initializer_list<Bytes> segments)
{
    return "\xFF\xD8" + Cat(segments) + ScanTail();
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
    if (!out)
        throw std::runtime_error("cannot write " + path);
}

} // namespace fixture
