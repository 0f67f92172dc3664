// SPDX-License-Identifier: MIT
#include "xml_scope.h"

#include <algorithm>
#include <utility>

namespace meta::xml {

namespace {

// Whether a declared prefix can name an element: an XML name without a
// colon (the bytes of a non-ASCII letter let through).
bool IsPrefix(std::string_view p)
{
    // The empty prefix of a default namespace is refused as well: ChoosePrefix's result is put
    // before a colon, which needs a name there.
    if (p.empty() || (p[0] >= '0' && p[0] <= '9') || p[0] == '-' || p[0] == '.')
        return false;
    return std::all_of(p.begin(), p.end(), [](char c) {
        const auto u = static_cast<unsigned char>(c);
        return u >= 0x80 || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
               c == '_' || c == '-' || c == '.';
    });
}

} // namespace

// Bindings are only appended, in the order of the attributes. A caller that leaves the element
// must drop them itself, or work on a copy of the scope.
void Bind(Scope& scope, const std::string& t, const Tag& tag)
{
    for (const Attr& a : tag.attrs) {
        if (a.qname == "xmlns")
            scope.push_back({"", DecodeAttribute(Slice(t, a.value))});
        else if (a.qname.compare(0, 6, "xmlns:") == 0)
            scope.push_back({a.qname.substr(6), DecodeAttribute(Slice(t, a.value))});
    }
}

// Searches from the back, so an inner declaration hides an outer one of the same prefix. The first
// match decides even when its URI is empty.
std::string Resolve(const Scope& scope, std::string_view prefix)
{
    for (auto it = scope.rbegin(); it != scope.rend(); ++it)
        if (it->prefix == prefix)
            return it->uri;
    return {};
}

std::string PrefixOf(std::string_view qname)
{
    const std::size_t colon = qname.find(':');
    return colon == std::string_view::npos ? std::string() : std::string(qname.substr(0, colon));
}

// "dc:title" gives "title"; a name without a colon comes back whole, where PrefixOf gives an empty
// string.
std::string LocalOf(std::string_view qname)
{
    const std::size_t colon = qname.find(':');
    return std::string(colon == std::string_view::npos ? qname : qname.substr(colon + 1));
}

std::string ConventionalPrefix(std::string_view ns)
{
    static constexpr std::pair<std::string_view, std::string_view> kKnown[] = {
        {"http://purl.org/dc/elements/1.1/", "dc"},
        {"http://ns.adobe.com/photoshop/1.0/", "photoshop"},
        {"http://iptc.org/std/Iptc4xmpCore/1.0/xmlns/", "Iptc4xmpCore"},
        {"http://iptc.org/std/Iptc4xmpExt/2008-02-29/", "Iptc4xmpExt"},
        {"http://ns.adobe.com/xap/1.0/rights/", "xmpRights"},
        {"http://ns.useplus.org/ldf/xmp/1.0/", "plus"},
    };
    for (const auto& [uri, prefix] : kKnown)
        if (uri == ns)
            return std::string(prefix);
    return "ns";
}

PrefixChoice ChoosePrefix(const Scope& scope, std::string_view ns, const std::string& text)
{
    // Resolve must lead back to the same namespace, or the prefix is hidden: with "a" bound to X
    // and further in to Y, "a" is no choice for X.
    PrefixChoice c;
    for (auto it = scope.rbegin(); it != scope.rend() && c.prefix.empty(); ++it)
        if (it->uri == ns && IsPrefix(it->prefix) && Resolve(scope, it->prefix) == ns)
            c.prefix = it->prefix;
    if (!c.prefix.empty())
        return c;
    const std::string base = ConventionalPrefix(ns);
    // If "dc" is taken, "dc1" is tried, then "dc2". The text search also hits longer names that
    // end in the prefix, which costs no more than a higher number.
    c.prefix = base;
    // A prefix the packet uses nowhere: one that only some element uses
    // unbound would take on this namespace too.
    for (int n = 1; !Resolve(scope, c.prefix).empty() || text.find(c.prefix + ":") != std::string::npos; ++n)
        c.prefix = base + std::to_string(n);
    c.declare = " xmlns:" + c.prefix + "=\"" + Escape(ns, '"') + "\"";
    return c;
}

} // namespace meta::xml
