// SPDX-License-Identifier: MIT
// Planning the edit of a member of a structure: in the structure that
// holds it or can take it, or with a new structure (and array) where
// there is none.
#include <algorithm>

#include "xmp_markup.h"
#include "xmp_plan.h"

namespace meta::rdf {

namespace {

using xml::Escape;
using xml::LeadOf;
using xml::PrefixOf;
using xml::Slice;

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

// A member the structure lacks: beside its attribute members, or behind
// its member elements.
void AddMember(const std::string& t, const StructView& v, const XmpProperty& p, const MemberPath& path,
               const std::string& value, EditList& edits)
{
    const xml::PrefixChoice choice = xml::ChoosePrefix(v.scope, p.ns, t);
    const std::string qname = choice.prefix + ":" + path.name;
    if (v.newAsAttribute) {
        const std::size_t at = v.holder.attrs.empty() ? v.holder.closeAt : v.holder.attrs.back().whole.end;
        // In the quotes of the attribute before it.
        const char q = v.holder.attrs.empty() ? '"' : v.holder.attrs.back().quote;
        Put(edits, at, 0, choice.declare + " " + qname + "=" + q + Escape(value, q) + q);
        return;
    }
    const std::string element = "<" + qname + choice.declare + ">" + Escape(value) + "</" + qname + ">";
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
    if (m && m->shape == Shape::Attr)
        Put(edits, m->value.begin, m->value.end - m->value.begin, Escape(*value, m->quote));
    else if (m && m->selfClosed) // its "/>" becomes the value and the end tag; its attributes stay
        Put(edits, m->whole.end - 2, 2, ">" + Escape(*value) + "</" + m->qname + ">");
    else if (m)
        Put(edits, m->value.begin, m->value.end - m->value.begin, Escape(*value));
    else
        AddMember(t, v, p, path, *value, edits);
    return MetaStatus::Ok;
}

// Whether the structure holds any member besides this one.
bool HoldsOthers(const StructView& v, const XmpProperty& p, const MemberPath& path)
{
    return std::any_of(v.members.begin(), v.members.end(),
                       [&](const Prop& m) { return !(m.ns == p.ns && m.name == path.name); });
}

} // namespace

// An emptied structure goes with its last member, so that no reader finds
// an empty one (unless it has a type, which readers read); so does an
// array whose only item it was. The first of several items stays,
// emptied: taking it away would make the second one first.
XmpEditPlan PlanMemberEdit(const std::string& t, const Scan& s, const XmpProperty& p, const MemberPath& path,
                           const std::string* value)
{
    XmpEditPlan plan;
    EditList& edits = plan.edits;
    if (!s.ok) {
        plan.status = MetaStatus::XmpEditFailed;
        return plan;
    }
    const MemberSite site = FindMember(t, s, p, path);
    const std::string& rdf = s.rdfPrefix;
    if (!value) {
        if (site.view.held != Held::Struct || !FindMemberIn(site.view, p, path))
            return plan; // nothing any reader reads as the member
        if (!HoldsOthers(site.view, p, path) && !site.view.typed && (!path.firstItem || site.items == 1))
            Put(edits, site.prop->lead.begin, site.prop->whole.end - site.prop->lead.begin, "");
        else
            plan.status = EditMember(t, site.view, p, path, value, edits);
        return plan;
    }
    if (!site.prop) {
        plan.status = AddProperty(t, s, kNone, p.ns, path.property, edits,
                                  [&](const std::string& qname, const std::string& lead) {
                                      return NewMemberProperty(qname, rdf, path, *value, lead);
                                  });
        return plan;
    }
    if (site.held == Held::Other) {
        plan.status = MetaStatus::XmpShapeNotText;
        return plan;
    }
    const Prop& prop = *site.prop;
    if (site.held == Held::EmptyValue || (path.firstItem && site.items == 0)) {
        // Nothing to keep: the property becomes the structure, in its place.
        Put(edits, prop.whole.begin, prop.whole.end - prop.whole.begin,
            NewMemberProperty(prop.qname, rdf, path, *value, std::string(Slice(t, prop.lead))));
        return plan;
    }
    if (site.view.held == Held::EmptyValue) {
        // An empty first item becomes the structure.
        const std::string prefix = PrefixOf(prop.qname);
        const std::string member = prefix.empty() ? path.name : prefix + ":" + path.name;
        Put(edits, site.view.whole.begin, site.view.whole.end - site.view.whole.begin,
            NewStruct(site.view.qname, rdf, member, *value, std::string(Slice(t, site.view.lead))));
        return plan;
    }
    if (site.view.held != Held::Struct) {
        plan.status = MetaStatus::XmpShapeNotText;
        return plan;
    }
    plan.status = EditMember(t, site.view, p, path, value, edits);
    return plan;
}

} // namespace meta::rdf
