// SPDX-License-Identifier: MIT
#include "webp_layout.h"

#include <cstring>

#include "be_bytes.h"
#include "jpeg_format.h"

namespace {

// "RIFF", the size of what follows it, "WEBP".
constexpr std::size_t kRiffHead = 12;
constexpr std::size_t kRiffSizeAt = 4;
// A chunk's FourCC and size.
constexpr std::size_t kChunkHead = 8;
constexpr std::size_t kMaxRiffSize = 0xFFFFFFF0u;
// The VP8X header: its flags byte, three reserved bytes, the canvas's
// width and height less one, 24 bits each.
constexpr std::size_t kVp8xSize = 10;
constexpr BYTE kFlagAlpha = 0x10;
constexpr BYTE kFlagExif = 0x08;
constexpr BYTE kFlagXmp = 0x04;

Step CheckWebpStart(const ImageView& image)
{
    ByteCursor c(image);
    std::string_view head;
    if (!c.Peek(kRiffHead, head))
        return image.complete ? Step(IptcStatus::NotJpeg) : Step(IptcStatus::NeedMore);
    return head.substr(0, 4) == "RIFF" && head.substr(8, 4) == "WEBP" ? Step() : Step(IptcStatus::NotJpeg);
}

// A chunk of this type over [at, at + removed): its size, its data (head
// then body) and its padding to an even length.
Step AddChunk(std::size_t at, std::size_t removed, const char* type, std::string_view head,
              std::string_view body, SavePlan& plan)
{
    const std::size_t size = head.size() + body.size();
    if (size > kMaxRiffSize)
        return IptcStatus::XmpTooLarge;
    BYTE* out = nullptr;
    if (!plan.edits.Add(at, removed, kChunkHead + size + (size & 1), out))
        return IptcStatus::OutOfMemory;
    std::memcpy(out, type, 4);
    PutU32(out + 4, false, size);
    if (!head.empty())
        std::memcpy(out + kChunkHead, head.data(), head.size());
    if (!body.empty())
        std::memcpy(out + kChunkHead + head.size(), body.data(), body.size());
    if (size & 1)
        out[kChunkHead + size] = 0;
    return {};
}

std::uint32_t Le(const BYTE* p, std::size_t n)
{
    std::uint32_t v = 0;
    for (std::size_t i = 0; i < n; ++i)
        v |= std::uint32_t{p[i]} << (8 * i);
    return v;
}

} // namespace

bool WebpChunk::Is(const char* t) const
{
    return std::memcmp(type, t, 4) == 0;
}

WebpLayout::WebpLayout(const ImageView& image) : m_image(image)
{
    // The walk must read every chunk: a partial image reads on, a whole
    // one is broken.
    const Step broken =
        image.complete && !image.MetHole() ? Step(IptcStatus::MalformedSegment) : Step(IptcStatus::NeedMore);
    std::uint32_t riffSize = 0;
    ByteCursor sizeField(image, kRiffSizeAt);
    if (!sizeField.U32le(riffSize)) {
        m_found = broken;
        return;
    }
    // The chunks end where the RIFF size says; bytes behind it are not
    // the photo's.
    const std::size_t end = std::size_t{riffSize} + 8;
    if (end < kRiffHead + kChunkHead || end > image.size) {
        m_found = broken;
        return;
    }
    ByteCursor c = ByteCursor(image, kRiffHead).Sub(end - kRiffHead);
    while (c.Remaining() > 0) {
        WebpChunk chunk;
        chunk.start = c.Offset();
        std::string_view type;
        std::uint32_t size = 0;
        if (!c.Bytes(4, type) || !c.U32le(size) || !c.Has(size)) {
            m_found = broken;
            return;
        }
        std::memcpy(chunk.type, type.data(), 4);
        chunk.data = c.Offset();
        chunk.size = size;
        // The padding byte of an odd chunk; a last chunk some writers leave
        // unpadded is taken as it is.
        chunk.end = chunk.data + size + ((size & 1) && c.Has(std::size_t{size} + 1) ? 1 : 0);
        m_chunks.push_back(chunk);
        std::string_view all;
        if ((chunk.Is("XMP ") || chunk.Is("EXIF") || chunk.Is("VP8X") || chunk.Is("VP8 ") ||
             chunk.Is("VP8L")) &&
            !ByteCursor(image, chunk.data).Sub(size).Bytes(size, all)) {
            m_found = IptcStatus::NeedMore; // a chunk the image has not read
            return;
        }
        if (chunk.Is("XMP ")) {
            m_xmp.push_back(KeptPiece{chunk.start, chunk.end, all});
        } else if (chunk.Is("EXIF") && !m_hasExif) {
            m_exifSigned = all.substr(0, kExifSignature.size()) == kExifSignature;
            m_exifBytes.assign(m_exifSigned ? std::string_view() : kExifSignature);
            m_exifBytes.append(all);
            m_exif = KeptPiece{chunk.start, chunk.end, m_exifBytes};
            m_hasExif = true;
        }
        c.Seek(chunk.end);
    }
    m_riffEnd = end;
    if (m_chunks.empty())
        m_found = IptcStatus::MalformedSegment;
}

Step WebpLayout::PhotoshopFound() const
{
    return m_found.Failed() ? m_found : Step(IptcStatus::NoIptcData);
}

Step WebpLayout::IimFound(ByteCursor&) const
{
    return PhotoshopFound();
}

Step WebpLayout::ExifFound() const
{
    if (m_found.Failed())
        return m_found;
    return m_hasExif ? Step() : Step(IptcStatus::NoIptcData);
}

Step WebpLayout::PlanXmp(std::size_t i, std::string_view packet, SavePlan& plan) const
{
    const KeptPiece& p = m_xmp.at(i);
    return AddChunk(p.at, p.end - p.at, "XMP ", {}, packet, plan);
}

Step WebpLayout::PlanNewXmp(std::string_view packet, SavePlan& plan, ULONGLONG& offset) const
{
    offset = 0;
    if (m_found.Failed())
        return m_found;
    const WebpChunk& first = m_chunks.front();
    if (!first.Is("VP8X")) {
        // A simple file: its one image chunk says the canvas size.
        const BYTE* d = m_image.Span(first.data, first.size);
        std::uint32_t width = 0;
        std::uint32_t height = 0;
        BYTE flags = kFlagXmp;
        if (first.Is("VP8 ") && first.size >= 10 && d[3] == 0x9D && d[4] == 0x01 && d[5] == 0x2A) {
            width = Le(d + 6, 2) & 0x3FFF;
            height = Le(d + 8, 2) & 0x3FFF;
        } else if (first.Is("VP8L") && first.size >= 5 && d[0] == 0x2F) {
            const std::uint32_t bits = Le(d + 1, 4);
            width = (bits & 0x3FFF) + 1;
            height = ((bits >> 14) & 0x3FFF) + 1;
            if (bits & (1u << 28))
                flags |= kFlagAlpha;
        } else {
            return IptcStatus::XmpNotWritten; // no canvas size to give a header
        }
        if (width == 0 || height == 0)
            return IptcStatus::XmpNotWritten;
        if (m_hasExif)
            flags |= kFlagExif;
        BYTE* out = nullptr;
        if (!plan.edits.Add(first.start, 0, kChunkHead + kVp8xSize, out))
            return IptcStatus::OutOfMemory;
        std::memcpy(out, "VP8X", 4);
        PutU32(out + 4, false, kVp8xSize);
        std::memset(out + kChunkHead, 0, kVp8xSize);
        out[kChunkHead] = flags;
        PutNumber(out + kChunkHead + 4, 3, false, width - 1);
        PutNumber(out + kChunkHead + 7, 3, false, height - 1);
    }
    // Behind a last chunk left unpadded a new one would not start at an
    // even offset.
    const WebpChunk& last = m_chunks.back();
    if ((last.end - last.data) & 1)
        return IptcStatus::XmpNotWritten;
    m_newXmp = true;
    return AddChunk(m_riffEnd, 0, "XMP ", {}, packet, plan);
}

Step WebpLayout::PlanExif(std::string_view payload, SavePlan& plan) const
{
    // The chunk keeps the form it had: bare TIFF data, or behind the
    // signature.
    if (!m_exifSigned && payload.substr(0, kExifSignature.size()) == kExifSignature)
        payload.remove_prefix(kExifSignature.size());
    return AddChunk(m_exif.at, m_exif.end - m_exif.at, "EXIF", {}, payload, plan);
}

Step WebpLayout::PlanIim(const CIptcData&, bool, BlockPlan& block, ULONGLONG&) const
{
    // The digest step hashes the block's datasets: an empty run of them.
    static const BYTE none = 0;
    block.datasets = &none;
    block.datasetsSize = 0;
    return m_found;
}

Step WebpLayout::LayOutIim(const BlockPlan&, SavePlan&) const
{
    return {}; // a digest the block step planned has no Photoshop data to go into
}

Step WebpLayout::PlanPointers(SavePlan& plan) const
{
    if (plan.edits.Empty())
        return {};
    const WebpChunk& first = m_chunks.front();
    if (first.Is("VP8X") && first.size >= 1) {
        const BYTE old = *m_image.Span(first.data, 1);
        BYTE flags = old;
        if (!m_xmp.empty() || m_newXmp)
            flags |= kFlagXmp;
        if (m_hasExif)
            flags |= kFlagExif;
        if (flags != old &&
            !plan.edits.Add(first.data, 1, std::string_view(reinterpret_cast<const char*>(&flags), 1)))
            return IptcStatus::OutOfMemory;
    }
    // The RIFF size counts every byte behind it up to the end of the
    // chunks; the edits all stand within them.
    const std::size_t newEnd = plan.edits.NewSize(m_riffEnd);
    if (newEnd - 8 > kMaxRiffSize)
        return IptcStatus::XmpTooLarge;
    BYTE size[4];
    PutU32(size, false, newEnd - 8);
    return Added(plan.edits.Add(kRiffSizeAt, 4, std::string_view(reinterpret_cast<const char*>(size), 4)));
}

namespace {

bool IsWebpFileName(std::string_view name)
{
    constexpr std::string_view ext = ".webp";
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

class WebpContainer final : public PhotoContainer {
public:
    std::string_view Name() const override { return "WebP"; }
    bool TakesName(std::string_view fileName) const override { return IsWebpFileName(fileName); }
    Step CheckStart(const ImageView& image) const override { return CheckWebpStart(image); }
    // The chunks are read from the whole file, so no segment's payload is
    // wanted.
    WantPayload HeadPayloads() const override
    {
        return [](BYTE, const BYTE*, std::size_t) { return false; };
    }
    std::unique_ptr<PhotoLayout> Layout(const ImageView& image) const override
    {
        return std::make_unique<WebpLayout>(image);
    }
};

} // namespace

const PhotoContainer& WebpPhotos()
{
    static const WebpContainer webp;
    return webp;
}
