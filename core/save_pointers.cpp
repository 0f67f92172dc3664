// SPDX-License-Identifier: MIT
// Offsets elsewhere in the file that point at bytes a save moves: when the
// head grows or shrinks, whatever stands behind it moves by as much, and a
// pointer to it must move too. Two kinds are known in photos:
//
// MPF, the Multi-Picture Format (APP2, phones' second images: previews,
// depth maps, gain maps), a TIFF structure whose offsets count from its own
// header, the byte behind the signature:
//
//   "MPF" 00  "MM" 00 2A | "II" 2A 00  IFD0 offset(4)
//   IFD0:     count(2)  entries of 12: tag(2) type(2) count(4) value(4)
//   B002 (MP Entry), type 7, 16 bytes an image, at its value offset:
//             attributes(4) size(4) offset(4) dependents(2+2)
//
//   The first image (offset 0) is this file's own, from SOI on: its size
//   follows the head's change. Every other image's offset follows the
//   change between the MPF header and that image.
//
// AFCP, a trailer behind EOI whose offsets count from the file's start:
//
//   "AXS!" (big-endian) | "AXS*" (little)  version(2) count(2) checksum(4)
//   entries of 12: tag(4) size(4) offset(4)
//   ... the entries' data ...
//   "AXS!" | "AXS*"  start of the trailer(4)  checksum(4)    the last 12 bytes
//
// A pointer whose target the save removes, or a structure that cannot be
// read where a pointer in it would have to move, refuses the save
// (OffsetsNotAdjusted): the file is never left pointing wrong.
#include <array>
#include <cstring>
#include <span>

#include "be_bytes.h"
#include "outcome.h"
#include "save_pointers.h"

namespace {

constexpr std::size_t kMpfSignatureSize = 4; // "MPF" 00
constexpr std::uint16_t kMpEntryTag = 0xB002;
constexpr std::size_t kMpEntrySize = 16;
constexpr std::size_t kAfcpRecord = 12;

// Where an offset x of the old file lands in the new one, by the plan's
// edits; false when the byte at x is one the edits remove. An edit that
// inserts at x goes before it.
bool NewPosition(const EditList& edits, std::size_t x, std::size_t& moved)
{
    std::ptrdiff_t shift = 0;
    for (const EditList::Edit& e : edits.Edits()) {
        if (e.at > x)
            break;
        if (e.at + e.removed <= x)
            shift += static_cast<std::ptrdiff_t>(e.size) - static_cast<std::ptrdiff_t>(e.removed);
        else
            return false; // inside the removed bytes
    }
    moved = static_cast<std::size_t>(static_cast<std::ptrdiff_t>(x) + shift);
    return true;
}

// The pointer edits found so far, added to the plan once every one is known
// (NewPosition reads the plan's edits as they were).
struct Rewrite {
    std::size_t at;
    std::uint32_t value;
    bool bigEndian;
};

void Adjust(std::vector<Rewrite>& rewrites, std::size_t at, std::uint32_t old, std::uint32_t now,
            bool bigEndian)
{
    if (old != now)
        rewrites.push_back({at, now, bigEndian});
}

// The MP Entry table of the first "MPF" APP2 segment before SOS, and its
// rewrites. A file without one is done.
Step PlanMpf(const JpegLayout& layout, const EditList& edits, std::vector<Rewrite>& rewrites)
{
    const ImageView& image = layout.Image();
    ByteCursor payload(image);
    if (Step s = layout.MpfFound(payload); s.Failed())
        return s.Is(IptcStatus::NeedMore) ? s : Step(); // none, or a broken head: the plan has said so
    const std::size_t base = payload.Offset() + kMpfSignatureSize; // the TIFF header
    std::size_t newBase = 0;
    if (!NewPosition(edits, base, newBase))
        return IptcStatus::OffsetsNotAdjusted;
    // Nothing moves: the edits keep the head's size, and the header's place.
    if (newBase == base && edits.NewSize(image.size) == image.size)
        return {};

    ByteCursor c(image, base);
    BYTE order[2] = {};
    std::uint16_t magic = 0;
    // Lenient at the signature: an APP2 named "MPF" that holds no TIFF
    // header is no index, and points nowhere.
    if (!c.U8(order[0]) || !c.U8(order[1]) || order[0] != order[1] || (order[0] != 'M' && order[0] != 'I'))
        return {};
    const bool be = order[0] == 'M';
    if (!c.U16(be, magic) || magic != 42)
        return {};
    std::uint32_t ifd = 0;
    if (!c.U32(be, ifd) || !c.Seek(base + ifd))
        return IptcStatus::OffsetsNotAdjusted;
    std::uint16_t count = 0;
    if (!c.U16(be, count))
        return IptcStatus::OffsetsNotAdjusted;
    std::uint32_t entriesAt = 0, entriesBytes = 0;
    for (std::uint16_t i = 0; i < count; ++i) {
        std::uint16_t tag = 0, type = 0;
        std::uint32_t n = 0, value = 0;
        if (!c.U16(be, tag) || !c.U16(be, type) || !c.U32(be, n) || !c.U32(be, value))
            return IptcStatus::OffsetsNotAdjusted;
        if (tag == kMpEntryTag) {
            entriesAt = value;
            entriesBytes = n;
        }
    }
    if (entriesBytes == 0)
        return {}; // an index without images points nowhere
    // The entries lie in the segment (four bytes of them would have stood
    // in the value field itself, and no image fits in four).
    if (entriesBytes % kMpEntrySize != 0 || entriesAt > payload.End() - base ||
        entriesBytes > payload.End() - base - entriesAt || !c.Seek(base + entriesAt))
        return IptcStatus::OffsetsNotAdjusted;
    for (std::uint32_t i = 0; i < entriesBytes / kMpEntrySize; ++i) {
        const std::size_t entry = c.Offset();
        std::uint32_t attributes = 0, size = 0, offset = 0;
        if (!c.U32(be, attributes) || !c.U32(be, size) || !c.U32(be, offset) || !c.Skip(4))
            return IptcStatus::OffsetsNotAdjusted;
        std::size_t moved = 0;
        if (offset == 0) { // this file's own image, SOI to EOI
            if (!NewPosition(edits, size, moved) || moved > 0xFFFFFFFFu)
                return IptcStatus::OffsetsNotAdjusted;
            Adjust(rewrites, entry + 4, size, static_cast<std::uint32_t>(moved), be);
            continue;
        }
        std::size_t target = 0;
        if (!NewPosition(edits, base + offset, target) || target < newBase || target - newBase > 0xFFFFFFFFu)
            return IptcStatus::OffsetsNotAdjusted;
        Adjust(rewrites, entry + 8, offset, static_cast<std::uint32_t>(target - newBase), be);
    }
    return {};
}

// Reads [at, at + n) of the file, which the head does not hold: the trailer
// stands behind the image data. False when the file ends before; a failing
// read raises.
bool ReadFileBytes(CFile& file, ULONGLONG at, BYTE* out, std::size_t n)
{
    file.Seek(static_cast<LONGLONG>(at), CFile::begin);
    return file.ReadBig(out, n) == n;
}

// An AFCP trailer at the end of the file, and its rewrites. A file without
// one, or with one whose own start does not lead to its header (whose
// offsets no reader can trust already), is done.
Step PlanAfcp(CFile& file, const FileHead& fileHead, const EditList& edits, std::vector<Rewrite>& rewrites)
{
    static_assert(kHeadTail == kAfcpRecord, "the head holds the trailer's last record");
    const ULONGLONG length = fileHead.FileLength();
    const std::string_view last = fileHead.Tail();
    if (length < 2 * kAfcpRecord || last.size() != kAfcpRecord)
        return {};
    if (last.substr(0, 3) != "AXS" || (last[3] != '!' && last[3] != '*'))
        return {};
    const bool be = last[3] == '!';
    std::uint32_t start = 0;
    ByteCursor lastRecord(last);
    lastRecord.Skip(4);
    lastRecord.U32(be, start);
    std::array<BYTE, kAfcpRecord> head{};
    if (start > length - 2 * kAfcpRecord || !ReadFileBytes(file, start, head.data(), kAfcpRecord) ||
        std::memcmp(head.data(), last.data(), 4) != 0)
        return {};
    std::uint16_t count = 0;
    ByteCursor headRecord{std::span<const BYTE>(head)};
    headRecord.Skip(6);
    headRecord.U16(be, count);
    if (start + kAfcpRecord + count * std::uint64_t{kAfcpRecord} > length - kAfcpRecord)
        return IptcStatus::OffsetsNotAdjusted;
    std::vector<BYTE> dir(count * kAfcpRecord);
    if (!ReadFileBytes(file, start + kAfcpRecord, dir.data(), dir.size()))
        return IptcStatus::OffsetsNotAdjusted;

    auto moved = [&](std::uint32_t old, std::uint32_t& now) {
        std::size_t x = 0;
        if (!NewPosition(edits, old, x) || x > 0xFFFFFFFFu)
            return false;
        now = static_cast<std::uint32_t>(x);
        return true;
    };
    std::uint32_t now = 0;
    if (!moved(start, now))
        return IptcStatus::OffsetsNotAdjusted;
    Adjust(rewrites, static_cast<std::size_t>(length - kAfcpRecord + 4), start, now, be);
    ByteCursor entries{std::span<const BYTE>(dir)};
    for (std::uint32_t i = 0; i < count; ++i) {
        std::uint32_t offset = 0;
        entries.Skip(8);
        entries.U32(be, offset);
        if (!moved(offset, now))
            return IptcStatus::OffsetsNotAdjusted;
        Adjust(rewrites, start + kAfcpRecord + i * kAfcpRecord + 8, offset, now, be);
    }
    return {};
}

Step AddRewrites(const std::vector<Rewrite>& rewrites, EditList& edits)
{
    for (const Rewrite& r : rewrites) {
        BYTE* out = nullptr;
        if (!edits.Add(r.at, 4, 4, out))
            return IptcStatus::OutOfMemory;
        PutU32(out, r.bigEndian, r.value);
    }
    return {};
}

} // namespace

Step PlanMpfOffsets(const JpegLayout& layout, SavePlan& plan)
{
    if (plan.edits.Empty())
        return {};
    std::vector<Rewrite> rewrites;
    Step s = PlanMpf(layout, plan.edits, rewrites);
    if (s.Failed())
        return layout.Image().MetHole() ? Step(IptcStatus::NeedMore) : s; // a table the head has not read
    return AddRewrites(rewrites, plan.edits);
}

Step PlanTrailerOffsets(CFile& file, const FileHead& head, SavePlan& plan)
{
    if (plan.edits.Empty())
        return {};
    std::vector<Rewrite> rewrites;
    if (Step s = PlanAfcp(file, head, plan.edits, rewrites); s.Failed())
        return s;
    return AddRewrites(rewrites, plan.edits);
}
