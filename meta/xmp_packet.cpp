// SPDX-License-Identifier: MIT
#include "xmp_packet.h"

#include <cstdint>
#include <new>

#include "text_codec.h"
#include "xmp_stand_in.h"
#include "xmp_toolkit.h"

namespace meta {

using toolkit::Doc;
using toolkit::Lib;
using toolkit::Session;
using toolkit::String;

struct XmpPacket::Impl {
    Doc doc;
    std::string standIn; // what the document holds for "x-default"
};

namespace {

constexpr std::string_view kRdfNamespace = "http://www.w3.org/1999/02/22-rdf-syntax-ns#";

// Refuses a null or empty namespace before the toolkit is asked. Callers check this first, so that
// an unregistered namespace gets its own outcome rather than a failed edit.
bool KnownNamespace(const char* ns)
{
    String prefix;
    return ns && *ns && Lib().namespace_prefix(ns, prefix.get());
}

// Toolkit arrays count from 1, so this asks for item 1, 2 and so on until one is missing; an
// absent array gives 0.
std::int32_t ItemCount(XmpPtr doc, const char* ns, const char* name)
{
    String v;
    std::int32_t n = 0;
    while (Lib().get_array_item(doc, ns, name, n + 1, v.get(), nullptr))
        ++n;
    return n;
}

// Whether a language alternative of two items has an item whose language
// reads x-default after all: the packet wrote it otherwise than in the
// bytes "x-default" (upper case, a character reference), so it escaped the
// stand-in, and the toolkit would merge the two. (The toolkit itself makes
// one-item alternatives with x-default of a plain dc:rights, dc:title or
// dc:description; those are harmless.)
bool HasMergeableXDefault(XmpPtr doc)
{
    XmpIteratorPtr it = Lib().iterator_new(doc, nullptr, nullptr, XmpIterOptions(0));
    if (!it)
        return false;
    String schema, path, value;
    bool found = false;
    static constexpr std::string_view kLang = "]/?xml:lang";
    while (!found && Lib().iterator_next(it, schema.get(), path.get(), value.get(), nullptr)) {
        const std::string p = path.str();
        if (value.str() != kXDefault || p.size() < kLang.size() ||
            p.compare(p.size() - kLang.size(), kLang.size(), kLang) != 0)
            continue;
        // The last '[' opens the index of the item that carries the language:
        // "dc:title[2]/?xml:lang" leaves "dc:title", whose items are then counted.
        const std::size_t open = p.rfind('[');
        if (open == std::string::npos)
            continue;
        found = ItemCount(doc, schema.str().c_str(), p.substr(0, open).c_str()) == 2;
    }
    Lib().iterator_free(it);
    return found;
}

// Whether the document holds anything at all.
bool HasAnyNode(XmpPtr doc)
{
    // An iterator that cannot be made reads as an empty document.
    XmpIteratorPtr it = Lib().iterator_new(doc, nullptr, nullptr, XmpIterOptions(0));
    if (!it)
        return false;
    String schema, path, value;
    const bool any = Lib().iterator_next(it, schema.get(), path.get(), value.get(), nullptr);
    Lib().iterator_free(it);
    return any;
}

std::string ItemPath(const char* name, std::int32_t index)
{
    return std::string(name) + "[" + std::to_string(index) + "]";
}

// The simple items of an array, in order.
std::vector<std::string> SimpleItems(XmpPtr doc, const char* ns, const char* name)
{
    // Items that are not simple are skipped, not ended at, so a position in the result need not
    // match the toolkit's index.
    std::vector<std::string> items;
    String v;
    std::uint32_t opts = 0;
    for (std::int32_t i = 1; Lib().get_array_item(doc, ns, name, i, v.get(), &opts); ++i)
        if (XMP_IS_PROP_SIMPLE(opts))
            items.push_back(v.str());
    return items;
}

// The index (from 1) of the x-default item of a language alternative, or 0:
// the stand-in, or an x-default that the toolkit made itself.
std::int32_t XDefaultIndex(XmpPtr doc, const char* ns, const char* name, const std::string& xDefault)
{
    // The first match wins. An item without a language is passed over, and 0 can mean "none"
    // because indexes start at 1.
    String v;
    for (std::int32_t i = 1; Lib().get_array_item(doc, ns, name, i, v.get(), nullptr); ++i) {
        String lang;
        if (Lib().get_property(doc, ns, (ItemPath(name, i) + "/?xml:lang").c_str(), lang.get(), nullptr) &&
            (lang.str() == xDefault || lang.str() == kXDefault))
            return i;
    }
    return 0;
}

MetaStatus CheckValue(std::string_view v, const std::string& standIn)
{
    if (v.find('\0') != std::string_view::npos)
        return MetaStatus::XmpValueHasNul;
    if (!IsValidUtf8(v))
        return MetaStatus::XmpValueNotUtf8;
    if (ContainsNoCase(v, standIn))
        return MetaStatus::XmpValueReserved;
    return MetaStatus::Ok;
}

// Runs an operation that may run out of memory in our own strings; the
// toolkit catches its own exceptions.
template <typename Fn> MetaStatus Guarded(Fn&& fn)
{
    // Only a failed allocation becomes a status; any other exception passes through.
    try {
        return fn();
    } catch (const std::bad_alloc&) {
        return MetaStatus::OutOfMemory;
    }
}

} // namespace

XmpPacket::XmpPacket() = default;
XmpPacket::~XmpPacket()
{
    if (m_impl) {
        Session s; // frees the document under the toolkit's lock
        m_impl.reset();
    }
}
XmpPacket::XmpPacket(XmpPacket&&) noexcept = default;
// The old document is freed under a Session of its own before the new one is taken over. The self
// check keeps a packet assigned to itself from losing its document.
XmpPacket& XmpPacket::operator=(XmpPacket&& o) noexcept
{
    if (this != &o) {
        if (m_impl) {
            Session s;
            m_impl.reset();
        }
        m_impl = std::move(o.m_impl);
    }
    return *this;
}

bool XmpPacket::Parsed() const
{
    return m_impl && m_impl->doc.get();
}

MetaStatus XmpPacket::Parse(std::string_view packet)
{
    return Guarded([&] {
        Session s;
        // The old document goes first, so a Parse that fails at any later step leaves the packet
        // unparsed, not with its former content.
        if (m_impl)
            m_impl.reset();
        if (!s.Ready())
            return MetaStatus::XmpToolkitUnavailable;
        // Built aside and moved into m_impl only after all checks. Being declared after the
        // Session, it is also freed before the Session ends when a check fails.
        auto impl = std::make_unique<Impl>();
        impl->standIn = PickStandIn(packet);
        if (impl->standIn.empty())
            return MetaStatus::XmpAltTextAmbiguous;
        // The swap has to come before the parse: the toolkit would already merge the items of a
        // two-item alternative while reading it.
        impl->doc.reset(toolkit::ParseNew(ReplaceAll(packet, kXDefault, impl->standIn)));
        if (!impl->doc.get())
            return MetaStatus::XmpUnparsable;
        // The toolkit takes text without any RDF as an empty packet; writing
        // that back would throw the text away.
        if (!HasAnyNode(impl->doc.get()) && packet.find(kRdfNamespace) == std::string_view::npos)
            return MetaStatus::XmpUnparsable;
        if (HasMergeableXDefault(impl->doc.get()))
            return MetaStatus::XmpAltTextAmbiguous;
        m_impl = std::move(impl);
        return MetaStatus::Ok;
    });
}

// `present` only says that the property exists. When its shape gives no text, as with a structure,
// `present` is true while text and items stay empty.
XmpValue XmpPacket::Read(const XmpProperty& p) const
{
    XmpValue out;
    if (!Parsed())
        return out;
    try {
        Session s;
        XmpPtr doc = m_impl->doc.get();
        if (!KnownNamespace(p.ns))
            return out;
        String v;
        std::uint32_t opts = 0;
        if (!Lib().get_property(doc, p.ns, p.name, v.get(), &opts))
            return out;
        out.present = true;
        const std::string& standIn = m_impl->standIn;
        const auto shown = [&](std::string t) { return ReplaceAll(t, standIn, kXDefault); };
        const bool list = p.form == XmpForm::Seq || p.form == XmpForm::Bag;
        // The stored shape need not be the one the property asks for. A list takes the simple
        // items of whatever array is there, and a single text takes one item of it.
        if (XMP_IS_PROP_ARRAY(opts)) {
            std::vector<std::string> items = SimpleItems(doc, p.ns, p.name);
            if (list) {
                for (auto& item : items)
                    out.items.push_back(shown(std::move(item)));
            } else if (p.form == XmpForm::LangAlt && XMP_IS_ARRAY_ALTTEXT(opts)) {
                const std::int32_t xd = XDefaultIndex(doc, p.ns, p.name, standIn);
                String item;
                // Without an x-default item the first item is shown.
                if (Lib().get_array_item(doc, p.ns, p.name, xd ? xd : 1, item.get(), nullptr))
                    out.text = shown(item.str());
            } else if (!items.empty()) {
                // Any other array read as a single text gives its first simple item.
                out.text = shown(std::move(items.front()));
            }
        } else if (XMP_IS_PROP_SIMPLE(opts)) {
            // A plain value where a list is expected becomes a list of one.
            if (list)
                out.items.push_back(shown(v.str()));
            else
                out.text = shown(v.str());
        }
    } catch (const std::bad_alloc&) {
        // A fresh value drops what was already filled in, so running out of memory looks the same
        // as an absent property.
        return XmpValue{};
    }
    return out;
}

bool XmpPacket::Has(const XmpProperty& p) const
{
    if (!Parsed())
        return false;
    Session s;
    return KnownNamespace(p.ns) && Lib().has_property(m_impl->doc.get(), p.ns, p.name);
}

// Lists the nodes in the iterator's order. An unparsed packet and an iterator that cannot be made
// both give an empty list.
std::vector<XmpNode> XmpPacket::Nodes() const
{
    std::vector<XmpNode> out;
    if (!Parsed())
        return out;
    Session s;
    XmpIteratorPtr it = Lib().iterator_new(m_impl->doc.get(), nullptr, nullptr, XmpIterOptions(0));
    if (!it)
        return out;
    String schema, path, value;
    std::uint32_t opts = 0;
    while (Lib().iterator_next(it, schema.get(), path.get(), value.get(), &opts))
        out.push_back({schema.str(), path.str(), ReplaceAll(value.str(), m_impl->standIn, kXDefault), opts});
    Lib().iterator_free(it);
    return out;
}

namespace {

// The node's path behind its first prefix: "dc:subject[2]" gives
// "subject[2]"; npos when it has none.
std::size_t NameAt(const XmpNode& node, const XmpProperty& p)
{
    if (node.ns != p.ns)
        return std::string::npos;
    const std::size_t colon = node.path.find(':');
    return colon == std::string::npos ? colon : colon + 1;
}

} // namespace

bool XmpPacket::IsUnder(const XmpNode& node, const XmpProperty& p)
{
    const std::size_t at = NameAt(node, p);
    if (at == std::string::npos)
        return false;
    // The property (or, for a member's path, the member), then its end or
    // what lies beneath it.
    const std::string_view name = p.name;
    if (node.path.compare(at, name.size(), name) != 0)
        return false;
    // The character behind the name decides: for "subject", "dc:subject[2]" matches from 3 to 10
    // and goes on with '[', so it is under it; a longer name that merely starts with "subject"
    // goes on with a letter and is not.
    const std::size_t end = at + name.size();
    return end == node.path.size() || node.path[end] == '[' || node.path[end] == '/';
}

// True for the nodes that exist only to contain a member; for a path without a '/' there are none.
bool XmpPacket::IsHolderOf(const XmpNode& node, const XmpProperty& p)
{
    const std::size_t at = NameAt(node, p);
    const std::string_view name = p.name;
    const std::size_t slash = name.find('/');
    if (at == std::string::npos || slash == std::string_view::npos)
        return false;
    const std::string_view rest = std::string_view(node.path).substr(at);
    std::string_view holder = name.substr(0, slash);
    if (rest == holder)
        return true;
    // For "Array[1]/prefix:Member" the holder is "Array[1]", matched above; here the index is cut
    // off so that "Array" matches too. "Array[2]" matches neither.
    const std::size_t open = holder.rfind('[');
    return open != std::string_view::npos && rest == holder.substr(0, open);
}

MetaStatus XmpPacket::Remove(const XmpProperty& p)
{
    if (!Parsed())
        return MetaStatus::XmpNotParsed;
    Session s;
    if (!KnownNamespace(p.ns))
        return MetaStatus::XmpUnknownNamespace;
    return Lib().delete_property(m_impl->doc.get(), p.ns, p.name) ? MetaStatus::Ok
                                                                  : MetaStatus::XmpEditFailed;
}

MetaStatus XmpPacket::SetText(const XmpProperty& p, std::string_view utf8)
{
    // List forms go to SetItems, which sends the other forms back here. The two tests are exact
    // opposites, so a call is handed over at most once. An empty text becomes an empty list, which
    // removes the property.
    if (p.form == XmpForm::Seq || p.form == XmpForm::Bag)
        return SetItems(p, utf8.empty() ? std::vector<std::string>{}
                                        : std::vector<std::string>{std::string(utf8)});
    if (!Parsed())
        return MetaStatus::XmpNotParsed;
    if (const MetaStatus c = CheckValue(utf8, m_impl->standIn); c != MetaStatus::Ok)
        return c;
    // Setting an empty text removes the whole property, with every language of an alternative.
    if (utf8.empty())
        return Remove(p);
    return Guarded([&] {
        Session s;
        XmpPtr doc = m_impl->doc.get();
        if (!KnownNamespace(p.ns))
            return MetaStatus::XmpUnknownNamespace;
        const std::string value(utf8);
        String old;
        std::uint32_t opts = 0;
        // What stands there now, and its shape in `opts`, decides between changing it in place and
        // replacing it.
        const bool present = Lib().get_property(doc, p.ns, p.name, old.get(), &opts);
        bool ok = false;
        const char* xDefault = m_impl->standIn.c_str();
        // Addresses the language of item 1, so it may be used only once the new text is the first
        // item.
        const std::string firstLang = ItemPath(p.name, 1) + "/?xml:lang";
        if (p.form == XmpForm::LangAlt) {
            // Items by hand rather than the toolkit's localized-text call,
            // which also rewrites other items that hold the same text.
            if (present && XMP_IS_ARRAY_ALTTEXT(opts)) {
                if (const std::int32_t xd = XDefaultIndex(doc, p.ns, p.name, m_impl->standIn)) {
                    // Only the x-default item's text changes; items in other languages stay.
                    ok = Lib().set_array_item(doc, p.ns, p.name, xd, value.c_str(), 0);
                } else {
                    // The order matters: the new item has to be in first place before its language
                    // is set, or the language of the former first item would be overwritten.
                    ok = Lib().set_array_item(doc, p.ns, p.name, 1, value.c_str(),
                                              XMP_PROP_ARRAY_INSERT_BEFORE) &&
                         Lib().set_property(doc, p.ns, firstLang.c_str(), xDefault, 0);
                }
            } else {
                constexpr std::uint32_t kAltText = XMP_PROP_VALUE_IS_ARRAY | XMP_PROP_ARRAY_IS_ORDERED |
                                                   XMP_PROP_ARRAY_IS_ALT | XMP_PROP_ARRAY_IS_ALTTEXT;
                // Whatever else stood there is deleted first, so the appended item is number 1 and
                // firstLang reaches it. The chain stops at the first failure, and steps already
                // done are not undone.
                ok = (!present || Lib().delete_property(doc, p.ns, p.name)) &&
                     Lib().append_array_item(doc, p.ns, p.name, kAltText, value.c_str(), 0) &&
                     Lib().set_property(doc, p.ns, firstLang.c_str(), xDefault, 0);
            }
        } else {
            // A simple value is overwritten in place; an array or a structure is deleted first.
            ok = (!present || XMP_IS_PROP_SIMPLE(opts) || Lib().delete_property(doc, p.ns, p.name)) &&
                 Lib().set_property(doc, p.ns, p.name, value.c_str(), 0);
        }
        return ok ? MetaStatus::Ok : MetaStatus::XmpEditFailed;
    });
}

MetaStatus XmpPacket::SetItems(const XmpProperty& p, const std::vector<std::string>& utf8)
{
    // The other forms hold one value, so only the first item is used and the rest are dropped.
    if (p.form != XmpForm::Seq && p.form != XmpForm::Bag)
        return utf8.empty() ? Remove(p) : SetText(p, utf8.front());
    if (!Parsed())
        return MetaStatus::XmpNotParsed;
    // Every item is checked before the old array is deleted, so a refused value leaves the
    // document as it was.
    for (const auto& item : utf8)
        if (const MetaStatus c = CheckValue(item, m_impl->standIn); c != MetaStatus::Ok)
            return c;
    return Guarded([&] {
        Session s;
        XmpPtr doc = m_impl->doc.get();
        if (!KnownNamespace(p.ns))
            return MetaStatus::XmpUnknownNamespace;
        // The array is rebuilt from nothing, so an empty list leaves the property removed. If an
        // append fails later, the items added up to then stay in the document.
        if (!Lib().delete_property(doc, p.ns, p.name))
            return MetaStatus::XmpEditFailed;
        // Seq and Bag differ only in the ordered flag.
        const std::uint32_t arrayOpts = p.form == XmpForm::Seq
                                            ? XMP_PROP_VALUE_IS_ARRAY | XMP_PROP_ARRAY_IS_ORDERED
                                            : XMP_PROP_VALUE_IS_ARRAY;
        for (const auto& item : utf8)
            if (!Lib().append_array_item(doc, p.ns, p.name, arrayOpts, item.c_str(), 0))
                return MetaStatus::XmpEditFailed;
        return MetaStatus::Ok;
    });
}

// `out` is written only on success. The limit counts the padding too and is inclusive.
MetaStatus XmpPacket::Serialize(std::string& out, std::size_t limit) const
{
    if (!Parsed())
        return MetaStatus::XmpNotParsed;
    return Guarded([&] {
        Session s;
        String text;
        // Padding 0 asks for the toolkit's usual amount; 1 is the least it
        // writes.
        for (const std::uint32_t padding : {0u, 1u}) {
            // The second round runs only when the text with the usual padding was over the limit.
            if (!Lib().serialize(m_impl->doc.get(), text.get(), 0, padding))
                return MetaStatus::XmpSerializeFailed;
            // The stand-in is as long as "x-default": the size holds.
            if (Lib().string_len(text.get()) <= limit) {
                // The toolkit does not escape everything it writes (a
                // quote in a namespace URI, say): a packet that does not
                // parse again is never handed out.
                const std::string written = text.str();
                // The parsed copy is only a test and is freed at once, still within the Session.
                if (!Doc(toolkit::ParseNew(written)).get())
                    return MetaStatus::XmpSerializeFailed;
                out = ReplaceAll(written, m_impl->standIn, kXDefault);
                return MetaStatus::Ok;
            }
        }
        // Reached only when the text is over the limit even with the least padding.
        return MetaStatus::XmpTooLarge;
    });
}

} // namespace meta
