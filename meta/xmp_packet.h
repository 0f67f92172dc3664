// SPDX-License-Identifier: MIT
// One XMP packet (the payload of the APP1 segment behind
// "http://ns.adobe.com/xap/1.0/\0"), parsed by the XMP toolkit: read
// properties by namespace, name and form, edit them, and write the packet
// back with every other part of it kept. It knows no IIM field: the caller
// says which property it means.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "meta_status.h"
#include "xmp_property.h"

namespace meta {

// The room for a packet in one APP1 segment.
inline constexpr std::size_t kMaxXmpPacket = 65502;

// What a packet holds for one property.
struct XmpValue {
    bool present = false;
    std::string text;               // Text, Date, LangAlt
    std::vector<std::string> items; // Seq, Bag
    friend bool operator==(const XmpValue&, const XmpValue&) = default;
};

// One node of a parsed packet as the toolkit iterates it: a property, an
// array item, a struct field or a qualifier.
struct XmpNode {
    std::string ns;   // the schema's namespace URI
    std::string path; // "dc:subject[2]", "dc:title[1]/?xml:lang"
    std::string value;
    std::uint32_t options = 0;
    friend bool operator==(const XmpNode&, const XmpNode&) = default;
};

class XmpPacket {
public:
    XmpPacket();
    ~XmpPacket();
    XmpPacket(XmpPacket&&) noexcept;
    XmpPacket& operator=(XmpPacket&&) noexcept;

    // Parses the packet bytes. A packet the toolkit cannot parse, or one it
    // would not keep whole (see XmpAltTextAmbiguous), is refused: the
    // caller should leave it byte for byte.
    MetaStatus Parse(std::string_view packet);
    bool Parsed() const;

    // The property's value as its form reads it. Lenient about a property
    // of another shape: a simple value read as an array is one item, an
    // array read as text is its first item (for LangAlt: x-default, else
    // the first item).
    XmpValue Read(const XmpProperty& property) const;
    bool Has(const XmpProperty& property) const;

    // Every node, in the toolkit's order; none when nothing was parsed.
    std::vector<XmpNode> Nodes() const;
    // Whether a node belongs to the top-level property (the property
    // itself, its items, fields and qualifiers).
    // A property named by a path ("CreatorContactInfo/Iptc4xmpCore:CiEmailWork",
    // "Licensor[1]/plus:LicensorURL") is a member of a structure: IsUnder
    // then means the member and its qualifiers.
    static bool IsUnder(const XmpNode& node, const XmpProperty& property);
    // Whether a node holds such a member: its structure, the array item
    // that is the structure, the array.
    static bool IsHolderOf(const XmpNode& node, const XmpProperty& property);

    // Text, Date: the simple value. LangAlt: the x-default item, every
    // other language kept. Seq, Bag: the array becomes this one item. An
    // empty value removes the property.
    MetaStatus SetText(const XmpProperty& property, std::string_view utf8);
    // Seq, Bag: the array is replaced by these items; none removes it.
    // Text, Date, LangAlt: the items' first one, as SetText.
    MetaStatus SetItems(const XmpProperty& property, const std::vector<std::string>& utf8);
    MetaStatus Remove(const XmpProperty& property);

    // The packet as the toolkit writes it (its x:xmptk names the toolkit),
    // with the usual 2 KB of padding for editing in place; without padding
    // when that does not fit in limit bytes; XmpTooLarge when even that does
    // not fit, and out is left as it was.
    MetaStatus Serialize(std::string& out, std::size_t limit = kMaxXmpPacket) const;

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

} // namespace meta
