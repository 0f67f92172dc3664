// SPDX-License-Identifier: MIT
#include "xmp_text.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <new>

#include "edit_list.h"
#include "text_codec.h"

namespace meta {

namespace {

constexpr std::string_view kRdf = "http://www.w3.org/1999/02/22-rdf-syntax-ns#";
constexpr std::size_t kNone = std::string::npos;

struct Range {
    std::size_t begin = 0, end = 0;
};

struct Item {
    Range lead;    // the white space before the item
    Range whole;   // <rdf:li ...> to the end of </rdf:li>
    Range content; // between the tags
    bool simple = true;
    bool selfClosed = false;
    std::string lang;
    std::string value;
};

enum class Shape {
    Attr,   // prefix:name="value" on the rdf:Description
    Simple, // <prefix:name>value</prefix:name>
    Array,  // <prefix:name><rdf:Bag|Seq|Alt><rdf:li>...
    Other,  // a struct, a resource, mixed content: not edited as text
};

struct Prop {
    std::string ns, name, qname;
    Shape shape = Shape::Simple;
    Range lead;  // the white space before it
    Range whole; // the attribute, or the element from '<' to behind its end tag
    Range value; // the attribute's value between its quotes, or the content
    char quote = '"';
    bool selfClosed = false;
    std::string text; // a simple value, decoded
    std::string arrayKind;
    Range inner; // an array: between its start and end tags
    std::vector<Item> items;
};

struct Binding {
    std::string prefix, uri;
};

struct Desc {
    std::string qname;
    Range open; // the start tag
    bool selfClosed = false;
    std::size_t closeStart = kNone;
    std::vector<Binding> scope; // in scope inside its start tag, innermost last
    Range lead;
    std::vector<Prop> props;
    std::size_t lastChildLead = kNone; // where the white space before its last child starts
    std::size_t lastChildStart = kNone;
};

struct Scan {
    bool ok = false;
    std::vector<Desc> descs;
    std::size_t rdfOpenEnd = kNone, rdfClose = kNone;
    std::string rdfPrefix = "rdf";
    std::vector<Binding> rdfScope;
    Range rdfLead;
};

bool IsSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

bool IsNameEnd(char c)
{
    return IsSpace(c) || c == '>' || c == '/' || c == '=';
}

// Character data with its references resolved. Lenient: an unknown or
// broken reference stays as written.
std::string Decode(std::string_view raw)
{
    std::string out;
    out.reserve(raw.size());
    for (std::size_t i = 0; i < raw.size(); ++i) {
        if (raw[i] != '&') {
            out += raw[i];
            continue;
        }
        const std::size_t semi = raw.find(';', i);
        if (semi == std::string_view::npos || semi - i > 12) {
            out += raw[i];
            continue;
        }
        const std::string_view ref = raw.substr(i + 1, semi - i - 1);
        std::uint32_t cp = 0;
        bool ok = true;
        if (ref == "lt")
            cp = '<';
        else if (ref == "gt")
            cp = '>';
        else if (ref == "amp")
            cp = '&';
        else if (ref == "quot")
            cp = '"';
        else if (ref == "apos")
            cp = '\'';
        else if (ref.size() > 1 && ref[0] == '#') {
            const bool hex = ref[1] == 'x';
            const std::string_view digits = ref.substr(hex ? 2 : 1);
            ok = !digits.empty();
            for (char c : digits) {
                std::uint32_t d = 0;
                if (c >= '0' && c <= '9')
                    d = static_cast<std::uint32_t>(c - '0');
                else if (hex && c >= 'a' && c <= 'f')
                    d = static_cast<std::uint32_t>(c - 'a' + 10);
                else if (hex && c >= 'A' && c <= 'F')
                    d = static_cast<std::uint32_t>(c - 'A' + 10);
                else
                    ok = false;
                cp = cp * (hex ? 16 : 10) + d;
                if (cp > 0x10FFFF)
                    ok = false;
            }
            if (cp == 0 || (cp >= 0xD800 && cp <= 0xDFFF))
                ok = false;
        } else {
            ok = false;
        }
        if (!ok) {
            out += raw[i];
            continue;
        }
        AppendUtf8(out, cp);
        i = semi;
    }
    return out;
}

std::string Escape(std::string_view v, char quote = 0)
{
    std::string out;
    out.reserve(v.size());
    for (char c : v) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += quote == '"' ? "&quot;" : "\""; break;
        case '\'': out += quote == '\'' ? "&apos;" : "'"; break;
        // XML reads a carriage return as a line feed, and white space in an
        // attribute as a space: as references they stay what they are.
        case '\r': out += "&#xD;"; break;
        case '\n': out += quote ? "&#xA;" : "\n"; break;
        case '\t': out += quote ? "&#x9;" : "\t"; break;
        default: out += c;
        }
    }
    return out;
}

std::string Lower(std::string s)
{
    for (char& c : s)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return s;
}

// Whether a declared prefix can name an element: an XML name without a
// colon (the bytes of a non-ASCII letter let through).
bool IsPrefix(std::string_view p)
{
    if (p.empty() || (p[0] >= '0' && p[0] <= '9') || p[0] == '-' || p[0] == '.')
        return false;
    return std::all_of(p.begin(), p.end(), [](char c) {
        const auto u = static_cast<unsigned char>(c);
        return u >= 0x80 || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
               c == '_' || c == '-' || c == '.';
    });
}

std::string Resolve(const std::vector<Binding>& scope, std::string_view prefix)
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

std::string LocalOf(std::string_view qname)
{
    const std::size_t colon = qname.find(':');
    return std::string(colon == std::string_view::npos ? qname : qname.substr(colon + 1));
}

struct Attr {
    std::string qname;
    Range whole, value; // whole from the white space before the name
    char quote = '"';
};

struct Tag {
    std::string qname;
    std::vector<Attr> attrs;
    Range whole;
    bool selfClosed = false;
    std::size_t closeAt = 0; // where "/>" or ">" starts
};

// A start tag at t[at] == '<'. False when it is broken: nothing behind it
// can be located.
bool ReadTag(const std::string& t, std::size_t at, Tag& tag)
{
    std::size_t p = at + 1;
    while (p < t.size() && !IsNameEnd(t[p]))
        ++p;
    tag.qname = t.substr(at + 1, p - at - 1);
    if (tag.qname.empty())
        return false;
    for (;;) {
        const std::size_t spaceAt = p;
        while (p < t.size() && IsSpace(t[p]))
            ++p;
        if (p >= t.size())
            return false;
        if (t[p] == '>' || (t[p] == '/' && p + 1 < t.size() && t[p + 1] == '>')) {
            tag.selfClosed = t[p] == '/';
            tag.closeAt = p;
            tag.whole = {at, p + (tag.selfClosed ? 2 : 1)};
            return true;
        }
        if (p == spaceAt)
            return false; // attributes are parted by white space
        Attr a;
        a.whole.begin = spaceAt;
        const std::size_t nameAt = p;
        while (p < t.size() && !IsNameEnd(t[p]))
            ++p;
        a.qname = t.substr(nameAt, p - nameAt);
        while (p < t.size() && IsSpace(t[p]))
            ++p;
        if (a.qname.empty() || p >= t.size() || t[p] != '=')
            return false;
        ++p;
        while (p < t.size() && IsSpace(t[p]))
            ++p;
        if (p >= t.size() || (t[p] != '"' && t[p] != '\''))
            return false;
        a.quote = t[p];
        const std::size_t close = t.find(a.quote, p + 1);
        if (close == std::string::npos)
            return false;
        a.value = {p + 1, close};
        p = close + 1;
        a.whole.end = p;
        tag.attrs.push_back(std::move(a));
    }
}

// The white space run that ends at `at`.
Range LeadOf(const std::string& t, std::size_t at)
{
    std::size_t b = at;
    while (b > 0 && IsSpace(t[b - 1]))
        --b;
    return {b, at};
}

enum class Role { Outside, Rdf, Desc, Prop, Array, Li, Inside };

struct Frame {
    std::string qname;
    Role role = Role::Outside;
    std::size_t bindings = 0; // scope size before this element's own
};

std::string_view Slice(const std::string& t, Range r)
{
    return std::string_view(t).substr(r.begin, r.end - r.begin);
}

// The namespaces a start tag declares, added to the scope.
void Bind(std::vector<Binding>& scope, const std::string& t, const Tag& tag)
{
    for (const Attr& a : tag.attrs) {
        if (a.qname == "xmlns")
            scope.push_back({"", Decode(Slice(t, a.value))});
        else if (a.qname.compare(0, 6, "xmlns:") == 0)
            scope.push_back({a.qname.substr(6), Decode(Slice(t, a.value))});
    }
}

// The properties a start tag holds as attributes (a description's, or a
// structure's members), every one but the namespace declarations, xml: and
// rdf: attributes.
std::vector<Prop> AttrProps(const std::string& t, const Tag& tag, const std::vector<Binding>& scope)
{
    std::vector<Prop> out;
    for (const Attr& a : tag.attrs) {
        const std::string prefix = PrefixOf(a.qname);
        if (prefix.empty() || prefix == "xmlns" || prefix == "xml")
            continue;
        const std::string ns = Resolve(scope, prefix);
        if (ns == kRdf)
            continue;
        Prop p;
        p.ns = ns;
        p.name = LocalOf(a.qname);
        p.qname = a.qname;
        p.shape = Shape::Attr;
        p.whole = a.whole;
        p.lead = {a.whole.begin, a.whole.begin};
        p.value = a.value;
        p.quote = a.quote;
        p.text = Decode(Slice(t, a.value));
        out.push_back(std::move(p));
    }
    return out;
}

Scan ScanMarkup(const std::string& t)
{
    Scan s;
    std::vector<Frame> stack;
    std::vector<Binding> scope;
    Desc* desc = nullptr;
    Prop* prop = nullptr;
    Item item;
    bool rdfClosed = false;
    std::size_t p = 0;
    const auto fail = [&] {
        s.ok = false;
        return s;
    };
    while (p < t.size()) {
        if (t[p] != '<') {
            const std::size_t next = std::min(t.find('<', p), t.size());
            const Role role = stack.empty() ? Role::Outside : stack.back().role;
            const std::string_view raw = std::string_view(t).substr(p, next - p);
            if (role == Role::Prop && prop)
                prop->text += Decode(raw);
            else if (role == Role::Li)
                item.value += Decode(raw);
            p = next;
            continue;
        }
        if (t.compare(p, 4, "<!--") == 0) {
            const std::size_t e = t.find("-->", p + 4);
            if (e == std::string::npos)
                return fail();
            p = e + 3;
            continue;
        }
        if (t.compare(p, 9, "<![CDATA[") == 0) {
            const std::size_t e = t.find("]]>", p + 9);
            if (e == std::string::npos)
                return fail();
            const Role role = stack.empty() ? Role::Outside : stack.back().role;
            const std::string raw = t.substr(p + 9, e - p - 9);
            if (role == Role::Prop && prop)
                prop->text += raw;
            else if (role == Role::Li)
                item.value += raw;
            p = e + 3;
            continue;
        }
        if (t.compare(p, 2, "<?") == 0 || t.compare(p, 2, "<!") == 0) {
            const std::size_t e = t.find(t[p + 1] == '?' ? "?>" : ">", p + 2);
            if (e == std::string::npos)
                return fail();
            p = e + (t[p + 1] == '?' ? 2 : 1);
            continue;
        }
        if (t.compare(p, 2, "</") == 0) {
            const std::size_t e = t.find('>', p + 2);
            if (e == std::string::npos)
                return fail();
            std::string name = t.substr(p + 2, e - p - 2);
            while (!name.empty() && IsSpace(name.back()))
                name.pop_back();
            // Lenient outside the RDF: an end tag that closes nothing open
            // is passed over; one that closes an outer element closes the
            // inner ones too.
            std::size_t depth = stack.size();
            while (depth > 0 && stack[depth - 1].qname != name)
                --depth;
            const bool insideRdf = s.rdfOpenEnd != kNone && !rdfClosed;
            if (depth == 0) {
                // Inside the RDF, where the edits go, nesting must hold.
                if (insideRdf)
                    return fail();
                p = e + 1;
                continue;
            }
            if (depth != stack.size() && insideRdf)
                return fail();
            while (stack.size() >= depth) {
                const Frame f = stack.back();
                stack.pop_back();
                scope.resize(f.bindings);
                const bool mine = stack.size() + 1 == depth;
                const std::size_t endAt = p, after = mine ? e + 1 : p;
                switch (f.role) {
                case Role::Li:
                    if (prop) {
                        item.content.end = endAt;
                        item.whole.end = after;
                        prop->items.push_back(std::move(item));
                    }
                    item = Item();
                    break;
                case Role::Array:
                    if (prop)
                        prop->inner.end = endAt;
                    break;
                case Role::Prop:
                    if (desc && prop) {
                        prop->value.end = endAt;
                        prop->whole.end = after;
                    }
                    prop = nullptr;
                    break;
                case Role::Desc:
                    if (desc)
                        desc->closeStart = endAt;
                    desc = nullptr;
                    break;
                case Role::Rdf:
                    // Only its own end tag closes the RDF: else where it
                    // ends is a guess.
                    if (mine) {
                        s.rdfClose = endAt;
                        rdfClosed = true;
                    }
                    break;
                default: break;
                }
                if (mine)
                    break;
            }
            p = e + 1;
            continue;
        }
        Tag tag;
        if (!ReadTag(t, p, tag))
            return fail();
        Frame f;
        f.qname = tag.qname;
        f.bindings = scope.size();
        Bind(scope, t, tag);
        const std::string ns = Resolve(scope, PrefixOf(tag.qname)), local = LocalOf(tag.qname);
        const bool isRdf = ns == kRdf;
        const Role parent = stack.empty() ? Role::Outside : stack.back().role;
        switch (parent) {
        case Role::Outside:
            if (isRdf && local == "RDF" && !rdfClosed && s.rdfOpenEnd == kNone) {
                f.role = Role::Rdf;
                s.rdfOpenEnd = tag.whole.end;
                s.rdfPrefix = PrefixOf(tag.qname);
                s.rdfScope = scope;
                s.rdfLead = LeadOf(t, p);
            }
            break;
        case Role::Rdf: {
            f.role = Role::Desc;
            s.descs.emplace_back();
            desc = &s.descs.back();
            desc->qname = tag.qname;
            desc->open = tag.whole;
            desc->selfClosed = tag.selfClosed;
            desc->scope = scope;
            desc->lead = LeadOf(t, p);
            for (Prop& ap : AttrProps(t, tag, scope))
                desc->props.push_back(std::move(ap));
            if (tag.selfClosed)
                desc = nullptr;
            break;
        }
        case Role::Desc: {
            f.role = Role::Prop;
            if (!desc)
                break;
            desc->lastChildLead = LeadOf(t, p).begin;
            desc->lastChildStart = p;
            desc->props.emplace_back();
            prop = &desc->props.back();
            prop->ns = ns;
            prop->name = local;
            prop->qname = tag.qname;
            prop->lead = LeadOf(t, p);
            prop->whole = {p, tag.whole.end};
            prop->value = {tag.whole.end, tag.whole.end};
            prop->selfClosed = tag.selfClosed;
            for (const Attr& a : tag.attrs) {
                if (Resolve(scope, PrefixOf(a.qname)) != kRdf)
                    continue;
                const std::string an = LocalOf(a.qname);
                if (an == "resource") {
                    prop->shape = Shape::Other; // a URI, not text
                    prop->text = Decode(Slice(t, a.value));
                } else if (an == "parseType" || an == "value" || an == "nodeID") {
                    prop->shape = Shape::Other;
                }
            }
            if (tag.selfClosed)
                prop = nullptr;
            break;
        }
        case Role::Prop:
            if (!prop) {
                f.role = Role::Inside;
                break;
            }
            if (isRdf && (local == "Bag" || local == "Seq" || local == "Alt") &&
                prop->shape == Shape::Simple && prop->items.empty() && prop->arrayKind.empty() &&
                std::all_of(prop->text.begin(), prop->text.end(), IsSpace) && !tag.selfClosed) {
                f.role = Role::Array;
                prop->shape = Shape::Array;
                prop->arrayKind = local;
                prop->inner = {tag.whole.end, tag.whole.end};
            } else {
                f.role = Role::Inside;
                prop->shape = Shape::Other;
            }
            break;
        case Role::Array:
            if (prop && isRdf && local == "li") {
                f.role = Role::Li;
                item = Item();
                item.lead = LeadOf(t, p);
                item.whole = {p, tag.whole.end};
                item.content = {tag.whole.end, tag.whole.end};
                for (const Attr& a : tag.attrs) {
                    if (a.qname == "xml:lang")
                        item.lang = Decode(Slice(t, a.value));
                    else if (a.qname.compare(0, 6, "xmlns:") != 0)
                        item.simple = false;
                }
                if (tag.selfClosed) {
                    item.selfClosed = true;
                    prop->items.push_back(std::move(item));
                    item = Item();
                    f.role = Role::Inside;
                }
            } else {
                f.role = Role::Inside;
                if (prop)
                    prop->shape = Shape::Other;
            }
            break;
        case Role::Li:
            item.simple = false;
            f.role = Role::Inside;
            break;
        case Role::Inside: f.role = Role::Inside; break;
        }
        p = tag.whole.end;
        if (tag.selfClosed) {
            scope.resize(f.bindings);
            continue;
        }
        stack.push_back(std::move(f));
    }
    s.ok = rdfClosed;
    return s;
}

bool IsControl(char c)
{
    return static_cast<unsigned char>(c) < 0x20 && c != '\t' && c != '\n' && c != '\r';
}

// The toolkit reads an ASCII control character other than tab, line feed
// and carriage return as a space, in a value or inside a tag, so a packet
// that holds one still parses; the scan reads it the same way. The ranges
// are those of the packet's own bytes, which every edit keeps.
Scan ScanText(const std::string& t)
{
    if (std::none_of(t.begin(), t.end(), IsControl))
        return ScanMarkup(t);
    std::string spaced = t;
    std::replace_if(spaced.begin(), spaced.end(), IsControl, ' ');
    return ScanMarkup(spaced);
}

const Prop* FindProp(const Scan& s, const XmpProperty& p, std::size_t* descIndex = nullptr)
{
    for (std::size_t d = 0; d < s.descs.size(); ++d)
        for (const Prop& prop : s.descs[d].props)
            if (prop.ns == p.ns && prop.name == p.name) {
                if (descIndex)
                    *descIndex = d;
                return &prop;
            }
    return nullptr;
}

bool IsList(XmpForm f)
{
    return f == XmpForm::Seq || f == XmpForm::Bag;
}

// The language alternative's x-default item, or null.
const Item* XDefault(const Prop& prop)
{
    for (const Item& i : prop.items)
        if (i.simple && Lower(i.lang) == "x-default")
            return &i;
    return nullptr;
}

const Item* FirstSimple(const Prop& prop)
{
    for (const Item& i : prop.items)
        if (i.simple)
            return &i;
    return nullptr;
}

// The white space that puts a child one step further in than `lead`.
std::string Deeper(std::string_view lead)
{
    if (lead.find('\n') == std::string_view::npos)
        return {};
    return std::string(lead) + " ";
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

std::string NewElement(const std::string& qname, const std::string& rdf, const XmpProperty& p,
                       const std::vector<std::string>& items, const std::string& lead)
{
    if (!IsList(p.form) && p.form != XmpForm::LangAlt)
        return "<" + qname + ">" + Escape(items.front()) + "</" + qname + ">";
    const std::string kind = p.form == XmpForm::Seq ? "Seq" : p.form == XmpForm::Bag ? "Bag" : "Alt";
    const std::string in1 = Deeper(lead), in2 = Deeper(in1);
    const std::string li = rdf + (rdf.empty() ? "li" : ":li");
    const std::string array = rdf + (rdf.empty() ? "" : ":") + kind;
    std::string out = "<" + qname + ">" + in1 + "<" + array + ">";
    for (const std::string& v : items) {
        out += in2 + "<" + li + (p.form == XmpForm::LangAlt ? " xml:lang=\"x-default\">" : ">");
        out += Escape(v) + "</" + li + ">";
        if (p.form == XmpForm::LangAlt)
            break;
    }
    return out + in1 + "</" + array + ">" + lead + "</" + qname + ">";
}

// An edit of the packet's text at an offset of the text as it was
// (edit_list.h); no buffer for it is a bad_alloc like any other here.
void Put(EditList& edits, std::size_t at, std::size_t removed, std::string_view bytes)
{
    if (!edits.Add(at, removed, bytes))
        throw std::bad_alloc();
}

// UTF-16 to UTF-8; false on an unpaired surrogate.
bool FromUtf16(std::string_view in, bool big, std::string& out)
{
    if (in.size() % 2)
        return false;
    const auto unit = [&](std::size_t i) {
        const auto a = static_cast<unsigned char>(in[i]), b = static_cast<unsigned char>(in[i + 1]);
        return static_cast<std::uint32_t>(big ? (a << 8) | b : (b << 8) | a);
    };
    for (std::size_t i = 0; i < in.size(); i += 2) {
        std::uint32_t cp = unit(i);
        if (cp >= 0xD800 && cp <= 0xDBFF) {
            if (i + 3 >= in.size())
                return false;
            const std::uint32_t lo = unit(i + 2);
            if (lo < 0xDC00 || lo > 0xDFFF)
                return false;
            cp = 0x10000 + ((cp - 0xD800) << 10) + (lo - 0xDC00);
            i += 2;
        } else if (cp >= 0xDC00 && cp <= 0xDFFF) {
            return false;
        }
        AppendUtf8(out, cp);
    }
    return true;
}

std::string ToUtf16(std::string_view utf8, bool big)
{
    std::string out;
    out.reserve(utf8.size() * 2);
    const auto put = [&](std::uint32_t u) {
        const char hi = static_cast<char>(u >> 8), lo = static_cast<char>(u & 0xFF);
        out += big ? hi : lo;
        out += big ? lo : hi;
    };
    for (std::size_t i = 0; i < utf8.size();) {
        const auto c = static_cast<unsigned char>(utf8[i]);
        std::uint32_t cp = c;
        std::size_t n = 1;
        if (c >= 0xF0) {
            cp = c & 0x07;
            n = 4;
        } else if (c >= 0xE0) {
            cp = c & 0x0F;
            n = 3;
        } else if (c >= 0xC0) {
            cp = c & 0x1F;
            n = 2;
        }
        for (std::size_t k = 1; k < n && i + k < utf8.size(); ++k)
            cp = (cp << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
        i += n;
        if (cp >= 0x10000) {
            cp -= 0x10000;
            put(0xD800 + (cp >> 10));
            put(0xDC00 + (cp & 0x3FF));
        } else {
            put(cp);
        }
    }
    return out;
}

std::size_t EncodedSize(std::string_view utf8, XmpEncoding e)
{
    if (e == XmpEncoding::Utf8)
        return utf8.size();
    std::size_t units = 0;
    for (std::size_t i = 0; i < utf8.size(); ++i) {
        const auto c = static_cast<unsigned char>(utf8[i]);
        if ((c & 0xC0) != 0x80)
            units += c >= 0xF0 ? 2 : 1;
    }
    return units * 2;
}

MetaStatus CheckValue(std::string_view v)
{
    if (v.find('\0') != std::string_view::npos)
        return MetaStatus::XmpValueHasNul;
    if (!IsValidUtf8(v))
        return MetaStatus::XmpValueNotUtf8;
    if (std::any_of(v.begin(), v.end(), IsControl))
        return MetaStatus::XmpValueNotXml;
    return MetaStatus::Ok;
}

// The text as the scan reads it: control characters as spaces, every
// offset the same.
std::string AsScanned(const std::string& t)
{
    std::string spaced = t;
    std::replace_if(spaced.begin(), spaced.end(), IsControl, ' ');
    return spaced;
}

// A new property element in the rdf:Description at `target` (kNone: the
// one that holds the namespace's other properties, else the first that
// knows the namespace, else the first; a new rdf:Description where there
// is none). make(qname, lead) gives the element, lead the white space it
// stands behind. XmpEditFailed when the packet has no place for it.
template <typename Make>
MetaStatus AddProperty(const std::string& text, const Scan& s, std::size_t target, const char* ns,
                       std::string_view name, EditList& edits, const Make& make)
{
    const std::string rdf = s.rdfPrefix;
    for (std::size_t i = 0; i < s.descs.size() && target == kNone; ++i)
        for (const Prop& other : s.descs[i].props)
            if (other.ns == ns && !s.descs[i].selfClosed) {
                target = i;
                break;
            }
    for (std::size_t i = 0; i < s.descs.size() && target == kNone; ++i)
        for (const Binding& b : s.descs[i].scope)
            if (b.uri == ns) {
                target = i;
                break;
            }
    if (target == kNone && !s.descs.empty())
        target = 0;
    if (target == kNone) {
        // No rdf:Description: a new one before </rdf:RDF>.
        if (s.rdfClose == kNone)
            return MetaStatus::XmpEditFailed;
        const std::string descLead = Deeper(Slice(text, s.rdfLead));
        const std::string prefix = ConventionalPrefix(ns);
        const std::string qname = prefix + ":" + std::string(name);
        const std::string desc = rdf.empty() ? "Description" : rdf + ":Description";
        const std::string about = rdf.empty() ? "about" : rdf + ":about";
        const std::string inner = Deeper(descLead);
        Put(edits, LeadOf(text, s.rdfClose).begin, 0,
            descLead + "<" + desc + " " + about + "=\"\" xmlns:" + prefix + "=\"" + Escape(ns, '"') + "\">" +
                inner + make(qname, inner) + descLead + "</" + desc + ">");
        return MetaStatus::Ok;
    }
    const Desc& dd = s.descs[target];
    std::string prefix, declare;
    for (auto it = dd.scope.rbegin(); it != dd.scope.rend() && prefix.empty(); ++it)
        if (it->uri == ns && IsPrefix(it->prefix) && Resolve(dd.scope, it->prefix) == ns)
            prefix = it->prefix;
    if (prefix.empty()) {
        const std::string base = ConventionalPrefix(ns);
        prefix = base;
        // A prefix the packet uses nowhere: one that only some element
        // uses unbound would take on this namespace too.
        for (int n = 1; !Resolve(dd.scope, prefix).empty() || text.find(prefix + ":") != std::string::npos;
             ++n)
            prefix = base + std::to_string(n);
        declare = " xmlns:" + prefix + "=\"" + Escape(ns, '"') + "\"";
    }
    const std::string qname = prefix + ":" + std::string(name);
    const std::string descLead(Slice(text, dd.lead));
    if (dd.selfClosed) {
        // One edit of the "/>": the declaration, then the element.
        const std::string lead = Deeper(descLead);
        Put(edits, dd.open.end - 2, 2,
            declare + ">" + lead + make(qname, lead) + descLead + "</" + dd.qname + ">");
    } else {
        if (!declare.empty())
            Put(edits, dd.open.end - 1, 0, declare); // before its ">"
        const std::string lead = dd.lastChildStart != kNone
                                     ? std::string(Slice(text, {dd.lastChildLead, dd.lastChildStart}))
                                     : Deeper(descLead);
        // Behind the last child, before the white space of the end tag.
        Put(edits, LeadOf(text, dd.closeStart).begin, 0, lead + make(qname, lead));
    }
    return MetaStatus::Ok;
}

// A member of a structure, named as the toolkit's path names it:
// "Struct/prefix:Member", or "Array[1]/prefix:Member" for a member of the
// structure that is the array's first item. The member is in the
// property's namespace.
struct MemberPath {
    bool member = false;
    bool firstItem = false;
    std::string property; // the top-level property's name
    std::string name;     // the member's, without prefix
};

MemberPath PathOf(const XmpProperty& p)
{
    MemberPath m;
    const std::string_view path = p.name;
    const std::size_t slash = path.find('/');
    if (slash == std::string_view::npos) {
        m.property = path;
        return m;
    }
    std::string_view top = path.substr(0, slash);
    constexpr std::string_view kFirst = "[1]";
    if (top.size() > kFirst.size() && top.substr(top.size() - kFirst.size()) == kFirst) {
        m.firstItem = true;
        top.remove_suffix(kFirst.size());
    }
    m.member = true;
    m.property = top;
    m.name = LocalOf(path.substr(slash + 1));
    return m;
}

// One element: its start tag, where it ends, and its character data.
struct Element {
    Tag tag;
    Range whole;   // from '<' to behind its end tag
    Range content; // between its tags
    bool children = false;
    std::string text; // decoded, of the element itself
};

// The element whose start tag is at t[at]; false when it does not end.
// Only called inside the RDF, whose nesting the scan has checked.
bool ReadElement(const std::string& t, std::size_t at, Element& e)
{
    if (!ReadTag(t, at, e.tag))
        return false;
    e.whole = e.tag.whole;
    e.content = {e.tag.whole.end, e.tag.whole.end};
    if (e.tag.selfClosed)
        return true;
    std::size_t depth = 1;
    std::size_t p = e.tag.whole.end;
    while (p < t.size()) {
        if (t[p] != '<') {
            const std::size_t next = std::min(t.find('<', p), t.size());
            if (depth == 1)
                e.text += Decode(Slice(t, {p, next}));
            p = next;
            continue;
        }
        std::size_t end = kNone;
        if (t.compare(p, 4, "<!--") == 0) {
            end = t.find("-->", p + 4);
            if (end == kNone)
                return false;
            p = end + 3;
        } else if (t.compare(p, 9, "<![CDATA[") == 0) {
            end = t.find("]]>", p + 9);
            if (end == kNone)
                return false;
            if (depth == 1)
                e.text += t.substr(p + 9, end - p - 9);
            p = end + 3;
        } else if (t.compare(p, 2, "<?") == 0) {
            end = t.find("?>", p + 2);
            if (end == kNone)
                return false;
            p = end + 2;
        } else if (t.compare(p, 2, "<!") == 0 || t.compare(p, 2, "</") == 0) {
            end = t.find('>', p + 2);
            if (end == kNone)
                return false;
            if (t[p + 1] == '/' && --depth == 0) {
                e.content.end = p;
                e.whole.end = end + 1;
                return true;
            }
            p = end + 1;
        } else {
            Tag inner;
            if (!ReadTag(t, p, inner))
                return false;
            e.children = e.children || depth == 1;
            depth += inner.selfClosed ? 0 : 1;
            p = inner.whole.end;
        }
    }
    return false;
}

// The elements directly inside the range, in order.
bool ChildElements(const std::string& t, Range content, std::vector<Element>& out)
{
    std::size_t p = content.begin;
    while (p < content.end) {
        const std::size_t lt = t.find('<', p);
        if (lt == kNone || lt >= content.end)
            break;
        std::size_t end = kNone;
        if (t.compare(lt, 4, "<!--") == 0) {
            end = t.find("-->", lt + 4);
            p = end == kNone ? kNone : end + 3;
        } else if (t.compare(lt, 9, "<![CDATA[") == 0) {
            end = t.find("]]>", lt + 9);
            p = end == kNone ? kNone : end + 3;
        } else if (t.compare(lt, 2, "<?") == 0) {
            end = t.find("?>", lt + 2);
            p = end == kNone ? kNone : end + 2;
        } else if (t.compare(lt, 2, "</") == 0) {
            return false;
        } else {
            Element e;
            if (!ReadElement(t, lt, e))
                return false;
            p = e.whole.end;
            out.push_back(std::move(e));
        }
        if (p == kNone)
            return false;
    }
    return true;
}

// The local name of the tag's attribute in the RDF namespace, or empty.
bool HasRdfAttr(const Tag& tag, const std::vector<Binding>& scope, std::string_view local)
{
    return std::any_of(tag.attrs.begin(), tag.attrs.end(), [&](const Attr& a) {
        return Resolve(scope, PrefixOf(a.qname)) == kRdf && LocalOf(a.qname) == local;
    });
}

std::string RdfAttr(const std::string& t, const Tag& tag, const std::vector<Binding>& scope,
                    std::string_view local)
{
    for (const Attr& a : tag.attrs)
        if (Resolve(scope, PrefixOf(a.qname)) == kRdf && LocalOf(a.qname) == local)
            return Decode(Slice(t, a.value));
    return {};
}

bool IsRdf(const std::string& t, const Element& e, const std::vector<Binding>& outer, std::string_view local)
{
    std::vector<Binding> scope = outer;
    Bind(scope, t, e.tag);
    return Resolve(scope, PrefixOf(e.tag.qname)) == kRdf && LocalOf(e.tag.qname) == local;
}

// What an element (a property, an array item) holds where a structure
// belongs.
enum class Held {
    Struct,     // a structure: members as attributes or elements
    EmptyValue, // an empty simple value: nothing is lost when it becomes one
    Other,      // text, an array, a resource: not to be edited as a structure
};

struct StructView {
    Held held = Held::Other;
    Range lead, whole;           // of the element
    Tag holder;                  // the tag that carries members as attributes
    Range content;               // between the holder's tags, where member elements stand
    std::vector<Binding> scope;  // inside the holder's start tag
    std::vector<Prop> members;   // Attr, Simple or Other
    bool newAsAttribute = false; // a new member goes beside the attribute ones
    bool typed = false;          // it has an rdf:type, which stays with it
};

// The structure the element at t[at] holds, in one of the forms RDF gives
// it: <p rdf:parseType="Resource"> with member elements, <p> around an
// rdf:Description with member attributes or elements, or an empty <p .../>
// whose attributes are the members.
StructView ViewStruct(const std::string& t, std::size_t at, std::vector<Binding> scope)
{
    StructView v;
    Element e;
    if (!ReadElement(t, at, e))
        return v;
    v.lead = LeadOf(t, at);
    v.whole = e.whole;
    Bind(scope, t, e.tag);
    for (std::string_view other : {"resource", "value", "nodeID", "datatype"})
        if (HasRdfAttr(e.tag, scope, other))
            return v;
    const std::string parseType = RdfAttr(t, e.tag, scope, "parseType");
    if (!parseType.empty() && parseType != "Resource")
        return v;
    v.members = AttrProps(t, e.tag, scope);
    const Element* holder = &e;
    std::vector<Element> kids;
    if (parseType.empty() && e.children) {
        // <p><rdf:Description ...>...</rdf:Description></p>, or a typed
        // node in its place (<p><ns:Type ...>), which the toolkit reads as
        // the structure with an rdf:type qualifier; an array is no
        // structure.
        if (!ChildElements(t, e.content, kids) || kids.size() != 1 || !v.members.empty() ||
            !std::all_of(e.text.begin(), e.text.end(), IsSpace))
            return v;
        for (std::string_view array : {"Bag", "Seq", "Alt", "li"})
            if (IsRdf(t, kids.front(), scope, array))
                return v;
        v.typed = !IsRdf(t, kids.front(), scope, "Description");
        holder = &kids.front();
        Bind(scope, t, holder->tag);
        v.members = AttrProps(t, holder->tag, scope);
    } else if (parseType.empty() && v.members.empty()) {
        v.held = e.text.empty() ? Held::EmptyValue : Held::Other;
        return v;
    }
    v.typed = v.typed || HasRdfAttr(holder->tag, scope, "type");
    v.holder = holder->tag;
    v.content = holder->content;
    v.scope = scope;
    std::vector<Element> elements;
    if (holder->children && !ChildElements(t, holder->content, elements))
        return v;
    for (const Element& c : elements) {
        std::vector<Binding> inner = scope;
        Bind(inner, t, c.tag);
        Prop m;
        m.qname = c.tag.qname;
        m.ns = Resolve(inner, PrefixOf(c.tag.qname));
        m.name = LocalOf(c.tag.qname);
        m.lead = LeadOf(t, c.whole.begin);
        m.whole = c.whole;
        m.value = c.content;
        m.selfClosed = c.tag.selfClosed;
        m.text = c.text;
        m.shape = Shape::Simple;
        for (std::string_view other : {"resource", "parseType", "value", "nodeID"})
            if (HasRdfAttr(c.tag, inner, other))
                m.shape = Shape::Other;
        if (c.children)
            m.shape = Shape::Other;
        v.members.push_back(std::move(m));
    }
    // Where a property element carries its members as attributes, it has
    // no content to take an element.
    v.newAsAttribute = parseType.empty() && elements.empty() && !v.members.empty();
    v.held = Held::Struct;
    return v;
}

// Where a member's structure stands in the packet.
struct MemberSite {
    const Prop* prop = nullptr; // the top-level property; null when absent
    std::size_t desc = kNone;
    // The property itself (Struct, EmptyValue, or Other); for a first item,
    // its array: Struct when it is one, with `items` items.
    Held held = Held::Other;
    std::size_t items = 0;
    StructView view; // the structure: the property's, or the first item's
};

MemberSite FindMember(const std::string& t, const Scan& s, const XmpProperty& p, const MemberPath& path)
{
    MemberSite site;
    const XmpProperty top{p.ns, path.property.c_str(), p.form};
    site.prop = FindProp(s, top, &site.desc);
    if (!site.prop || site.prop->shape == Shape::Attr)
        return site;
    std::vector<Binding> scope = s.descs[site.desc].scope;
    if (!path.firstItem) {
        site.view = ViewStruct(t, site.prop->whole.begin, scope);
        site.held = site.view.held;
        return site;
    }
    Element pe;
    if (!ReadElement(t, site.prop->whole.begin, pe))
        return site;
    Bind(scope, t, pe.tag);
    std::vector<Element> kids;
    if (!pe.children) {
        site.held = pe.text.empty() && pe.tag.attrs.empty() ? Held::EmptyValue : Held::Other;
        return site;
    }
    if (!pe.tag.attrs.empty() &&
        (HasRdfAttr(pe.tag, scope, "parseType") || HasRdfAttr(pe.tag, scope, "resource")))
        return site;
    if (!ChildElements(t, pe.content, kids) || kids.size() != 1 ||
        !(IsRdf(t, kids[0], scope, "Seq") || IsRdf(t, kids[0], scope, "Bag") ||
          IsRdf(t, kids[0], scope, "Alt")))
        return site;
    Bind(scope, t, kids[0].tag);
    std::vector<Element> lis;
    if (!ChildElements(t, kids[0].content, lis))
        return site;
    for (const Element& li : lis)
        if (!IsRdf(t, li, scope, "li"))
            return site;
    site.held = Held::Struct;
    site.items = lis.size();
    if (!lis.empty())
        site.view = ViewStruct(t, lis.front().whole.begin, scope);
    return site;
}

// The member in the structure; null when it has none.
const Prop* FindMemberIn(const StructView& v, const XmpProperty& p, const MemberPath& path)
{
    for (const Prop& m : v.members)
        if (m.ns == p.ns && m.name == path.name)
            return &m;
    return nullptr;
}

XmpValue ReadMember(const std::string& text, const XmpProperty& p, const MemberPath& path)
{
    XmpValue out;
    const std::string t = AsScanned(text);
    const Scan s = ScanMarkup(t);
    const MemberSite site = FindMember(t, s, p, path);
    if (site.view.held != Held::Struct)
        return out;
    const Prop* m = FindMemberIn(site.view, p, path);
    if (!m)
        return out;
    out.present = true;
    if (m->shape != Shape::Other) {
        if (IsList(p.form))
            out.items.push_back(m->text);
        else
            out.text = m->text;
    }
    return out;
}

// A structure of one member, as the element qname: with
// rdf:parseType="Resource", or around an rdf:Description where the RDF
// namespace has no prefix (an attribute without one is in no namespace).
std::string NewStruct(const std::string& qname, const std::string& rdf, const std::string& member,
                      const std::string& value, const std::string& lead)
{
    const std::string in1 = Deeper(lead);
    const std::string m = "<" + member + ">" + Escape(value) + "</" + member + ">";
    if (!rdf.empty())
        return "<" + qname + " " + rdf + ":parseType=\"Resource\">" + in1 + m + lead + "</" + qname + ">";
    const std::string in2 = Deeper(in1);
    return "<" + qname + ">" + in1 + "<Description>" + in2 + m + in1 + "</Description>" + lead + "</" +
           qname + ">";
}

// The property element for a member where there is none: its structure,
// or an array (ordered, as PLUS makes its licensors) of one.
std::string NewMemberProperty(const std::string& qname, const std::string& rdf, const MemberPath& path,
                              const std::string& value, const std::string& lead)
{
    const std::string prefix = PrefixOf(qname);
    const std::string member = prefix.empty() ? path.name : prefix + ":" + path.name;
    if (!path.firstItem)
        return NewStruct(qname, rdf, member, value, lead);
    const std::string in1 = Deeper(lead), in2 = Deeper(in1);
    const std::string seq = rdf + (rdf.empty() ? "Seq" : ":Seq"), li = rdf + (rdf.empty() ? "li" : ":li");
    return "<" + qname + ">" + in1 + "<" + seq + ">" + in2 + NewStruct(li, rdf, member, value, in2) + in1 +
           "</" + seq + ">" + lead + "</" + qname + ">";
}

// Removes an element member with the white space before it, an attribute
// with the space before it.
void RemoveMember(EditList& edits, const Prop& m)
{
    Put(edits, m.lead.begin, m.whole.end - m.lead.begin, "");
}

// Sets (or, with no value, removes) the member in a structure that holds
// it or can take it.
MetaStatus EditMember(const std::string& t, const StructView& v, const XmpProperty& p, const MemberPath& path,
                      const std::string* value, EditList& edits)
{
    const Prop* m = FindMemberIn(v, p, path);
    // A member written twice (no toolkit would parse that) is read from its
    // first place; the others go.
    for (const Prop& other : v.members)
        if (&other != m && other.ns == p.ns && other.name == path.name)
            RemoveMember(edits, other);
    if (!value) {
        if (m)
            RemoveMember(edits, *m);
        return MetaStatus::Ok;
    }
    if (m && m->shape == Shape::Other)
        return MetaStatus::XmpShapeNotText;
    if (m && m->shape == Shape::Attr) {
        Put(edits, m->value.begin, m->value.end - m->value.begin, Escape(*value, m->quote));
    } else if (m && m->selfClosed) {
        // Its "/>" becomes the value and the end tag; its attributes stay.
        Put(edits, m->whole.end - 2, 2, ">" + Escape(*value) + "</" + m->qname + ">");
    } else if (m) {
        Put(edits, m->value.begin, m->value.end - m->value.begin, Escape(*value));
    } else {
        std::string prefix, declare;
        for (auto it = v.scope.rbegin(); it != v.scope.rend() && prefix.empty(); ++it)
            if (it->uri == p.ns && IsPrefix(it->prefix) && Resolve(v.scope, it->prefix) == p.ns)
                prefix = it->prefix;
        if (prefix.empty()) {
            const std::string base = ConventionalPrefix(p.ns);
            prefix = base;
            for (int n = 1; !Resolve(v.scope, prefix).empty() || t.find(prefix + ":") != std::string::npos;
                 ++n)
                prefix = base + std::to_string(n);
            declare = " xmlns:" + prefix + "=\"" + Escape(p.ns, '"') + "\"";
        }
        const std::string qname = prefix + ":" + path.name;
        if (v.newAsAttribute) {
            const std::size_t at =
                v.holder.attrs.empty() ? v.holder.closeAt : v.holder.attrs.back().whole.end;
            // In the quotes of the attribute before it.
            const char q = v.holder.attrs.empty() ? '"' : v.holder.attrs.back().quote;
            Put(edits, at, 0, declare + " " + qname + "=" + q + Escape(*value, q) + q);
        } else {
            const std::string element = "<" + qname + declare + ">" + Escape(*value) + "</" + qname + ">";
            const std::string holderLead(Slice(t, LeadOf(t, v.holder.whole.begin)));
            const Prop* last = nullptr;
            for (const Prop& other : v.members)
                if (other.shape != Shape::Attr)
                    last = &other;
            if (v.holder.selfClosed) {
                const std::string lead = Deeper(holderLead);
                Put(edits, v.holder.whole.end - 2, 2,
                    ">" + lead + element + holderLead + "</" + v.holder.qname + ">");
            } else {
                const std::string lead = last ? std::string(Slice(t, last->lead)) : Deeper(holderLead);
                Put(edits, LeadOf(t, v.content.end).begin, 0, lead + element);
            }
        }
    }
    return MetaStatus::Ok;
}

// Whether the structure holds any member besides this one.
bool HoldsOthers(const StructView& v, const XmpProperty& p, const MemberPath& path)
{
    return std::any_of(v.members.begin(), v.members.end(),
                       [&](const Prop& m) { return !(m.ns == p.ns && m.name == path.name); });
}

// The edits that set a member (value) or remove it (none). An emptied
// structure goes with its last member, so that no reader finds an empty
// one (unless it has a type, which readers read); so does an array whose
// only item it was. The first of several
// items stays, emptied: taking it away would make the second one first.
MetaStatus SetMember(const std::string& text, const XmpProperty& p, const MemberPath& path,
                     const std::string* value, EditList& edits)
{
    const std::string t = AsScanned(text);
    const Scan s = ScanMarkup(t);
    if (!s.ok)
        return MetaStatus::XmpEditFailed;
    const MemberSite site = FindMember(t, s, p, path);
    const std::string rdf = s.rdfPrefix;
    const auto removeProp = [&] {
        Put(edits, site.prop->lead.begin, site.prop->whole.end - site.prop->lead.begin, "");
    };
    if (!value) {
        if (site.view.held != Held::Struct || !FindMemberIn(site.view, p, path))
            return MetaStatus::Ok; // nothing any reader reads as the member
        if (!HoldsOthers(site.view, p, path) && !site.view.typed && (!path.firstItem || site.items == 1)) {
            removeProp();
            return MetaStatus::Ok;
        }
        return EditMember(t, site.view, p, path, value, edits);
    }
    if (!site.prop) {
        return AddProperty(t, s, kNone, p.ns, path.property, edits,
                           [&](const std::string& qname, const std::string& lead) {
                               return NewMemberProperty(qname, rdf, path, *value, lead);
                           });
    }
    if (site.held == Held::Other)
        return MetaStatus::XmpShapeNotText;
    const Prop& prop = *site.prop;
    const std::string propLead(Slice(t, prop.lead));
    if (site.held == Held::EmptyValue || (path.firstItem && site.items == 0)) {
        // Nothing to keep: the property becomes the structure, in its place.
        Put(edits, prop.whole.begin, prop.whole.end - prop.whole.begin,
            NewMemberProperty(prop.qname, rdf, path, *value, propLead));
        return MetaStatus::Ok;
    }
    if (site.view.held == Held::EmptyValue) {
        // An empty first item becomes the structure.
        Tag tag;
        ReadTag(t, site.view.whole.begin, tag);
        const std::string prefix = PrefixOf(prop.qname);
        const std::string member = prefix.empty() ? path.name : prefix + ":" + path.name;
        Put(edits, site.view.whole.begin, site.view.whole.end - site.view.whole.begin,
            NewStruct(tag.qname, rdf, member, *value, std::string(Slice(t, site.view.lead))));
        return MetaStatus::Ok;
    }
    if (site.view.held != Held::Struct)
        return MetaStatus::XmpShapeNotText;
    return EditMember(t, site.view, p, path, value, edits);
}

} // namespace

struct RdfScan {
    Scan scan;
};

namespace {

std::shared_ptr<const RdfScan> ScanOf(const std::string& text)
{
    auto kept = std::make_shared<RdfScan>();
    kept->scan = ScanText(text);
    return kept;
}

} // namespace

MetaStatus XmpText::Load(std::string_view packet)
{
    try {
        m_loaded = false;
        m_scan.reset();
        m_text.clear();
        m_bom = false;
        m_originalSize = packet.size();
        m_encoding = XmpEncoding::Utf8;
        std::string_view body = packet;
        const auto at = [&](std::size_t i) { return static_cast<unsigned char>(packet[i]); };
        if (packet.size() >= 2 && ((at(0) == 0xFE && at(1) == 0xFF) || (at(0) == 0 && at(1) != 0))) {
            m_encoding = XmpEncoding::Utf16Be;
        } else if (packet.size() >= 2 && ((at(0) == 0xFF && at(1) == 0xFE) || (at(0) != 0 && at(1) == 0))) {
            m_encoding = XmpEncoding::Utf16Le;
        }
        if (m_encoding != XmpEncoding::Utf8) {
            m_bom = at(0) == 0xFE || at(0) == 0xFF;
            if (m_bom)
                body.remove_prefix(2);
            if (packet.size() >= 4 && at(0) == 0xFF && at(1) == 0xFE && at(2) == 0 && at(3) == 0)
                return MetaStatus::XmpUnparsable; // UTF-32
            if (!FromUtf16(body, m_encoding == XmpEncoding::Utf16Be, m_text))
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
    if (const MemberPath path = PathOf(p); path.member)
        return ReadMember(m_text, p, path);
    const Prop* prop = FindProp(m_scan->scan, p);
    if (!prop)
        return out;
    out.present = true;
    const bool list = IsList(p.form);
    switch (prop->shape) {
    case Shape::Attr:
    case Shape::Simple:
        if (list)
            out.items.push_back(prop->text);
        else
            out.text = prop->text;
        break;
    case Shape::Array:
        if (list) {
            for (const Item& i : prop->items)
                if (i.simple)
                    out.items.push_back(i.value);
        } else {
            const Item* i =
                p.form == XmpForm::LangAlt && prop->arrayKind == "Alt" ? XDefault(*prop) : nullptr;
            if (!i)
                i = FirstSimple(*prop);
            if (i)
                out.text = i->value;
        }
        break;
    case Shape::Other: break;
    }
    return out;
}

bool XmpText::Has(const XmpProperty& p) const
{
    if (PathOf(p).member)
        return Read(p).present;
    return m_loaded && FindProp(m_scan->scan, p) != nullptr;
}

MetaStatus XmpText::Set(const XmpProperty& p, const std::vector<std::string>& values)
{
    if (!m_loaded)
        return MetaStatus::XmpNotParsed;
    for (const std::string& v : values)
        if (const MetaStatus c = CheckValue(v); c != MetaStatus::Ok)
            return c;
    try {
        if (const MemberPath path = PathOf(p); path.member) {
            EditList edits;
            const std::string* value = values.empty() ? nullptr : &values.front();
            if (const MetaStatus m = SetMember(m_text, p, path, value, edits); m != MetaStatus::Ok)
                return m;
            Apply(edits);
            return MetaStatus::Ok;
        }
        const Scan& s = m_scan->scan;
        if (!s.ok)
            return MetaStatus::XmpEditFailed;
        std::size_t d = 0;
        const Prop* prop = FindProp(s, p, &d);
        const bool list = IsList(p.form);
        std::vector<std::string> items = values;
        if (!list && items.size() > 1)
            items.resize(1);
        EditList edits;
        const auto removeProp = [&](const Prop& pr) {
            if (pr.shape == Shape::Attr)
                Put(edits, pr.whole.begin, pr.whole.end - pr.whole.begin, "");
            else
                Put(edits, pr.lead.begin, pr.whole.end - pr.lead.begin, "");
        };
        // A property written twice (no toolkit would parse that) is read
        // from its first place; the others go, so that the edit is what
        // any reading finds.
        for (const Desc& desc : s.descs)
            for (const Prop& other : desc.props)
                if (&other != prop && other.ns == p.ns && other.name == p.name)
                    removeProp(other);
        const std::string rdf = s.rdfPrefix;
        const std::string li = rdf.empty() ? "li" : rdf + ":li";

        if (items.empty()) {
            if (prop)
                removeProp(*prop);
            Apply(edits);
            return MetaStatus::Ok;
        }
        if (prop && prop->shape == Shape::Other)
            return MetaStatus::XmpShapeNotText;

        if (prop && prop->shape == Shape::Attr && !list && p.form != XmpForm::LangAlt) {
            Put(edits, prop->value.begin, prop->value.end - prop->value.begin,
                Escape(items.front(), prop->quote));
        } else if (prop && prop->shape == Shape::Simple && !list && p.form != XmpForm::LangAlt) {
            if (prop->selfClosed)
                Put(edits, prop->whole.begin, prop->whole.end - prop->whole.begin,
                    "<" + prop->qname + ">" + Escape(items.front()) + "</" + prop->qname + ">");
            else
                Put(edits, prop->value.begin, prop->value.end - prop->value.begin, Escape(items.front()));
        } else if (prop && prop->shape == Shape::Simple) {
            // A simple value where an array belongs: the element becomes
            // the array, in its place.
            Put(edits, prop->whole.begin, prop->whole.end - prop->whole.begin,
                NewElement(prop->qname, rdf, p, items, std::string(Slice(m_text, prop->lead))));
        } else if (prop && prop->shape == Shape::Array && (!list || prop->arrayKind == "Alt") &&
                   p.form != XmpForm::Bag && p.form != XmpForm::Seq) {
            // One item changes: x-default of a language alternative, else
            // the first.
            const Item* target =
                p.form == XmpForm::LangAlt && prop->arrayKind == "Alt" ? XDefault(*prop) : FirstSimple(*prop);
            if (target && target->selfClosed) {
                Put(edits, target->whole.begin, target->whole.end - target->whole.begin,
                    "<" + li + (target->lang.empty() ? "" : " xml:lang=\"" + target->lang + "\"") + ">" +
                        Escape(items.front()) + "</" + li + ">");
            } else if (target) {
                Put(edits, target->content.begin, target->content.end - target->content.begin,
                    Escape(items.front()));
            } else {
                // No such item: a new one in front of the others.
                const Range closeLead = LeadOf(m_text, prop->inner.end);
                const bool none = prop->items.empty();
                const std::size_t where = none ? closeLead.begin : prop->items.front().lead.begin;
                const std::string lead = none ? Deeper(Slice(m_text, closeLead))
                                              : std::string(Slice(m_text, prop->items.front().lead));
                Put(edits, where, 0,
                    lead + "<" + li + (p.form == XmpForm::LangAlt ? " xml:lang=\"x-default\">" : ">") +
                        Escape(items.front()) + "</" + li + ">");
            }
        } else if (prop && prop->shape == Shape::Array) {
            // The list's items: an item kept keeps its bytes; what is not
            // text (an item with qualifiers) stays first.
            const Range inner = prop->inner;
            const Range closeLead = LeadOf(m_text, inner.end);
            std::string lead = prop->items.empty() ? Deeper(Slice(m_text, closeLead))
                                                   : std::string(Slice(m_text, prop->items.front().lead));
            std::vector<bool> used(prop->items.size(), false);
            std::string body;
            for (std::size_t i = 0; i < prop->items.size(); ++i)
                if (!prop->items[i].simple) {
                    used[i] = true;
                    body += Slice(m_text, {prop->items[i].lead.begin, prop->items[i].whole.end});
                }
            for (const std::string& v : items) {
                bool kept = false;
                for (std::size_t i = 0; i < prop->items.size() && !kept; ++i)
                    if (!used[i] && prop->items[i].value == v) {
                        used[i] = kept = true;
                        body += lead;
                        body += Slice(m_text, prop->items[i].whole);
                    }
                if (!kept)
                    body += lead + "<" + li + ">" + Escape(v) + "</" + li + ">";
            }
            body += Slice(m_text, closeLead);
            Put(edits, inner.begin, inner.end - inner.begin, body);
        } else {
            // Not there, or an attribute where an array belongs: a new
            // element.
            if (prop)
                removeProp(*prop);
            if (const MetaStatus a = AddProperty(m_text, s, prop ? d : kNone, p.ns, p.name, edits,
                                                 [&](const std::string& qname, const std::string& lead) {
                                                     return NewElement(qname, rdf, p, items, lead);
                                                 });
                a != MetaStatus::Ok)
                return a;
        }
        Apply(edits);
        return MetaStatus::Ok;
    } catch (const std::bad_alloc&) {
        return MetaStatus::OutOfMemory;
    }
}

void XmpText::Apply(const EditList& edits)
{
    if (edits.Empty())
        return;
    std::string text = edits.Apply(m_text);
    std::shared_ptr<const RdfScan> scan = ScanOf(text);
    m_text = std::move(text);
    m_scan = std::move(scan);
}

MetaStatus XmpText::Write(std::string& out, std::size_t limit) const
{
    if (!m_loaded)
        return MetaStatus::XmpNotParsed;
    try {
        std::string text = m_text;
        const std::size_t unit = m_encoding == XmpEncoding::Utf8 ? 1 : 2;
        const std::size_t bom = m_bom ? 2 : 0;
        const std::size_t size = EncodedSize(text, m_encoding) + bom;
        // The padding: the white space before the trailer.
        const std::size_t trailer = text.rfind("<?xpacket end=");
        if (trailer != std::string::npos) {
            const Range pad = LeadOf(text, trailer);
            if (size > m_originalSize) {
                const std::size_t take = std::min((size - m_originalSize) / unit, pad.end - pad.begin);
                text.erase(trailer - take, take);
            } else if (size < m_originalSize) {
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
            encoded += ToUtf16(text, big);
        }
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
    std::string padded = t.Utf8();
    // The usual room for edits in place.
    padded.insert(padded.rfind("<?xpacket end="), std::string(2047, ' ') + "\n");
    return padded;
}

} // namespace meta
