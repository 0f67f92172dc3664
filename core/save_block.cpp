// SPDX-License-Identifier: MIT
// The new IPTC block a save writes.
//
//   LL LL           length of the datasets, big-endian
//   [1:90 UTF-8]    when the values need it and the old block had no 1:90
//   before          record 1 and 2:00 of the old block (or 2:00 for a new one)
//   record          the record's own datasets, as BuildBlock gives them
//   after           the old block's other datasets, then any bytes behind
//                   its last dataset that are no dataset
//   [00]            a pad byte when the datasets' length is odd
//
// Datasets the record has no member for are carried byte for byte in their
// old order.
#include <cstring>
#include <string>
#include <vector>

#include "iptc_fields.h"
#include "save_plan.h"
#include "text_codec.h"

namespace {

constexpr std::size_t kMaxValue = 0x7FFF; // 0x8000 and up is IIM's extended length

// 1:90 Coded Character Set: ESC % G, UTF-8.
const BYTE kUtf8Declaration[] = {kDatasetTag, 0x01, 0x5A, 0x00, 0x03, 0x1B, 0x25, 0x47};
// 2:00 Record Version 4, which a created block starts with.
const BYTE kRecordVersion[] = {kDatasetTag, 0x02, 0x00, 0x00, 0x02, 0x00, 0x04};

using ByteRun = std::string_view;

bool IsRecordMember(BYTE number)
{
    for (const auto& f : kTextFields)
        if (f.dataset == number)
            return true;
    for (const auto& f : kListFields)
        if (f.dataset == number)
            return true;
    return false;
}

// The old block's datasets that the record has no member for.
struct CarriedDatasets {
    std::string front;  // record 1 and 2:00, which stand before record 2
    std::string behind; // every other dataset the record does not carry
    std::string tail;   // bytes behind the last dataset that are no dataset
    std::vector<ByteRun> values;
    bool hasCharacterSet = false; // a 1:90 is there
};

CarriedDatasets CarryOver(const ByteCursor& datasets)
{
    CarriedDatasets c;
    DatasetWalk walk(datasets, datasets.End());
    for (;;) {
        Dataset d;
        const DatasetKind kind = walk.Next(d);
        if (kind == DatasetKind::None || kind == DatasetKind::Truncated)
            break;
        if (d.record == 2 && IsRecordMember(d.number))
            continue; // replaced by the record's value
        (d.record == 1 || (d.record == 2 && d.number == 0) ? c.front : c.behind) += d.whole;
        c.values.push_back(d.data);
        if (d.record == 1 && d.number == 90)
            c.hasCharacterSet = true;
    }
    ByteCursor rest = walk.Rest();
    ByteRun tail;
    rest.Bytes(rest.Remaining(), tail);
    c.tail.assign(tail);
    return c;
}

// Text typed in the window is UTF-8; without the declaration readers take
// such bytes for Latin-1. Declared only when every non-ASCII value agrees.
bool NeedsUtf8Declaration(const CIptcData& record, const CarriedDatasets& carried)
{
    if (carried.hasCharacterSet)
        return false;
    bool any = false;
    auto look = [&](ByteRun v) {
        for (const unsigned char ch : v)
            if (ch >= 0x80) {
                any = true;
                return IsValidUtf8(v);
            }
        return true;
    };
    for (const auto& f : kTextFields)
        if (!look((record.*f.member).View()))
            return false;
    for (const auto& f : kListFields)
        for (const auto& item : record.*f.member)
            if (!look(item.View()))
                return false;
    for (const ByteRun v : carried.values)
        if (!look(v))
            return false;
    return any;
}

// What the record's own datasets take, and whether one is too long.
bool RecordSize(const CIptcData& record, std::size_t& total)
{
    total = 0;
    bool fits = true;
    auto add = [&](const CString& v) {
        if (v.Size() > kMaxValue)
            fits = false;
        total += 5 + v.Size();
    };
    for (const auto& f : kTextFields)
        add(record.*f.member);
    for (const auto& f : kListFields)
        for (const auto& item : record.*f.member)
            add(item);
    return fits;
}

} // namespace

std::size_t BlockContent::DatasetBytes() const
{
    return (declareUtf8 ? sizeof kUtf8Declaration : 0) + before.size() + recordTotal + after.size();
}

std::size_t BlockContent::BlockBytes() const
{
    const std::size_t T = DatasetBytes();
    return 2 + T + (T & 1);
}

IptcStatus ContentForReplace(const CIptcData& record, const ByteCursor& oldDatasets, BlockContent& content)
{
    if (!RecordSize(record, content.recordTotal))
        return IptcStatus::ValueTooLong;
    const CarriedDatasets carried = CarryOver(oldDatasets);
    // A dataset that the block's end cuts off is read by the load from the
    // bytes behind the block; carried into the new block it would be read
    // again from whatever follows it there, and could override a value just
    // written.
    if (!carried.tail.empty() && carried.tail[0] == static_cast<char>(kDatasetTag))
        return IptcStatus::DatasetOverruns;
    content.declareUtf8 = NeedsUtf8Declaration(record, carried);
    content.before = carried.front;
    content.after = carried.behind + carried.tail;
    if (content.DatasetBytes() > kMaxField)
        return IptcStatus::BlockTooLarge;
    return IptcStatus::Saved;
}

IptcStatus ContentForCreate(const CIptcData& record, BlockContent& content)
{
    if (!RecordSize(record, content.recordTotal))
        return IptcStatus::ValueTooLong;
    content.declareUtf8 = NeedsUtf8Declaration(record, CarriedDatasets{});
    content.before.assign(reinterpret_cast<const char*>(kRecordVersion), sizeof kRecordVersion);
    content.after.clear();
    if (content.DatasetBytes() > kMaxField)
        return IptcStatus::BlockTooLarge;
    return IptcStatus::Saved;
}

IptcStatus WriteBlock(const CIptcData& record, const BlockContent& content, BYTE* out)
{
    UINT32 nSize = 0;
    HeapBytes own(record.BuildBlock(nSize));
    // A dataset for which no buffer could be had is missing from the block;
    // writing it would lose that value.
    if (!own || nSize != content.recordTotal + 2)
        return IptcStatus::OutOfMemory;
    const std::size_t T = content.DatasetBytes();
    BYTE* p = out;
    *p++ = static_cast<BYTE>(T >> 8);
    *p++ = static_cast<BYTE>(T & 0xFF);
    if (content.declareUtf8) {
        std::memcpy(p, kUtf8Declaration, sizeof kUtf8Declaration);
        p += sizeof kUtf8Declaration;
    }
    // An empty run may have no bytes at all behind it: memcpy must not see it.
    if (!content.before.empty())
        std::memcpy(p, content.before.data(), content.before.size());
    p += content.before.size();
    std::memcpy(p, own.get() + 2, content.recordTotal);
    p += content.recordTotal;
    if (!content.after.empty())
        std::memcpy(p, content.after.data(), content.after.size());
    p += content.after.size();
    if (T & 1)
        *p = 0;
    return IptcStatus::Saved;
}
