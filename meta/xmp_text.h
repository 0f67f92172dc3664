// SPDX-License-Identifier: MIT
// An XMP packet as text: its mapped properties found in the RDF/XML where
// they stand, read, and edited where they change, every other byte of the
// packet kept. The XMP toolkit cleans a packet up when it parses and writes
// it again (it moves rdf:about="uuid:..." into xmpMM:InstanceID, drops
// exif:DateTimeDigitized, empties xmpMM:DerivedFrom, writes UTF-8 only), and
// those clean-ups cannot be turned off; so a save edits the text instead.
//
// The reading is lenient: a packet need not be well-formed XML as a whole
// (an envelope left open, a stray end tag around the RDF), only inside its
// rdf:RDF, where the properties stand and the edits go. That also gives
// the values, and an edit, of packets the toolkit refuses. The rdf:RDF is
// the one the toolkit reads (the first directly in an x:xmpmeta), else
// the first; text is read as XML reads it (line breaks, white space in an
// attribute, control characters as spaces).
//
// The pieces: xml_lex (lexing), xml_scope (namespaces), rdf_scan (the one
// scan, made at Load and kept), xmp_member, xmp_markup and the planners
// of xmp_plan.h (the edits, as an EditList).
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "meta_status.h"
#include "xmp_packet.h"
#include "xmp_property.h"

class EditList;

namespace meta {

enum class XmpEncoding { Utf8, Utf16Be, Utf16Le };

struct RdfScan;

// Loaded once, the packet keeps its scan: reads and edits go by it, an
// edit scans only the text it made. A copy shares the scan.
class XmpText {
public:
    // Takes the packet (UTF-8 or UTF-16, with or without a byte order
    // mark). XmpUnparsable when no rdf:RDF with a closing tag can be found
    // or a UTF-16 packet does not decode.
    MetaStatus Load(std::string_view packet);
    bool Loaded() const { return m_loaded; }
    XmpEncoding Encoding() const { return m_encoding; }

    // As XmpPacket::Read: a simple value read as a list is one item, an
    // array read as text its first item (a language alternative its
    // x-default item, else its first).
    XmpValue Read(const XmpProperty& property) const;
    bool Has(const XmpProperty& property) const;

    // Text, Date, LangAlt: the first item, or none to remove the property
    // (of a language alternative only the x-default item changes). Seq,
    // Bag: the array's items; items kept keep their bytes (and any
    // qualifiers). XmpEditFailed when the property's shape cannot be edited
    // as text (a struct in its place, say) or the packet has no
    // rdf:Description to take a new property.
    MetaStatus Set(const XmpProperty& property, const std::vector<std::string>& utf8);

    // The packet in its own encoding. Its padding (the white space before
    // the <?xpacket end=...?> the scan found) gives or takes what the edits took or gave, so
    // that the packet keeps its size where it can (unless keepSize is
    // false: a file of its own has no room to keep); XmpTooLarge when it
    // does not fit in limit bytes.
    MetaStatus Write(std::string& out, std::size_t limit = kMaxXmpPacket, bool keepSize = true) const;

    // The packet as UTF-8 text.
    const std::string& Utf8() const { return m_text; }

private:
    void Apply(const EditList& edits);

    std::string m_text;
    std::size_t m_originalSize = 0;
    XmpEncoding m_encoding = XmpEncoding::Utf8;
    bool m_bom = false;
    bool m_loaded = false;
    std::shared_ptr<const RdfScan> m_scan;
};

// A packet that holds only these properties (UTF-8), for a photo whose own
// packet cannot be read at all and is to be replaced.
struct XmpNewValue {
    XmpProperty property;
    std::vector<std::string> items;
};
std::string NewXmpPacket(const std::vector<XmpNewValue>& values);

} // namespace meta
