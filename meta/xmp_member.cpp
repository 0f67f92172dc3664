// SPDX-License-Identifier: MIT
#include "xmp_member.h"

namespace meta::rdf {

// Splits a property's path into its parts and finds the structure that holds the named member.
// PathOf comes first; FindMember uses its result to reach the property in the scan and views the
// structure, and FindMemberIn then looks for the member in that view.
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
    // "Array[1]/prefix:Member" gives the property "Array" and the member "Member". Any other index
    // stays part of the property's name.
    if (top.size() > kFirst.size() && top.substr(top.size() - kFirst.size()) == kFirst) {
        m.firstItem = true;
        top.remove_suffix(kFirst.size());
    }
    m.member = true;
    m.property = top;
    m.name = xml::LocalOf(path.substr(slash + 1));
    return m;
}

MemberSite FindMember(const std::string& t, const Scan& s, const XmpProperty& p, const MemberPath& path)
{
    MemberSite site;
    site.prop = FindProp(s, p.ns, path.property, &site.desc);
    if (!site.prop || site.prop->shape == Shape::Attr)
        return site;
    // A copy, so the bindings added on the way down do not reach the scan's own scope.
    xml::Scope scope = s.descs[site.desc].scope;
    if (!path.firstItem) {
        site.view = ViewStruct(t, s, site.prop->node, scope);
        site.held = site.view.held;
        return site;
    }
    if (site.prop->node == kNone || !s.nodes[site.prop->node].closed)
        return site;
    const Node& pe = s.nodes[site.prop->node];
    xml::Bind(scope, t, pe.tag);
    if (!pe.children) {
        // Only an element with neither text nor attributes counts as empty; anything else in it
        // makes it Other.
        site.held = pe.text.empty() && pe.tag.attrs.empty() ? Held::EmptyValue : Held::Other;
        return site;
    }
    if (!pe.tag.attrs.empty() &&
        (HasRdfAttr(pe.tag, scope, "parseType") || HasRdfAttr(pe.tag, scope, "resource")))
        return site;
    if (pe.kids.size() != 1)
        return site;
    const Node& array = s.nodes[pe.kids.front()];
    if (!(IsRdf(t, array, scope, "Seq") || IsRdf(t, array, scope, "Bag") || IsRdf(t, array, scope, "Alt")))
        return site;
    // The array may declare prefixes its items use, so it is bound before they are checked.
    xml::Bind(scope, t, array.tag);
    for (const std::size_t li : array.kids)
        if (!IsRdf(t, s.nodes[li], scope, "li"))
            return site;
    // Set only after every child proved to be an item; the returns above leave Other.
    site.held = Held::Struct;
    site.items = array.kids.size();
    if (!array.kids.empty())
        site.view = ViewStruct(t, s, array.kids.front(), scope);
    return site;
}

// The pointer leads into `v` and is good only as long as that view's members are.
const Prop* FindMemberIn(const StructView& v, const XmpProperty& p, const MemberPath& path)
{
    for (const Prop& m : v.members)
        if (m.ns == p.ns && m.name == path.name)
            return &m;
    return nullptr;
}

} // namespace meta::rdf
