// SPDX-License-Identifier: MIT
#include "xmp_sidecar_layout.h"

#include <array>

namespace {

// How an XMP file starts, behind its byte order mark and white space.
constexpr std::array<std::string_view, 5> kXmpStarts = {"<?xpacket", "<x:xmpmeta", "<x:xapmeta", "<?xml",
                                                        "<rdf:RDF"};
constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";
// White space before the first tag that a start check looks through.
constexpr std::size_t kMaxLeadingSpace = 256;

Step CheckXmpStart(const ImageView& image)
{
    ByteCursor c(image);
    if (c.StartsWith(kUtf8Bom.data(), kUtf8Bom.size()))
        c.Skip(kUtf8Bom.size());
    for (std::size_t n = 0; n < kMaxLeadingSpace; ++n) {
        BYTE b = 0;
        ByteCursor peek = c;
        if (!peek.U8(b))
            return image.complete ? Step(IptcStatus::NotJpeg) : Step(IptcStatus::NeedMore);
        if (b != ' ' && b != '\t' && b != '\r' && b != '\n')
            break;
        c = peek;
    }
    for (std::string_view start : kXmpStarts)
        if (c.StartsWith(start.data(), start.size()))
            return {};
    // A part of the file that ends inside one of the starts may be it.
    std::string_view rest;
    if (!image.complete && c.Peek(c.Remaining(), rest))
        for (std::string_view start : kXmpStarts)
            if (rest.size() < start.size() && start.substr(0, rest.size()) == rest)
                return IptcStatus::NeedMore;
    return IptcStatus::NotJpeg;
}

// A name that ends in .xmp, in any case.
bool IsXmpFileName(std::string_view name)
{
    constexpr std::string_view ext = ".xmp";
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

} // namespace

XmpSidecarLayout::XmpSidecarLayout(const ImageView& image) : m_image(image)
{
    std::string_view all;
    ByteCursor c(image);
    if (!image.complete || !c.Bytes(c.Remaining(), all)) {
        m_found = IptcStatus::NeedMore;
        return;
    }
    m_xmp.push_back(KeptPiece{0, image.size, all});
}

Step XmpSidecarLayout::PhotoshopFound() const
{
    return m_found.Failed() ? m_found : Step(IptcStatus::NoIptcData);
}

Step XmpSidecarLayout::IimFound(ByteCursor&) const
{
    return PhotoshopFound();
}

Step XmpSidecarLayout::XmpFound() const
{
    return m_found;
}

Step XmpSidecarLayout::PlanXmp(std::size_t i, std::string_view packet, SavePlan& plan) const
{
    const KeptPiece& p = m_xmp.at(i);
    return Added(plan.edits.Add(p.at, p.end - p.at, packet));
}

Step XmpSidecarLayout::PlanNewXmp(std::string_view, SavePlan&, ULONGLONG& offset) const
{
    offset = 0;
    return m_found.Failed() ? m_found : Step(IptcStatus::XmpNotWritten);
}

Step XmpSidecarLayout::PlanExif(std::string_view, SavePlan&) const
{
    return IptcStatus::XmpNotWritten;
}

Step XmpSidecarLayout::PlanIim(const CIptcData&, bool, BlockPlan& block, ULONGLONG&) const
{
    // The digest step hashes the block's datasets: an empty run of them.
    static const BYTE none = 0;
    block.datasets = &none;
    block.datasetsSize = 0;
    return m_found;
}

Step XmpSidecarLayout::LayOutIim(const BlockPlan&, SavePlan&) const
{
    return {}; // a digest the block step planned has no Photoshop data to go into
}

namespace {

class XmpSidecarContainer final : public PhotoContainer {
public:
    std::string_view Name() const override { return "XMP sidecar"; }
    bool TakesName(std::string_view fileName) const override { return IsXmpFileName(fileName); }
    Step CheckStart(const ImageView& image) const override { return CheckXmpStart(image); }
    // The packet is read whole, so no segment's payload is wanted.
    WantPayload HeadPayloads() const override
    {
        return [](BYTE, const BYTE*, std::size_t) { return false; };
    }
    std::unique_ptr<PhotoLayout> Layout(const ImageView& image) const override
    {
        return std::make_unique<XmpSidecarLayout>(image);
    }
};

} // namespace

const PhotoContainer& XmpSidecars()
{
    static const XmpSidecarContainer sidecars;
    return sidecars;
}
