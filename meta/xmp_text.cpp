// SPDX-License-Identifier: MIT
#include "xmp_text.h"

#include <algorithm>
#include <new>

#include "edit_list.h"
#include "rdf_scan.h"
#include "text_codec.h"
#include "xmp_member.h"
#include "xmp_plan.h"

namespace meta {

// The scan of the text, and the text as it was scanned where that differs
// (control characters as spaces): a structure's members are read and
// edited on the latter.
struct RdfScan {
    rdf::Scan scan;
    std::string spaced;
    // Set when rdf::IsControl matches a byte of the text; spaced stays empty otherwise, so clean
    // text is not copied.
    bool control = false;

    // Returns a reference to the argument or to spaced, so neither may go away while it is in use.
    // The argument must be the very text this scan was made from.
    const std::string& Scanned(const std::string& text) const { return control ? spaced : text; }
};

namespace {

// Built in full, then handed out as const, since copies of an XmpText point at the same scan.
std::shared_ptr<const RdfScan> ScanOf(const std::string& text)
{
    auto kept = std::make_shared<RdfScan>();
    kept->control = std::any_of(text.begin(), text.end(), rdf::IsControl);
    if (kept->control)
        kept->spaced = rdf::AsScanned(text);
    kept->scan = rdf::ScanRdf(kept->Scanned(text));
    return kept;
}

// The order of the tests picks the status: a value with both a NUL and broken UTF-8 is reported as
// XmpValueHasNul.
MetaStatus CheckValue(std::string_view v)
{
    if (v.find('\0') != std::string_view::npos)
        return MetaStatus::XmpValueHasNul;
    if (!IsValidUtf8(v))
        return MetaStatus::XmpValueNotUtf8;
    if (std::any_of(v.begin(), v.end(), rdf::IsControl))
        return MetaStatus::XmpValueNotXml;
    return MetaStatus::Ok;
}

// Goes in two steps, first the place that should hold the structure, then the member inside it.
// Anything but a structure there reads as absent.
XmpValue ReadMember(const RdfScan& kept, const std::string& text, const XmpProperty& p,
                    const rdf::MemberPath& path)
{
    XmpValue out;
    const rdf::MemberSite site = rdf::FindMember(kept.Scanned(text), kept.scan, p, path);
    if (site.view.held != rdf::Held::Struct)
        return out;
    const rdf::Prop* m = rdf::FindMemberIn(site.view, p, path);
    if (!m)
        return out;
    out.present = true;
    // A member of shape Other is reported as present with no value, so a caller can tell it from a
    // missing one.
    if (m->shape != rdf::Shape::Other) {
        if (p.form == XmpForm::Seq || p.form == XmpForm::Bag)
            out.items.push_back(m->text);
        else
            out.text = m->text;
    }
    return out;
}

} // namespace

MetaStatus XmpText::Load(std::string_view packet)
{
    try {
        // Cleared first and set again only at the very end, so that a return or bad_alloc on the
        // way leaves the object unloaded.
        m_loaded = false;
        m_scan.reset();
        m_text.clear();
        m_bom = false;
        // In bytes of the packet's own encoding, byte order mark included; Write measures its
        // result the same way.
        m_originalSize = packet.size();
        m_encoding = XmpEncoding::Utf8;
        std::string_view body = packet;
        const auto at = [&](std::size_t i) { return static_cast<unsigned char>(packet[i]); };
        // Without a mark, the zero half of a leading ASCII character decides: '<' is 00 3C in
        // big-endian and 3C 00 in little-endian UTF-16.
        if (packet.size() >= 2 && ((at(0) == 0xFE && at(1) == 0xFF) || (at(0) == 0 && at(1) != 0))) {
            m_encoding = XmpEncoding::Utf16Be;
        } else if (packet.size() >= 2 && ((at(0) == 0xFF && at(1) == 0xFE) || (at(0) != 0 && at(1) == 0))) {
            m_encoding = XmpEncoding::Utf16Le;
        }
        if (m_encoding != XmpEncoding::Utf8) {
            // The mark is taken off before decoding and remembered, so that Write can put it back.
            m_bom = at(0) == 0xFE || at(0) == 0xFF;
            if (m_bom)
                body.remove_prefix(2);
            // The little-endian UTF-32 mark FF FE 00 00 begins with the UTF-16 one, so it has
            // passed the test above and is turned away here.
            if (packet.size() >= 4 && at(0) == 0xFF && at(1) == 0xFE && at(2) == 0 && at(3) == 0)
                return MetaStatus::XmpUnparsable; // UTF-32
            if (!Utf16ToUtf8(body, m_encoding == XmpEncoding::Utf16Be, m_text))
                return MetaStatus::XmpUnparsable;
        } else {
            // Bytes that are no UTF-8 outside the values edited stay as they
            // are: the edits touch only the properties they change, and the
            // toolkit reads such packets too.
            m_text.assign(packet);
        }
        m_scan = ScanOf(m_text);
        if (!m_scan->scan.ok) {
            m_scan.reset();
            return MetaStatus::XmpUnparsable;
        }
        // From here on m_scan is not null; the other methods check only this flag before they use
        // it.
        m_loaded = true;
        return MetaStatus::Ok;
    } catch (const std::bad_alloc&) {
        return MetaStatus::OutOfMemory;
    }
}

XmpValue XmpText::Read(const XmpProperty& p) const
{
    XmpValue out;
    if (!m_loaded)
        return out;
    if (const rdf::MemberPath path = rdf::PathOf(p); path.member)
        return ReadMember(*m_scan, m_text, p, path);
    const rdf::Prop* prop = rdf::FindProp(m_scan->scan, p.ns, p.name);
    if (!prop)
        return out;
    out.present = true;
    const bool list = p.form == XmpForm::Seq || p.form == XmpForm::Bag;
    switch (prop->shape) {
    case rdf::Shape::Attr:
    case rdf::Shape::Simple:
        if (list)
            out.items.push_back(prop->text);
        else
            out.text = prop->text;
        break;
    case rdf::Shape::Array:
        if (list) {
            // Items that are not simple are skipped, so a present array can still give an empty
            // list.
            for (const rdf::Item& i : prop->items)
                if (i.simple)
                    out.items.push_back(i.value);
        } else {
            // The x-default item is looked for only when a language alternative is asked for and
            // the array really is an Alt; otherwise the first simple item is taken.
            const rdf::Item* i =
                p.form == XmpForm::LangAlt && prop->arrayKind == "Alt" ? rdf::XDefaultItem(*prop) : nullptr;
            if (!i)
                i = rdf::FirstSimpleItem(*prop);
            if (i)
                out.text = i->value;
        }
        break;
    case rdf::Shape::Other: break;
    }
    return out;
}

bool XmpText::Has(const XmpProperty& p) const
{
    // Read does its own check for a loaded packet, so this branch needs none.
    if (rdf::PathOf(p).member)
        return Read(p).present;
    return m_loaded && rdf::FindProp(m_scan->scan, p.ns, p.name) != nullptr;
}

MetaStatus XmpText::Set(const XmpProperty& p, const std::vector<std::string>& values)
{
    if (!m_loaded)
        return MetaStatus::XmpNotParsed;
    // All values are checked before anything is planned, so one bad value leaves the packet as it
    // was.
    for (const std::string& v : values)
        if (const MetaStatus c = CheckValue(v); c != MetaStatus::Ok)
            return c;
    try {
        const rdf::MemberPath path = rdf::PathOf(p);
        // A member takes one value: the first, or null to remove it. Its edits are planned on the
        // scanned text but applied to m_text, so both must have every byte at the same offset.
        const rdf::XmpEditPlan plan =
            path.member ? rdf::PlanMemberEdit(m_scan->Scanned(m_text), m_scan->scan, p, path,
                                              values.empty() ? nullptr : &values.front())
                        : rdf::PlanPropertyEdit(m_text, m_scan->scan, p, values);
        if (plan.status != MetaStatus::Ok)
            return plan.status;
        Apply(plan.edits);
        return MetaStatus::Ok;
    } catch (const std::bad_alloc&) {
        return MetaStatus::OutOfMemory;
    }
}

void XmpText::Apply(const EditList& edits)
{
    if (edits.Empty())
        return;
    // The new text and its scan are finished before either member changes. If memory runs out
    // here, the old pair still matches; the moves below do not allocate. Copies of this object
    // keep the old scan.
    std::string text = edits.Apply(m_text);
    std::shared_ptr<const RdfScan> scan = ScanOf(text);
    m_text = std::move(text);
    m_scan = std::move(scan);
}

MetaStatus XmpText::Write(std::string& out, std::size_t limit, bool keepSize) const
{
    if (!m_loaded)
        return MetaStatus::XmpNotParsed;
    try {
        // Padding is adjusted on a copy, so m_text stays as edited and repeated calls start from
        // the same state.
        std::string text = m_text;
        // Bytes that one padding character takes in the output; it turns a difference in bytes
        // into a number of characters.
        const std::size_t unit = m_encoding == XmpEncoding::Utf8 ? 1 : 2;
        const std::size_t bom = m_bom ? 2 : 0;
        const std::size_t size = (m_encoding == XmpEncoding::Utf8 ? text.size() : Utf16Size(text)) + bom;
        // The padding: the white space before the trailer, where the scan
        // found one (not text that only reads like one, inside another
        // instruction or a comment).
        const std::size_t trailer = m_scan->scan.trailer;
        if (keepSize && trailer != rdf::kNone) {
            const xml::Range pad = xml::LeadOf(text, trailer);
            if (size > m_originalSize) {
                // A UTF-8 packet of 4000 bytes edited to 4030 loses 30 characters of padding; in
                // UTF-16 the same 30 bytes are 15 characters. With only 10 to take in UTF-8, the
                // packet grows to 4020.
                const std::size_t take = std::min((size - m_originalSize) / unit, pad.end - pad.begin);
                text.erase(trailer - take, take);
            } else if (size < m_originalSize) {
                // The other way round, 3970 bytes against 4000 gets 30 spaces, or 15 in UTF-16.
                text.insert(trailer, (m_originalSize - size) / unit, ' ');
            }
        }
        std::string encoded;
        if (m_encoding == XmpEncoding::Utf8) {
            encoded = std::move(text);
        } else {
            const bool big = m_encoding == XmpEncoding::Utf16Be;
            if (m_bom)
                encoded = big ? std::string("\xFE\xFF", 2) : std::string("\xFF\xFE", 2);
            encoded += Utf8ToUtf16(text, big);
        }
        // Checked on the encoded bytes, after padding; out is not touched when they do not fit.
        if (encoded.size() > limit)
            return MetaStatus::XmpTooLarge;
        out = std::move(encoded);
        return MetaStatus::Ok;
    } catch (const std::bad_alloc&) {
        return MetaStatus::OutOfMemory;
    }
}

std::string NewXmpPacket(const std::vector<XmpNewValue>& values)
{
    // The empty rdf:Description matters: Set needs one to take a new property.
    static constexpr std::string_view kEmpty =
        "<?xpacket begin=\"\xEF\xBB\xBF\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?>\n"
        "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\">\n"
        " <rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">\n"
        "  <rdf:Description rdf:about=\"\"/>\n"
        " </rdf:RDF>\n"
        "</x:xmpmeta>\n"
        "<?xpacket end=\"w\"?>";
    XmpText t;
    t.Load(kEmpty);
    for (const XmpNewValue& v : values)
        t.Set(v.property, v.items);
    // A copy, since the padding goes straight into the text and not through Write: 2047 spaces and
    // a line break, 2048 bytes, which keep the trailer on a line of its own.
    std::string padded = t.Utf8();
    // The usual room for edits in place.
    padded.insert(padded.rfind("<?xpacket end="), std::string(2047, ' ') + "\n");
    return padded;
}

} // namespace meta
