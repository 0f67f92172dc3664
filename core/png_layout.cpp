// SPDX-License-Identifier: MIT
#include "png_layout.h"

#include <cstring>

#include "be_bytes.h"
#include "crc32.h"
#include "jpeg_format.h"
#include "xmp_packet.h"

namespace {

constexpr std::string_view kPngSignature{"\x89PNG\r\n\x1a\n", 8};
constexpr std::string_view kXmpKeyword{"XML:com.adobe.xmp\0", 18};
// A chunk's length field holds at most 2^31 - 1.
constexpr std::size_t kMaxChunkData = 0x7FFFFFFF;
// Length, type and CRC around a chunk's data.
constexpr std::size_t kChunkFraming = 12;
// The XMP chunk's data in front of the packet: the keyword, no
// compression (flag and method), and an empty language tag and translated
// keyword, each ended by a zero byte.
constexpr std::string_view kXmpHead{"XML:com.adobe.xmp\0\0\0\0\0", 22};

Step CheckPngStart(const ImageView& image)
{
    ByteCursor c(image);
    if (c.StartsWith(kPngSignature.data(), kPngSignature.size()))
        return {};
    if (!image.complete && !c.Has(kPngSignature.size()))
        return IptcStatus::NeedMore;
    return IptcStatus::NotJpeg;
}

// A chunk of this type and data as an edit of the plan over [at, at + removed).
Step AddChunk(std::size_t at, std::size_t removed, const char* type, std::string_view head,
              std::string_view body, SavePlan& plan)
{
    const std::size_t size = head.size() + body.size();
    if (size > kMaxChunkData)
        return IptcStatus::XmpTooLarge;
    BYTE* out = nullptr;
    if (!plan.edits.Add(at, removed, kChunkFraming + size, out))
        return IptcStatus::OutOfMemory;
    PutBe32(out, static_cast<std::uint32_t>(size));
    std::memcpy(out + 4, type, 4);
    if (!head.empty())
        std::memcpy(out + 8, head.data(), head.size());
    if (!body.empty())
        std::memcpy(out + 8 + head.size(), body.data(), body.size());
    const std::uint32_t crc = Crc32(std::string_view(reinterpret_cast<const char*>(out + 4), 4 + size));
    PutBe32(out + 8 + size, crc);
    return {};
}

} // namespace

bool PngChunk::Is(const char* t) const
{
    return std::memcmp(type, t, 4) == 0;
}

PngLayout::PngLayout(const ImageView& image) : m_image(image)
{
    ByteCursor c(image, kPngSignature.size());
    for (;;) {
        PngChunk chunk;
        chunk.start = c.Offset();
        std::uint32_t length = 0;
        std::string_view type;
        if (!c.U32be(length) || !c.Bytes(4, type) || length > kMaxChunkData ||
            !c.Has(length + std::size_t{4})) {
            // The walk must reach IEND: a partial image reads on, a whole
            // one is broken.
            m_found = image.complete && !image.MetHole() ? Step(IptcStatus::MalformedSegment)
                                                         : Step(IptcStatus::NeedMore);
            return;
        }
        std::memcpy(chunk.type, type.data(), 4);
        chunk.data = c.Offset();
        chunk.end = chunk.data + length + 4;
        m_chunks.push_back(chunk);
        ByteCursor data = ByteCursor(image, chunk.data).Sub(length);
        std::string_view all;
        if ((chunk.Is("iTXt") || chunk.Is("eXIf")) && !data.Bytes(length, all)) {
            m_found = IptcStatus::NeedMore; // a chunk the image has not read
            return;
        }
        if (chunk.Is("iTXt") && all.substr(0, kXmpKeyword.size()) == kXmpKeyword) {
            // Behind the keyword: the compression flag and method, the
            // language tag and the translated keyword, then the text.
            std::string_view rest = all.substr(kXmpKeyword.size());
            if (rest.size() < 2 || rest[0] != 0) {
                m_compressedXmp = true;
            } else {
                rest.remove_prefix(2);
                const std::size_t lang = rest.find('\0');
                const std::size_t word = lang == std::string_view::npos ? lang : rest.find('\0', lang + 1);
                if (word != std::string_view::npos)
                    m_xmp.push_back(KeptPiece{chunk.start, chunk.end, rest.substr(word + 1)});
            }
        } else if (chunk.Is("eXIf") && !m_hasExif) {
            m_exifBytes.assign(kExifSignature);
            m_exifBytes.append(all);
            m_exif = KeptPiece{chunk.start, chunk.end, m_exifBytes};
            m_hasExif = true;
        }
        c.Seek(chunk.end);
        if (chunk.Is("IEND"))
            return;
    }
}

Step PngLayout::PhotoshopFound() const
{
    return m_found.Failed() ? m_found : Step(IptcStatus::NoIptcData);
}

Step PngLayout::IimFound(ByteCursor&) const
{
    return PhotoshopFound();
}

Step PngLayout::ExifFound() const
{
    if (m_found.Failed())
        return m_found;
    return m_hasExif ? Step() : Step(IptcStatus::NoIptcData);
}

Step PngLayout::PlanXmp(std::size_t i, std::string_view packet, SavePlan& plan) const
{
    const KeptPiece& p = m_xmp.at(i);
    return AddChunk(p.at, p.end - p.at, "iTXt", kXmpHead, packet, plan);
}

Step PngLayout::PlanNewXmp(std::string_view packet, SavePlan& plan, ULONGLONG& offset) const
{
    offset = 0;
    if (m_found.Failed())
        return m_found;
    // A second packet beside one it cannot read would leave readers to
    // choose between them.
    if (m_compressedXmp || m_chunks.empty() || !m_chunks.front().Is("IHDR"))
        return IptcStatus::XmpNotWritten;
    return AddChunk(m_chunks.front().end, 0, "iTXt", kXmpHead, packet, plan);
}

Step PngLayout::PlanExif(std::string_view payload, SavePlan& plan) const
{
    // The chunk holds the TIFF data bare.
    if (payload.substr(0, kExifSignature.size()) == kExifSignature)
        payload.remove_prefix(kExifSignature.size());
    return AddChunk(m_exif.at, m_exif.end - m_exif.at, "eXIf", {}, payload, plan);
}

Step PngLayout::PlanIim(const CIptcData&, bool, BlockPlan& block, ULONGLONG&) const
{
    // The digest step hashes the block's datasets: an empty run of them.
    static const BYTE none = 0;
    block.datasets = &none;
    block.datasetsSize = 0;
    return m_found;
}

Step PngLayout::LayOutIim(const BlockPlan&, SavePlan&) const
{
    return {}; // a digest the block step planned has no Photoshop data to go into
}

namespace {

bool IsPngFileName(std::string_view name)
{
    constexpr std::string_view ext = ".png";
    if (name.size() < ext.size())
        return false;
    const std::string_view tail = name.substr(name.size() - ext.size());
    for (std::size_t i = 0; i < ext.size(); ++i) {
        const char c = tail[i];
        if ((c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c) != ext[i])
            return false;
    }
    return true;
}

class PngContainer final : public PhotoContainer {
public:
    std::string_view Name() const override { return "PNG"; }
    bool TakesName(std::string_view fileName) const override { return IsPngFileName(fileName); }
    Step CheckStart(const ImageView& image) const override { return CheckPngStart(image); }
    // The chunks are read from the whole file, so no segment's payload is
    // wanted.
    WantPayload HeadPayloads() const override
    {
        return [](BYTE, const BYTE*, std::size_t) { return false; };
    }
    std::unique_ptr<PhotoLayout> Layout(const ImageView& image) const override
    {
        return std::make_unique<PngLayout>(image);
    }
};

} // namespace

const PhotoContainer& PngPhotos()
{
    static const PngContainer png;
    return png;
}
