// SPDX-License-Identifier: MIT
// The new IPTC block a save writes.
//
//   LL LL           length of the datasets, big-endian
//   [1:90 UTF-8]    when the values need it and the old block had no 1:90
//   before          record 1 and 2:00 of the old block (or 2:00 for a new one)
//   record          the record's own datasets, straight from the field
//                   table: each list in the record's order, then the
//                   sixteen fields, then the more fields IIM holds
//   after           the old block's other datasets, then any bytes behind
//                   its last dataset that are no dataset
//   [00]            a pad byte when the datasets' length is odd
//
// Datasets the record has no member for are carried byte for byte in their
// old order. Of the record's own datasets:
//
//   - a field the old block holds more than once (two photographers'
//     By-lines) keeps every occurrence, byte for byte and in order, where
//     the record's dataset would stand, as long as the record's value is
//     the text of the last of them (the one the load shows): the user did
//     not change it
//   - an empty Date Created is left out, since an empty 2:55 is no date
//   - one of the sixteen without a value is left out unless the old block
//     holds it (it stays, or the user emptied it); a more field without a
//     value unless the old block holds it so: an empty dataset would show
//     readers a value where there was none, and hide one that another copy
//     of the IPTC data holds
//
// Then the block's text is made one character set (see OneCharacterSet).
#include <cstring>
#include <string>
#include <vector>

#include "be_bytes.h"
#include "block_walk.h"
#include "iptc_fields.h"
#include "outcome.h"
#include "save_block.h"
#include "text_codec.h"

namespace {

constexpr std::size_t kMaxValue = 0x7FFF; // 0x8000 and up is IIM's extended length
constexpr BYTE kDateCreated = 55;

// 1:90 Coded Character Set: ESC % G, UTF-8.
const BYTE kUtf8Declaration[] = {kDatasetTag, 0x01, 0x5A, 0x00, 0x03, 0x1B, 0x25, 0x47};

// One dataset of the new block. Its bytes are encoded afresh, which gives a
// dataset taken from the old block back byte for byte: the walk reads all
// sixteen length bits, as they are written.
struct Item {
    BYTE record;
    BYTE number;
    std::string data;
};
using Items = std::vector<Item>;

// The row whose dataset this is, or none.
const IptcField* FieldOf(BYTE number)
{
    for (const std::size_t row : kWriteOrder)
        if (kFields[row].dataset == number)
            return &kFields[row];
    return nullptr;
}

// A single-valued field of the record.
bool IsTextField(BYTE number)
{
    const IptcField* f = FieldOf(number);
    return f && !f->IsList();
}

bool IsRecordMember(BYTE number)
{
    return FieldOf(number) != nullptr;
}

// Record 2's datasets that hold numbers or binary data rather than text:
// Record Version, Rasterized Caption, the preview's format, version and data.
bool IsText(const Item& i)
{
    if (i.record != 2)
        return false;
    switch (i.number) {
    case 0:
    case 125:
    case 200:
    case 201:
    case 202: return false;
    default: return true;
    }
}

// The old block, dataset by dataset.
struct OldBlock {
    Items front;      // record 1 and 2:00, which stand before record 2
    Items behind;     // every other dataset the record does not carry
    Items fields;     // the record's text fields as the old block holds them
    std::string tail; // bytes behind the last dataset that are no dataset
};

OldBlock ReadOld(const ByteCursor& datasets)
{
    OldBlock old;
    DatasetWalk walk(datasets, datasets.End());
    for (;;) {
        Dataset d;
        const DatasetKind kind = walk.Next(d);
        if (kind == DatasetKind::None || kind == DatasetKind::Truncated)
            break;
        Item item{d.record, d.number, std::string(d.data)};
        if (d.record == 2 && IsRecordMember(d.number)) {
            if (IsTextField(d.number))
                old.fields.push_back(std::move(item));
            continue; // the lists are the record's alone
        }
        (d.record == 1 || (d.record == 2 && d.number == 0) ? old.front : old.behind)
            .push_back(std::move(item));
    }
    ByteCursor rest = walk.Rest();
    std::string_view tail;
    rest.Bytes(rest.Remaining(), tail);
    old.tail.assign(tail);
    return old;
}

// What the record's own values take as datasets, and whether
// one is too long to be written.
bool RecordSize(const CIptcData& record, std::size_t& total)
{
    total = 0;
    bool fits = true;
    auto add = [&](const CString& v) {
        if (v.Size() > kMaxValue)
            fits = false;
        total += 5 + v.Size();
    };
    for (const std::size_t row : kWriteOrder) {
        if (kFields[row].IsList()) {
            for (const auto& item : record.Items(row))
                add(item);
        } else if (!record.Text(row).IsEmpty()) {
            add(record.Text(row)); // an empty one the old block holds counts in the block's own check
        }
    }
    return fits;
}

// Whether the old block holds a dataset of this number; with empty, whether
// the last of them is empty.
bool Holds(const Items& oldFields, BYTE number, bool empty)
{
    const Item* last = nullptr;
    for (const Item& o : oldFields)
        if (o.number == number)
            last = &o;
    return last && (!empty || last->data.empty());
}

// The record's datasets straight from the field table, in the order the
// block holds them (kWriteOrder): the lists, each in the record's order,
// then the sixteen fields, then the more fields IIM holds, one without a
// value giving none unless the old block holds it (a more field: holds it
// so).
Step BuildOwn(const CIptcData& record, std::size_t total, const Items& oldFields, Items& own,
              bool everyText = false)
{
    if (total > kMaxField)
        return IptcStatus::BlockTooLarge;
    for (const std::size_t row : kWriteOrder) {
        const IptcField& f = kFields[row];
        if (f.IsList()) {
            for (const CString& item : record.Items(row))
                own.push_back(Item{2, f.dataset, item.Str()});
        } else if (!record.Text(row).IsEmpty() || (everyText && WritesEmptyText(row)) ||
                   Holds(oldFields, f.dataset, !WritesEmptyText(row))) {
            own.push_back(Item{2, f.dataset, record.Text(row).Str()});
        }
    }
    return {};
}

// The same text to a reader of our load: the same bytes, or bytes that our
// display rule reads as the same characters (a value in Windows-1252 and
// the same value in UTF-8, as a save may have rewritten it).
bool SameText(std::string_view a, std::string_view b)
{
    return a == b || BytesToText(a) == BytesToText(b);
}

// The record's datasets as the new block holds them: a field left as the
// old block has it keeps all its occurrences there. In a block that
// declares UTF-8, a value written anew that is not UTF-8 is read as
// Windows-1252, as the load shows it, and written in UTF-8. False for a
// value that grows too long for IIM's plain length.
bool OwnInPlace(const Items& built, const Items& oldFields, bool utf8Declared, Items& out)
{
    for (const Item& item : built) {
        if (item.number == kDateCreated && item.data.empty())
            continue;
        const Item* last = nullptr;
        for (const Item& o : oldFields)
            if (o.number == item.number)
                last = &o;
        if (IsTextField(item.number) && last && SameText(last->data, item.data)) {
            for (const Item& o : oldFields)
                if (o.number == item.number)
                    out.push_back(o);
            continue;
        }
        out.push_back(item);
        if (utf8Declared && !IsValidUtf8(item.data)) {
            out.back().data = BytesToText(item.data);
            if (out.back().data.size() > kMaxValue)
                return false;
        }
    }
    return true;
}

bool HasHighByte(std::string_view v)
{
    for (const unsigned char ch : v)
        if (ch >= 0x80)
            return true;
    return false;
}

// Without a 1:90, readers take every value in one character set, so a
// block must not mix UTF-8 (what the window and the command line type, and
// what newer tools write) with other bytes (Windows-1252 or Latin-1, as
// older tools write). A value that is valid UTF-8 is never written in
// another character set: when the text holds both, every other value is
// read as Windows-1252 (as the load shows it) and written in UTF-8, and the
// block declares UTF-8, which readers that follow 1:90 then read right.
// When all non-ASCII values are UTF-8 already, the declaration alone is
// added. declare says whether to add it; false when a value transcoded to
// UTF-8 grew too long to be written.
bool OneCharacterSet(Items& items, bool& declare)
{
    declare = false;
    for (const Item& i : items)
        if (i.record == 1 && i.number == 90)
            return true;
    bool utf8 = false, other = false, allUtf8 = true;
    for (const Item& i : items) {
        if (!HasHighByte(i.data))
            continue;
        const bool valid = IsValidUtf8(i.data);
        allUtf8 = allUtf8 && valid;
        if (IsText(i))
            (valid ? utf8 : other) = true;
    }
    if (!(utf8 && other)) {
        declare = utf8 && allUtf8;
        return true;
    }
    for (Item& i : items) {
        if (!IsText(i) || !HasHighByte(i.data) || IsValidUtf8(i.data))
            continue;
        i.data = BytesToText(i.data);
        if (i.data.size() > kMaxValue) // grown into IIM's extended length
            return false;
    }
    declare = true;
    return true;
}

void Append(std::string& out, const Item& i)
{
    out += static_cast<char>(kDatasetTag);
    out += static_cast<char>(i.record);
    out += static_cast<char>(i.number);
    AppendBe16(out, i.data.size());
    out += i.data;
}

Step Assemble(Items front, const Items& own, const Items& behind, const std::string& tail,
              BlockContent& content)
{
    Items all = std::move(front);
    all.insert(all.end(), own.begin(), own.end());
    all.insert(all.end(), behind.begin(), behind.end());
    bool declare = false;
    if (!OneCharacterSet(all, declare))
        return IptcStatus::ValueTooLong;
    content.datasets.clear();
    if (declare)
        content.datasets.assign(reinterpret_cast<const char*>(kUtf8Declaration), sizeof kUtf8Declaration);
    for (const Item& i : all)
        Append(content.datasets, i);
    content.datasets += tail;
    if (content.DatasetBytes() > kMaxField)
        return IptcStatus::BlockTooLarge;
    return {};
}

} // namespace

std::size_t BlockContent::DatasetBytes() const
{
    return datasets.size();
}

std::size_t BlockContent::BlockBytes() const
{
    const std::size_t T = DatasetBytes();
    return 2 + T + (T & 1);
}

Step ContentForReplace(const CIptcData& record, const ByteCursor& oldDatasets, BlockContent& content)
{
    std::size_t total = 0;
    if (!RecordSize(record, total))
        return IptcStatus::ValueTooLong;
    OldBlock old = ReadOld(oldDatasets);
    // A dataset that the block's end cuts off is read by the load from the
    // bytes behind the block; carried into the new block it would be read
    // again from whatever follows it there, and could override a value just
    // written.
    if (!old.tail.empty() && old.tail[0] == static_cast<char>(kDatasetTag))
        return IptcStatus::DatasetOverruns;
    // Bytes behind a broken dataset that hold datasets further on (a 1:90
    // whose length is wrong): carried behind the new datasets they would be
    // read beside them, old values beside new. The block cannot be
    // rewritten whole from what the walk read without losing them.
    if (HoldsDatasetTag(old.tail))
        return IptcStatus::BlockCutShort;
    Items built;
    if (Step s = BuildOwn(record, total, old.fields, built); s.Failed())
        return s;
    bool utf8Declared = false;
    for (const Item& i : old.front)
        utf8Declared = utf8Declared || (i.record == 1 && i.number == 90 && i.data == "\x1B%G");
    Items own;
    if (!OwnInPlace(built, old.fields, utf8Declared, own))
        return IptcStatus::ValueTooLong;
    return Assemble(std::move(old.front), own, old.behind, old.tail, content);
}

Step ContentForCreate(const CIptcData& record, BlockContent& content)
{
    std::size_t total = 0;
    if (!RecordSize(record, total))
        return IptcStatus::ValueTooLong;
    Items built;
    if (Step s = BuildOwn(record, total, {}, built); s.Failed())
        return s;
    Items front{Item{2, 0, std::string("\x00\x04", 2)}}; // 2:00 Record Version 4
    Items own;
    OwnInPlace(built, {}, false, own);
    return Assemble(std::move(front), own, {}, {}, content);
}

void WriteBlock(const BlockContent& content, BYTE* out)
{
    const std::size_t T = content.DatasetBytes();
    PutBe16(out, T);
    // An empty block has no bytes behind it: memcpy must not see it.
    if (T)
        std::memcpy(out + 2, content.datasets.data(), T);
    if (T & 1)
        out[2 + T] = 0;
}

std::string RecordDatasets(const CIptcData& record)
{
    Items own;
    (void)BuildOwn(record, 0, {}, own, true); // every size: the caller compares bytes
    std::string out;
    for (const Item& i : own)
        Append(out, i);
    return out;
}
