// SPDX-License-Identifier: MIT
// The scan for an image resource inside a Photoshop APP13 payload or the
// joined Photoshop data, and the walk over the resources one by one.
//
//   "8BIM"  id(2)  name length a(1)  name(a)  pad to even  size S(4)  data(S)
//
// The scan goes byte by byte rather than block by block, so a match may
// start anywhere in the payload; the first one wins. Only the walk, which
// finds where the last resource ends, goes block by block.
#include "iptc_data.h"
#include "photoshop_data.h"

namespace {

// The scan over nLength start positions from `from` on.
Step ScanResources(const ByteCursor& from, std::size_t nLength, const BYTE id[2], ByteCursor& block)
{
    if (nLength == 0)
        return IptcStatus::NoIptcResource;
    // The bound applies to the start position only; the compared bytes may
    // reach a little past the payload, but never past the image.
    ByteCursor at(from.Image(), from.Offset());
    const BYTE head[] = {'8', 'B', 'I', 'M', id[0], id[1]};
    for (std::size_t i = 0; i < nLength; ++i, at.Skip(1)) {
        if (!at.Has(7)) { // "8BIM", the id and the name-length byte
            if (!at.AtFileEnd())
                return IptcStatus::NeedMore;
            break;
        }
        if (!at.StartsWith(head, sizeof head))
            continue;
        ByteCursor r = at;
        BYTE a = 0;
        r.Skip(sizeof head);
        r.U8(a);
        const std::size_t nameField = ResourceNameField(a);
        block = at;
        if (!block.Skip(8 + nameField)) {
            // The block would start past the image: a block with nothing in it.
            if (!at.AtFileEnd())
                return IptcStatus::NeedMore;
            block = ByteCursor(at.Image(), at.Image().size);
        }
        return {};
    }
    return IptcStatus::NoIptcResource;
}

} // namespace

Step FindResource(const ByteCursor& payload, const BYTE id[2], ByteCursor& block)
{
    const Step s = ScanResources(payload, payload.Remaining(), id, block);
    // Data that a partial image ends inside of may go on in the file.
    return s.Is(IptcStatus::NoIptcResource) && !payload.AtFileEnd() ? Step(IptcStatus::NeedMore) : s;
}

bool ResourceWalk::End(Ended how, std::size_t at)
{
    m_ended = how;
    m_where = at - m_data.Offset();
    return false;
}

bool ResourceWalk::Next(PhotoshopResource& r)
{
    static constexpr char kType[] = {'8', 'B', 'I', 'M'};
    if (m_ended != Ended::Not)
        return false;
    const std::size_t left = m_c.Remaining();
    if (left == 0)
        return End(Ended::End, m_c.Offset());
    // A few zero bytes of padding may end the data.
    if (left < 4 && m_c.StartsWith("\0\0\0", left))
        return End(Ended::End, m_c.Offset());
    if (!m_c.StartsWith(kType, sizeof kType))
        return End(Ended::Stray, m_c.Offset());
    r.start = m_c.Offset();
    BYTE nameLength = 0;
    std::uint16_t sizeHigh = 0, sizeLow = 0;
    if (!m_c.Skip(sizeof kType) || !m_c.U16be(r.id) || !m_c.U8(nameLength) ||
        !m_c.Skip(ResourceNameField(nameLength) - 1) || !m_c.U16be(sizeHigh))
        return End(Ended::Overrun, r.start);
    r.sizeLowAt = m_c.Offset();
    if (!m_c.U16be(sizeLow))
        return End(Ended::Overrun, r.start);
    r.size = std::size_t{sizeHigh} << 16 | sizeLow;
    r.dataAt = m_c.Offset();
    if (!m_c.Skip(r.size)) {
        m_cut = r;
        m_cutValid = true;
        return End(Ended::Overrun, r.start);
    }
    // The pad behind odd data; a last resource without it still ends
    // inside the data.
    if ((r.size & 1) && m_c.Remaining() > 0)
        m_c.Skip(1);
    return true;
}

std::size_t PhotoshopData::FileOffset(std::size_t j) const
{
    for (const PhotoshopSegment& s : segments) {
        if (j < s.end - s.data)
            return s.data + j;
        j -= s.end - s.data;
    }
    return segments.empty() ? 0 : segments.back().end + j;
}

Step LaterIptcResources(const ByteCursor& data, const ByteCursor& first, std::vector<LaterIptc>& later)
{
    later.clear();
    ByteCursor c = first;
    std::uint16_t D = 0;
    if (!c.U16be(D) || !c.Skip(D))
        return {}; // a block that runs past the data is the only one read
    const std::size_t firstEnd = c.Offset();
    constexpr std::uint16_t kIptc = (kResourceIptc[0] << 8) | kResourceIptc[1];
    ResourceWalk walk(data);
    for (PhotoshopResource r; walk.Next(r);) {
        if (r.id != kIptc || r.start < firstEnd)
            continue;
        // A size of 64 KiB or more is no block this format can hold.
        if (r.size > 0xFFFF)
            continue;
        const std::size_t pad = (r.size & 1) && r.dataAt + r.size < data.End() ? 1 : 0;
        later.push_back({ByteCursor(data.Image(), r.sizeLowAt), r.start, r.dataAt + r.size + pad});
    }
    // Data that goes on in the file may hold more resources, unless the walk
    // met bytes that are none, which more data does not change.
    if (walk.How() != ResourceWalk::Ended::Stray && !data.AtFileEnd())
        return IptcStatus::NeedMore;
    return {};
}
