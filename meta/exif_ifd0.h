// SPDX-License-Identifier: MIT
// The three text tags of Exif IFD0 that carry a caption, a creator and a
// copyright: read them, and update one without moving any other offset of
// the Exif data (maker notes keep pointing where they pointed).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "meta_status.h"

namespace meta {

// The room for the payload of one APP1 segment ("Exif\0\0" and the TIFF
// data): 65,535 bytes of segment less its length field.
inline constexpr std::size_t kMaxExifPayload = 65533;

enum class ExifTextTag : std::uint16_t {
    ImageDescription = 0x010E,
    Artist = 0x013B,
    Copyright = 0x8298,
};

struct ExifText {
    bool present = false;
    // The text up to its first zero byte. For Copyright: the photographer's
    // notice, which is a single space when only the editor's is given.
    std::string value;
    // Copyright only: the editor's notice, after the first zero byte.
    std::string editor;
};

// Whether a value is empty or spaces only (such a tag says nothing).
bool IsBlank(std::string_view value);

class ExifIfd0 {
public:
    // Walks IFD0 of the payload of an Exif APP1 segment, which it copies.
    // ExifNotTiff or ExifUnwalkable when it cannot (the caller leaves the
    // segment as it was).
    MetaStatus Walk(std::string_view app1Payload);

    ExifText Read(ExifTextTag tag) const;

    // Sets the tag's text (ASCII, or UTF-8 as exiftool writes it; no zero
    // byte). In place, padded with zero bytes, when it fits the old value's
    // bytes and those bytes are the tag's own; else appended at the end of
    // the TIFF data with the entry pointed at it. The bytes of a value moved
    // away are cleared when they were its own. Bytes are a tag's own when
    // they overlap neither the TIFF header, nor IFD0's entries, nor another
    // IFD0 value, nor the start of an IFD that IFD0 points to. For
    // Copyright, the editor's notice is kept behind the new one. A tag the
    // IFD lacks is not added (ExifTagAbsent). On any refusal the payload is
    // left as it was.
    MetaStatus Update(ExifTextTag tag, std::string_view value);

    // The payload with the updates made.
    const std::string& Payload() const { return m_payload; }

private:
    struct Entry {
        bool found = false;
        bool text = false;
        std::size_t at = 0; // the entry's offset in the TIFF data
        std::uint32_t count = 0;
        std::size_t value = 0; // the value's offset in the TIFF data
    };
    struct Range {
        std::size_t begin, end; // in the TIFF data
        std::size_t owner;      // the entry's offset
    };
    bool Owns(const Entry& e) const;
    void Record(std::uint16_t tag, std::uint16_t type, std::uint32_t count, std::uint32_t value,
                std::size_t at);
    Entry* EntryFor(ExifTextTag tag);
    const Entry* EntryFor(ExifTextTag tag) const;
    std::string_view Tiff() const;
    void Put16(std::size_t at, std::uint16_t v);
    void Put32(std::size_t at, std::uint32_t v);

    std::string m_payload;
    bool m_walked = false;
    bool m_big = false;
    Entry m_entries[3];
    std::vector<Range> m_used;         // header, entries, every value of IFD0
    std::vector<std::size_t> m_starts; // IFDs that IFD0 points to
};

} // namespace meta
