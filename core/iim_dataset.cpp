// SPDX-License-Identifier: MIT
// IIM datasets of the IPTC block.
//
//   1C  record(1)  dataset(1)  length n(2, big-endian)  data(n)
//
// All sixteen length bits count: a first length byte of 0x80 or more is an
// ordinary length here, not the extended-length form.
#include <algorithm>
#include <bitset>
#include <vector>

#include "block_walk.h"
#include "iptc_data.h"
#include "iptc_fields.h"
#include "photoshop_data.h"

namespace {

constexpr BYTE kRecordApplication = 2; // the record the caption data lives in

// The record-2 datasets a block holds, by number.
std::bitset<256> Held(const ByteCursor& block)
{
    std::bitset<256> held;
    ByteCursor c = block;
    std::uint16_t L = 0;
    if (!c.U16be(L))
        return held;
    DatasetWalk walk(c, block.Offset() + L);
    for (Dataset d;;) {
        const DatasetKind kind = walk.Next(d);
        if (kind == DatasetKind::None || kind == DatasetKind::Truncated)
            return held;
        if (kind == DatasetKind::Record2)
            held.set(d.number);
    }
}

} // namespace

DatasetKind DatasetWalk::Next(Dataset& d)
{
    if (m_c.Offset() >= m_startsBefore)
        return DatasetKind::None;
    ByteCursor c = m_c;
    BYTE tag = 0;
    if (!c.U8(tag))
        return DatasetKind::Truncated;
    if (tag != kDatasetTag)
        return DatasetKind::None;
    std::uint16_t n = 0;
    if (!c.U8(d.record) || !c.U8(d.number) || !c.U16be(n) || !c.Has(n))
        return DatasetKind::Truncated;
    ByteCursor whole = m_c;
    whole.Bytes(5 + std::size_t{n}, d.whole);
    c.Bytes(n, d.data);
    m_c = c;
    return d.record == kRecordApplication ? DatasetKind::Record2 : DatasetKind::OtherRecord;
}

bool HoldsDatasetTag(std::string_view rest)
{
    for (std::size_t i = 0; i + 1 < rest.size(); ++i)
        if (rest[i] == static_cast<char>(kDatasetTag) && (rest[i + 1] == 1 || rest[i + 1] == 2))
            return true;
    return false;
}

Step WalkBlock(const ByteCursor& block, CIptcData* pStore, std::size_t* pBrokenAt)
{
    if (pBrokenAt)
        *pBrokenAt = 0;
    ByteCursor c = block;
    std::uint16_t L = 0;
    if (!c.U16be(L))
        return block.AtFileEnd() ? Step() : Step(IptcStatus::NeedMore);
    // L counts the datasets alone, from behind the length bytes; a block
    // whose datasets fill L bytes still has every one start inside them.
    DatasetWalk walk(c, block.Offset() + L);
    for (;;) {
        Dataset d;
        switch (walk.Next(d)) {
        case DatasetKind::None: {
            // Whether the walk broke off is told by the bytes from here to
            // the block's end: those of a partial image that holds no tag
            // among them may go on into one.
            ByteCursor rest = walk.Rest();
            const std::size_t at = rest.Offset(), end = block.Offset() + 2 + L;
            if (!pBrokenAt || at >= end)
                return {};
            const std::size_t n = std::min(rest.Remaining(), end - at);
            std::string_view bytes;
            if (rest.Bytes(n, bytes) && HoldsDatasetTag(bytes)) {
                *pBrokenAt = at;
                return {};
            }
            return n < end - at && !rest.AtFileEnd() ? Step(IptcStatus::NeedMore) : Step();
        }
        case DatasetKind::Truncated:
            // Complete datasets before it stay stored; the walk ends here.
            if (pBrokenAt && walk.Rest().AtFileEnd())
                *pBrokenAt = walk.Rest().Offset();
            return walk.Rest().AtFileEnd() ? Step() : Step(IptcStatus::NeedMore);
        case DatasetKind::OtherRecord: break;
        case DatasetKind::Record2:
            if (pStore)
                pStore->StoreDataset(d.number, CString(d.data));
            break;
        }
    }
}

Step WalkLaterBlocks(const ByteCursor& data, const ByteCursor& first, CIptcData& record)
{
    std::vector<LaterIptc> later;
    if (Step s = LaterIptcResources(data, first, later); s.Failed() || later.empty())
        return s;
    std::bitset<256> held = Held(first);
    for (const LaterIptc& copy : later) {
        CIptcData more;
        if (Step s = WalkBlock(copy.block, &more); s.Failed())
            return s;
        const std::bitset<256> there = Held(copy.block);
        for (std::size_t row = 0; row < kFieldCount; ++row) {
            const BYTE n = kFields[row].dataset;
            if (n != 0 && !held.test(n) && there.test(n)) {
                record.Text(row) = more.Text(row);
                record.Items(row) = more.Items(row);
            }
        }
        held |= there;
    }
    return {};
}
