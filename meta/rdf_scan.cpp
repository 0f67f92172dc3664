// SPDX-License-Identifier: MIT
#include "rdf_scan.h"

#include <algorithm>

namespace meta::rdf {

using xml::Attr;
using xml::IsSpace;
using xml::LeadOf;
using xml::LocalOf;
using xml::PrefixOf;
using xml::Resolve;
using xml::Scope;
using xml::Slice;
using xml::Tag;

namespace {

// Turns the RDF/XML text of an XMP packet into a Scan in one forward pass, then answers questions
// about the result. The pass keeps a stack of open elements, and the role of the parent decides
// what a new element is: description, property, array, item or something inside one. End tags fill
// in the ranges that start tags left open. ScanRdf may run the pass a second time to take a
// different rdf:RDF. The lookups search the finished Scan, while ViewStruct rereads the node tree
// of one property or item as a structure; both rely on offsets into the very text that was
// scanned.
enum class Role { Outside, Rdf, Desc, Prop, Array, Li, Inside };

// One open element. A self-closed element gets no frame, so whatever an end tag would finish for
// it must be finished where its start tag is handled.
struct Frame {
    std::string qname;
    Role role = Role::Outside;
    std::size_t bindings = 0; // scope size before this element's own
    std::size_t node = kNone; // inside a property element: its node
    bool meta = false;        // an x:xmpmeta (or x:xapmeta)
};

constexpr std::string_view kMetaNs = "adobe:ns:meta/";

// `only`: where the rdf:RDF to take starts; kNone for the first one
// outside another.
Scan ScanMarkup(const std::string& t, std::size_t only)
{
    Scan s;
    std::vector<Frame> stack;
    Scope scope;
    // These point into the vectors of s. They stay valid because a description or property is
    // appended only when the previous one has closed, so no append can move an object still being
    // filled.
    Desc* desc = nullptr;
    Prop* prop = nullptr;
    // The open item is built here, outside the property, and moved into prop->items once its end
    // is known.
    Item item;
    bool rdfClosed = false;
    std::size_t p = 0;
    const auto fail = [&] {
        s.ok = false;
        return s;
    };
    // Character data, to the property, item or node it stands in.
    const auto text = [&](const std::string& decoded) {
        if (stack.empty())
            return;
        const Frame& f = stack.back();
        if (f.role == Role::Prop && prop)
            prop->text += decoded;
        else if (f.role == Role::Li)
            item.value += decoded;
        // Text of a property or item is stored twice on purpose: once in the property or item,
        // once in its node, because ViewStruct reads the tree alone.
        if (f.node != kNone)
            s.nodes[f.node].text += decoded;
    };
    while (p < t.size()) {
        if (t[p] != '<') {
            const std::size_t next = std::min(t.find('<', p), t.size());
            // Spares decoding text that the helper would drop anyway, such as the white space
            // between descriptions or the packet's padding.
            if (!stack.empty() && (stack.back().role == Role::Prop || stack.back().role == Role::Li ||
                                   stack.back().node != kNone))
                text(xml::DecodeText(std::string_view(t).substr(p, next - p)));
            p = next;
            continue;
        }
        xml::Markup m;
        if (!xml::ReadMarkup(t, p, m))
            return fail();
        switch (m.kind) {
        case xml::MarkupKind::Instruction:
            // Each match overwrites the one before, so the last trailer in the text wins.
            if (t.compare(p, 14, "<?xpacket end=") == 0)
                s.trailer = p;
            p = m.whole.end;
            continue;
        case xml::MarkupKind::Comment:
        case xml::MarkupKind::Declaration: p = m.whole.end; continue;
        case xml::MarkupKind::CData:
            text(xml::DecodeCData(Slice(t, m.body)));
            p = m.whole.end;
            continue;
        case xml::MarkupKind::EndTag: break;
        case xml::MarkupKind::StartTag: break;
        }
        if (m.kind == xml::MarkupKind::EndTag) {
            const std::string_view name = Slice(t, m.body);
            const std::size_t e = m.whole.end - 1;
            // Lenient outside the RDF: an end tag that closes nothing open
            // is passed over; one that closes an outer element closes the
            // inner ones too.
            std::size_t depth = stack.size();
            // Finds the innermost open element of that name; depth is its position counted from 1,
            // and 0 means that none is open.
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
            // Within the RDF only the innermost element may be closed. With xmpmeta, RDF,
            // Description, property, Bag and li open, </rdf:Bag> gives depth 5 against a stack of
            // 6, and the scan fails.
            if (depth != stack.size() && insideRdf)
                return fail();
            // Pops down to and including the named element. With a, b and c open, </a> gives depth
            // 1: c and b end where the end tag starts, and only a, for which mine is true, ends
            // behind it.
            while (stack.size() >= depth) {
                const Frame f = stack.back();
                stack.pop_back();
                // Drops the namespace bindings that this element declared, so that its later
                // siblings do not see them.
                scope.resize(f.bindings);
                const bool mine = stack.size() + 1 == depth;
                const std::size_t endAt = p, after = mine ? e + 1 : p;
                if (f.node != kNone) {
                    Node& n = s.nodes[f.node];
                    n.content.end = endAt;
                    n.whole.end = after;
                    n.closed = true;
                }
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
        if (!xml::ReadTag(t, p, tag))
            return fail();
        Frame f;
        f.qname = tag.qname;
        f.bindings = scope.size();
        // Bound before the name is resolved, since a start tag's own xmlns declarations apply to
        // its own prefix too.
        xml::Bind(scope, t, tag);
        const std::string ns = Resolve(scope, PrefixOf(tag.qname)), local = LocalOf(tag.qname);
        const bool isRdf = ns == kRdfNs;
        const Role parent = stack.empty() ? Role::Outside : stack.back().role;
        f.meta = ns == kMetaNs && (local == "xmpmeta" || local == "xapmeta");
        // Noted whatever the role of the parent, so one nested in a property of another rdf:RDF is
        // found as well; ScanRdf decides from it whether to scan again.
        if (isRdf && local == "RDF" && !stack.empty() && stack.back().meta && s.metaRdf == kNone)
            s.metaRdf = p;
        // Inside a property element every element is a node of the tree.
        const auto node = [&](std::size_t parentNode) {
            Node n;
            // The ends are provisional: the end tag moves them. For a self-closed element they are
            // final, which leaves its content empty.
            n.whole = {p, tag.whole.end};
            n.content = {tag.whole.end, tag.whole.end};
            n.closed = tag.selfClosed;
            n.tag = tag;
            s.nodes.push_back(std::move(n));
            const std::size_t at = s.nodes.size() - 1;
            if (parentNode != kNone) {
                // Nodes refer to each other by index, as s.nodes grows during the scan and a
                // pointer into it could dangle.
                s.nodes[parentNode].kids.push_back(at);
                s.nodes[parentNode].children = true;
            }
            return at;
        };
        if (!stack.empty() && stack.back().node != kNone)
            f.node = node(stack.back().node);
        switch (parent) {
        case Role::Outside:
            // An rdf:RDF that is not taken keeps the role Outside, and so does what stands in it,
            // until the wanted one is reached.
            if (isRdf && local == "RDF" && !rdfClosed && s.rdfOpenEnd == kNone &&
                (only == kNone || only == p)) {
                f.role = Role::Rdf;
                s.rdfOpenEnd = tag.whole.end;
                s.rdfPrefix = PrefixOf(tag.qname);
                s.rdfScope = scope;
                s.rdfLead = LeadOf(t, p);
            }
            break;
        case Role::Rdf: {
            // Every element directly in rdf:RDF counts as a description, whatever its name, so a
            // typed node is read like an rdf:Description.
            f.role = Role::Desc;
            s.descs.emplace_back();
            desc = &s.descs.back();
            desc->qname = tag.qname;
            desc->open = tag.whole;
            desc->selfClosed = tag.selfClosed;
            desc->scope = scope;
            desc->lead = LeadOf(t, p);
            // Attribute properties go in first, so they precede the element properties of the same
            // description in props.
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
            // The property element is the root of its own tree; elements below it get their nodes
            // from the check ahead of the switch.
            prop->node = f.node = node(kNone);
            for (const Attr& a : tag.attrs) {
                if (Resolve(scope, PrefixOf(a.qname)) != kRdfNs)
                    continue;
                const std::string an = LocalOf(a.qname);
                if (an == "resource") {
                    // A shape of Other set here also keeps a later rdf:Bag, Seq or Alt from
                    // turning the property into an array, as that needs Simple.
                    prop->shape = Shape::Other; // a URI, not text
                    prop->text = xml::DecodeAttribute(Slice(t, a.value));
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
                // Reached only by the first child of a plain property with nothing but white space
                // before it. A second array, or an empty <rdf:Bag/>, falls to the other branch and
                // makes the property Other.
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
                // A language is kept and a prefix declaration ignored; another attribute, such as
                // rdf:parseType, means the item is more than plain text.
                for (const Attr& a : tag.attrs) {
                    if (a.qname == "xml:lang")
                        item.lang = xml::DecodeAttribute(Slice(t, a.value));
                    else if (a.qname.compare(0, 6, "xmlns:") != 0)
                        item.simple = false;
                }
                if (tag.selfClosed) {
                    item.selfClosed = true;
                    // No end tag will come to store this item, so it is stored now, with an empty
                    // value.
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
            // An element within the item: its value would hold only part of the content, so it no
            // longer counts as text.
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
    // Text that ends before the end tag of the rdf:RDF taken, or that has none to take, is not ok.
    s.ok = rdfClosed;
    return s;
}

} // namespace

bool IsControl(char c)
{
    // Compared as unsigned: where char is signed, the UTF-8 bytes from 0x80 up would be negative
    // and pass as below 0x20.
    const auto u = static_cast<unsigned char>(c);
    return (u < 0x20 && c != '\t' && c != '\n' && c != '\r') || u == 0x7F;
}

std::string AsScanned(const std::string& text)
{
    // One byte replaces one byte, so offsets into the result fit the original too. ScanRdf does
    // not call this itself; the caller passes in the result.
    std::string spaced = text;
    std::replace_if(spaced.begin(), spaced.end(), IsControl, ' ');
    return spaced;
}

Scan ScanRdf(const std::string& text)
{
    // The toolkit reads the first rdf:RDF that stands directly in an
    // x:xmpmeta, wherever that is (even inside a property of another
    // rdf:RDF); so does the scan. Where there is none (the toolkit reads
    // nothing) it reads the first one, leniently.
    Scan s = ScanMarkup(text, kNone);
    // The end of rdfLead is where the rdf:RDF taken starts. If the first pass took a bare one at
    // 40 and saw one in x:xmpmeta at 900, the two differ and the text is scanned again for the one
    // at 900.
    if (s.metaRdf != kNone && (s.rdfOpenEnd == kNone || s.rdfLead.end != s.metaRdf))
        s = ScanMarkup(text, s.metaRdf);
    return s;
}

const Prop* FindProp(const Scan& s, std::string_view ns, std::string_view name, std::size_t* descIndex)
{
    // Goes in document order and stops at the first match. The pointer leads into s, so it lasts
    // no longer than the scan; descIndex is left untouched when nothing matches.
    for (std::size_t d = 0; d < s.descs.size(); ++d)
        for (const Prop& prop : s.descs[d].props)
            if (prop.ns == ns && prop.name == name) {
                if (descIndex)
                    *descIndex = d;
                return &prop;
            }
    return nullptr;
}

const Item* XDefaultItem(const Prop& prop)
{
    // Compares without regard to ASCII case, so "X-Default" matches as well.
    const auto isDefault = [](const std::string& lang) {
        constexpr std::string_view kDefault = "x-default";
        return lang.size() == kDefault.size() &&
               std::equal(lang.begin(), lang.end(), kDefault.begin(), [](char a, char b) {
                   return (a >= 'A' && a <= 'Z' ? static_cast<char>(a - 'A' + 'a') : a) == b;
               });
    };
    for (const Item& i : prop.items)
        if (i.simple && isDefault(i.lang))
            return &i;
    return nullptr;
}

const Item* FirstSimpleItem(const Prop& prop)
{
    for (const Item& i : prop.items)
        if (i.simple)
            return &i;
    return nullptr;
}

std::vector<Prop> AttrProps(const std::string& t, const Tag& tag, const Scope& scope)
{
    std::vector<Prop> out;
    for (const Attr& a : tag.attrs) {
        const std::string prefix = PrefixOf(a.qname);
        // An attribute without a prefix is in no namespace, so it cannot name an XMP property.
        if (prefix.empty() || prefix == "xmlns" || prefix == "xml")
            continue;
        const std::string ns = Resolve(scope, prefix);
        if (ns == kRdfNs)
            continue;
        Prop p;
        p.ns = ns;
        p.name = LocalOf(a.qname);
        p.qname = a.qname;
        p.shape = Shape::Attr;
        p.whole = a.whole;
        // An attribute has no lead of its own: an empty range at its start.
        p.lead = {a.whole.begin, a.whole.begin};
        p.value = a.value;
        p.quote = a.quote;
        p.text = xml::DecodeAttribute(Slice(t, a.value));
        out.push_back(std::move(p));
    }
    return out;
}

bool HasRdfAttr(const Tag& tag, const Scope& scope, std::string_view local)
{
    // Matches by namespace, not by the prefix "rdf", so a packet that binds another prefix to RDF
    // reads the same.
    return std::any_of(tag.attrs.begin(), tag.attrs.end(), [&](const Attr& a) {
        return Resolve(scope, PrefixOf(a.qname)) == kRdfNs && LocalOf(a.qname) == local;
    });
}

std::string RdfAttr(const std::string& t, const Tag& tag, const Scope& scope, std::string_view local)
{
    for (const Attr& a : tag.attrs)
        if (Resolve(scope, PrefixOf(a.qname)) == kRdfNs && LocalOf(a.qname) == local)
            return xml::DecodeAttribute(Slice(t, a.value));
    // An absent attribute and an empty one look alike here; use HasRdfAttr where the difference
    // matters.
    return {};
}

bool IsRdf(const std::string& t, const Node& n, const Scope& outer, std::string_view local)
{
    // Works on a copy, so the node's own declarations count for its name but do not reach the
    // caller's scope.
    Scope scope = outer;
    xml::Bind(scope, t, n.tag);
    return Resolve(scope, PrefixOf(n.tag.qname)) == kRdfNs && LocalOf(n.tag.qname) == local;
}

StructView ViewStruct(const std::string& t, const Scan& s, std::size_t at, Scope scope)
{
    StructView v;
    // A property held as an attribute has no node (kNone), hence no structure. This and the other
    // early returns leave held at Other, except where it is set to EmptyValue.
    if (at == kNone || !s.nodes[at].closed)
        return v;
    const Node& e = s.nodes[at];
    v.lead = LeadOf(t, e.whole.begin);
    v.whole = e.whole;
    v.qname = e.tag.qname;
    xml::Bind(scope, t, e.tag);
    for (std::string_view other : {"resource", "value", "nodeID", "datatype"})
        if (HasRdfAttr(e.tag, scope, other))
            return v;
    // Literal or Collection content, for example, is not a set of members.
    const std::string parseType = RdfAttr(t, e.tag, scope, "parseType");
    if (!parseType.empty() && parseType != "Resource")
        return v;
    v.members = AttrProps(t, e.tag, scope);
    const Node* holder = &e;
    if (parseType.empty() && e.children) {
        // <p><rdf:Description ...>...</rdf:Description></p>, or a typed
        // node in its place (<p><ns:Type ...>), which the toolkit reads as
        // the structure with an rdf:type qualifier; an array is no
        // structure.
        if (e.kids.size() != 1 || !v.members.empty() || !std::all_of(e.text.begin(), e.text.end(), IsSpace))
            return v;
        // The wrapped form: exactly one element inside, no member attributes on the outer one and
        // no text but white space.
        const Node& kid = s.nodes[e.kids.front()];
        for (std::string_view array : {"Bag", "Seq", "Alt", "li"})
            if (IsRdf(t, kid, scope, array))
                return v;
        v.typed = !IsRdf(t, kid, scope, "Description");
        holder = &kid;
        // From here scope is the one inside the holder's start tag: the outer element's
        // declarations, then the holder's.
        xml::Bind(scope, t, holder->tag);
        v.members = AttrProps(t, holder->tag, scope);
    } else if (parseType.empty() && v.members.empty()) {
        // Only truly empty content qualifies: <p></p> gives EmptyValue, but <p> </p> holds a space
        // and gives Other.
        v.held = e.text.empty() ? Held::EmptyValue : Held::Other;
        return v;
    }
    v.typed = v.typed || HasRdfAttr(holder->tag, scope, "type");
    v.holder = holder->tag;
    v.content = holder->content;
    v.scope = scope;
    for (const std::size_t k : holder->kids) {
        const Node& c = s.nodes[k];
        // A fresh copy for each member, so that a prefix declared on one is not seen by the next.
        Scope inner = scope;
        xml::Bind(inner, t, c.tag);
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
        m.node = k;
        // Such a member is still listed, so a search by name finds it, but Other marks it as not
        // plain text.
        for (std::string_view other : {"resource", "parseType", "value", "nodeID"})
            if (HasRdfAttr(c.tag, inner, other))
                m.shape = Shape::Other;
        if (c.children)
            m.shape = Shape::Other;
        v.members.push_back(std::move(m));
    }
    // Where a property element carries its members as attributes, it has
    // no content to take an element.
    v.newAsAttribute = parseType.empty() && holder->kids.empty() && !v.members.empty();
    v.held = Held::Struct;
    return v;
}

} // namespace meta::rdf
