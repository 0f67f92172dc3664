// SPDX-License-Identifier: MIT
#include "exif_ifd0.h"

#include <algorithm>
#include <new>

#include "be_bytes.h"
#include "byte_cursor.h"

namespace meta {

namespace {

// Reads and rewrites three text tags of IFD0 inside its own copy of an Exif payload. Walk has to
// succeed first: it finds the byte order, fills m_entries, and notes in m_used and m_starts which
// bytes are taken by something else. Read then takes text from the recorded places, while Update
// consults that map to choose between overwriting and appending. Update keeps the entry and the
// map in step with the bytes, so several updates can follow one walk. Recorded offsets count from
// the TIFF header, which stands six bytes into the payload.
constexpr std::string_view kExifSignature{"Exif\0\0", 6};
constexpr std::uint16_t kAscii = 2;

int Slot(ExifTextTag tag)
{
    switch (tag) {
    case ExifTextTag::ImageDescription: return 0;
    case ExifTextTag::Artist: return 1;
    case ExifTextTag::Copyright: return 2;
    }
    // The enum can hold a number outside its three names; -1 lets EntryFor give null for it and
    // not index past m_entries.
    return -1;
}

// Has to give the same indices as Slot: Record files an entry under this one, and EntryFor looks
// it up under the other.
int SlotOf(std::uint16_t tag)
{
    switch (tag) {
    case static_cast<std::uint16_t>(ExifTextTag::ImageDescription): return 0;
    case static_cast<std::uint16_t>(ExifTextTag::Artist): return 1;
    case static_cast<std::uint16_t>(ExifTextTag::Copyright): return 2;
    default: return -1;
    }
}

// Bytes per count of each TIFF type (1 to 13); 0 for a type not known.
std::size_t TypeSize(std::uint16_t type)
{
    static constexpr std::uint8_t kSizes[] = {0, 1, 1, 2, 4, 8, 1, 1, 2, 4, 8, 4, 8, 4};
    return type < sizeof(kSizes) ? kSizes[type] : 0;
}

// The tags of IFD0 whose value is the offset of another IFD.
bool PointsToIfd(std::uint16_t tag)
{
    return tag == 0x8769 || tag == 0x8825 || tag == 0xA005 || tag == 0x014A;
}

// BYTE, ASCII and UNDEFINED: one byte per count, text as written.
bool IsTextType(std::uint16_t type)
{
    return type == 1 || type == kAscii || type == 7;
}

} // namespace

bool IsBlank(std::string_view value)
{
    return value.find_first_not_of(' ') == std::string_view::npos;
}

std::string_view ExifIfd0::Tiff() const
{
    // substr throws when the payload is shorter than the signature, so this is for use only once
    // Walk has stored a payload that begins with it.
    return std::string_view(m_payload).substr(kExifSignature.size());
}

ExifIfd0::Entry* ExifIfd0::EntryFor(ExifTextTag tag)
{
    const int s = Slot(tag);
    return s < 0 ? nullptr : &m_entries[s];
}

const ExifIfd0::Entry* ExifIfd0::EntryFor(ExifTextTag tag) const
{
    const int s = Slot(tag);
    return s < 0 ? nullptr : &m_entries[s];
}

MetaStatus ExifIfd0::Walk(std::string_view app1Payload)
{
    // Cleared before anything can fail, so that after a failed second walk Read and Update refuse
    // and do not serve the earlier payload's entries.
    m_walked = false;
    for (Entry& e : m_entries)
        e = Entry{};
    m_used.clear();
    m_starts.clear();
    if (app1Payload.substr(0, kExifSignature.size()) != kExifSignature)
        return MetaStatus::ExifNotTiff;
    try {
        m_payload.assign(app1Payload);
    } catch (const std::bad_alloc&) {
        return MetaStatus::OutOfMemory;
    }
    const std::string_view tiff = Tiff();

    // "II" 42 or "MM" 42, then the offset of IFD0.
    // Offsets are counted from the TIFF header, as TIFF counts them.
    ByteCursor c(tiff);
    std::string_view order;
    if (!c.Peek(2, order) || (order != "II" && order != "MM"))
        return MetaStatus::ExifNotTiff;
    m_big = order == "MM";
    std::uint16_t magic = 0;
    std::uint32_t ifd0 = 0;
    if (!c.Skip(2) || !c.U16(m_big, magic) || magic != 42 || !c.U32(m_big, ifd0))
        return MetaStatus::ExifNotTiff;

    // count(2), then count entries of tag(2) type(2) count(4) value(4),
    // then the offset of the next IFD (IFD1, the thumbnail's).
    std::uint16_t n = 0;
    if (ifd0 < 8 || !c.Seek(ifd0) || !c.U16(m_big, n))
        return MetaStatus::ExifUnwalkable;
    try {
        constexpr std::size_t kNoOwner = static_cast<std::size_t>(-1);
        m_used.push_back({0, 8, kNoOwner});
        // The entry table with its count and next-IFD offset: an IFD at 8 with two entries takes 2
        // + 24 + 4 bytes, so the range is 8 to 38, end excluded.
        m_used.push_back({ifd0, ifd0 + 2 + 12 * std::size_t{n} + 4, kNoOwner});
        for (std::uint16_t i = 0; i < n; ++i) {
            const std::size_t at = c.Offset();
            std::uint16_t tag = 0, type = 0;
            std::uint32_t count = 0, value = 0;
            if (!c.U16(m_big, tag) || !c.U16(m_big, type) || !c.U32(m_big, count) || !c.U32(m_big, value))
                return MetaStatus::ExifUnwalkable;
            // Where every value of more than four bytes lies (lenient about
            // the ones past the end: they are not ours to read).
            const std::size_t size = TypeSize(type);
            // Values that fit in four bytes stand in the entry and need no range: with size 2, a
            // count of 2 is skipped and 3 is noted. Comparing count with tiff.size() / size bounds
            // the product, so the end of the range cannot wrap.
            if (size && count > 4 / size && count <= tiff.size() / size && value <= tiff.size())
                m_used.push_back({value, value + std::size_t{count} * size, at});
            if (PointsToIfd(tag))
                m_starts.push_back(value);
            Record(tag, type, count, value, at);
        }
        // Data that end right after the entries are accepted; the offset is noted only when it is
        // there and not zero.
        std::uint32_t next = 0;
        if (c.U32(m_big, next) && next)
            m_starts.push_back(next);
    } catch (const std::bad_alloc&) {
        return MetaStatus::OutOfMemory;
    }
    // Read and Update index these bytes without a further check, so a text value outside the data
    // fails the whole walk. The subtraction comes after the first test and so cannot go below
    // zero.
    for (const Entry& e : m_entries)
        if (e.found && e.text && e.count > 4 && (e.value > tiff.size() || e.count > tiff.size() - e.value))
            return MetaStatus::ExifUnwalkable;
    m_walked = true;
    return MetaStatus::Ok;
}

void ExifIfd0::Record(std::uint16_t tag, std::uint16_t type, std::uint32_t count, std::uint32_t value,
                      std::size_t at)
{
    const int s = SlotOf(tag);
    if (s < 0 || m_entries[s].found) // a repeated tag: the first one counts, as readers take it
        return;
    Entry& e = m_entries[s];
    e.found = true;
    e.text = IsTextType(type);
    e.at = at;
    // An entry that is not text stays found, with count zero: Read reports it present with no
    // value, and Update answers ExifNotText.
    if (!e.text)
        return;
    e.count = count;
    // A short value stands in the entry itself, behind tag, type and count: an entry at 10 has its
    // text at 18.
    e.value = count <= 4 ? at + 8 : value;
}

bool ExifIfd0::Owns(const Entry& e) const
{
    if (e.count <= 4)
        return true; // the entry's own four bytes
    // Ranges exclude their end, so a value at 100 to 110 does not collide with one at 110 to 120.
    // Two entries that share bytes have different owners, so neither owns them.
    const std::size_t begin = e.value, end = e.value + e.count;
    for (const Range& r : m_used)
        if (r.owner != e.at && r.begin < end && begin < r.end)
            return false;
    // Only where such an IFD starts is known here, not how far it reaches.
    for (std::size_t start : m_starts)
        if (start >= begin && start < end)
            return false;
    return true;
}

ExifText ExifIfd0::Read(ExifTextTag tag) const
{
    ExifText out;
    const Entry* e = EntryFor(tag);
    if (!m_walked || !e || !e->found)
        return out;
    out.present = true;
    if (!e->text)
        return out;
    try {
        const std::string_view bytes = Tiff().substr(e->value, e->count);
        const std::size_t nul = bytes.find('\0');
        out.value.assign(bytes.substr(0, nul));
        // With "Ann\0Bo\0" the value is "Ann" and the editor "Bo"; without a zero byte there is no
        // editor's part.
        if (tag == ExifTextTag::Copyright && nul != std::string_view::npos) {
            const std::string_view rest = bytes.substr(nul + 1);
            out.editor.assign(rest.substr(0, rest.find('\0')));
        }
    } catch (const std::bad_alloc&) {
        return ExifText{};
    }
    return out;
}

void ExifIfd0::Put16(std::size_t at, std::uint16_t v)
{
    PutU16(reinterpret_cast<BYTE*>(m_payload.data() + kExifSignature.size() + at), m_big, v);
}

void ExifIfd0::Put32(std::size_t at, std::uint32_t v)
{
    PutU32(reinterpret_cast<BYTE*>(m_payload.data() + kExifSignature.size() + at), m_big, v);
}

MetaStatus ExifIfd0::Update(ExifTextTag tag, std::string_view value)
{
    Entry* e = EntryFor(tag);
    if (!m_walked || !e)
        return MetaStatus::ExifNotWalked;
    if (!e->found)
        return MetaStatus::ExifTagAbsent;
    if (!e->text)
        return MetaStatus::ExifNotText;
    if (value.find('\0') != std::string_view::npos)
        return MetaStatus::ExifValueHasNul;
    try {
        std::string bytes(value);
        if (tag == ExifTextTag::Copyright) {
            // "photographer\0editor\0": the editor's notice stays; with it,
            // an empty photographer's notice is a space.
            const std::string editor = Read(tag).editor;
            if (!editor.empty()) {
                if (bytes.empty())
                    bytes = " ";
                bytes.append(1, '\0').append(editor);
            }
        }
        // The terminator counts towards the size: "Ann" makes 4 bytes and fits in the entry,
        // "Anna" makes 5 and does not.
        bytes.append(1, '\0');
        const std::size_t n = bytes.size();
        const std::size_t sig = kExifSignature.size();
        // Both are settled before the entry changes, since they describe where the old value
        // stands.
        const bool wasInline = e->count <= 4;
        const bool owned = Owns(*e);

        std::size_t to = 0;
        std::string grown;
        if (n <= 4) {
            to = e->at + 8; // a value of up to four bytes lives in the entry
        } else if (!wasInline && owned && n <= e->count) {
            to = e->value;
        } else {
            // Behind everything, on a word boundary as TIFF wants offsets.
            const std::size_t tiffSize = m_payload.size() - sig;
            // TIFF data of 101 bytes get one pad byte, and the value goes to 102.
            const std::size_t pad = tiffSize & 1;
            if (m_payload.size() > kMaxExifPayload || pad + n > kMaxExifPayload - m_payload.size())
                return MetaStatus::ExifTooLarge;
            to = tiffSize + pad;
            // Growth happens in a copy that is swapped in afterwards, so running out of memory
            // here leaves m_payload as it was.
            grown = m_payload;
            grown.append(pad + n, '\0');
        }
        if (!grown.empty())
            m_payload.swap(grown);
        char* tiff = m_payload.data() + sig;
        if (!wasInline && owned && to != e->value)
            std::fill(tiff + e->value, tiff + e->value + e->count, '\0');
        // In place, the whole old extent is zeroed first: 6 new bytes over 20 old ones leave 14
        // zero bytes and no tail of the old text.
        const std::size_t room = n <= 4 ? 4 : (to == e->value ? e->count : n);
        std::fill(tiff + to, tiff + to + room, '\0');
        std::copy(bytes.begin(), bytes.end(), tiff + to);
        // The entry may have been BYTE or UNDEFINED; it is ASCII from now on.
        Put16(e->at + 2, kAscii);
        Put32(e->at + 4, static_cast<std::uint32_t>(n));
        // For a short value these four bytes already hold the text, and an offset would overwrite
        // it.
        if (n > 4)
            Put32(e->at + 8, static_cast<std::uint32_t>(to));
        // The value's bytes are its own now, wherever they are.
        for (Range& r : m_used)
            if (r.owner == e->at)
                r.begin = r.end = 0;
        if (n > 4)
            m_used.push_back({to, to + n, e->at});
        // The next update measures against this smaller count: after 20 bytes shrink to 6, a value
        // of 10 is appended even though the old room is still there.
        e->count = static_cast<std::uint32_t>(n);
        e->value = to;
        return MetaStatus::Ok;
    } catch (const std::bad_alloc&) {
        return MetaStatus::OutOfMemory;
    }
}

} // namespace meta
