// SPDX-License-Identifier: MIT
// Planning the edit of a top-level property: one planner for each shape
// the property stands in and the form it is set in.
#include <algorithm>

#include "xmp_markup.h"
#include "xmp_plan.h"

namespace meta::rdf {

namespace {

using xml::Escape;
using xml::LeadOf;
using xml::Range;
using xml::Slice;

// What every planner here works on.
struct Edit {
    const std::string& text;
    const Scan& scan;
    const XmpProperty& p;
    const std::vector<std::string>& items;
    EditList& edits;
    std::string li; // rdf:li as the packet's prefix writes it
};

void RemoveProp(EditList& edits, const Prop& pr)
{
    if (pr.shape == Shape::Attr)
        Put(edits, pr.whole.begin, pr.whole.end - pr.whole.begin, "");
    else
        Put(edits, pr.lead.begin, pr.whole.end - pr.lead.begin, "");
}

// An attribute's value, in its quotes.
void SetAttrValue(const Edit& e, const Prop& prop)
{
    Put(e.edits, prop.value.begin, prop.value.end - prop.value.begin, Escape(e.items.front(), prop.quote));
}

void SetSimpleValue(const Edit& e, const Prop& prop)
{
    if (prop.selfClosed)
        Put(e.edits, prop.whole.begin, prop.whole.end - prop.whole.begin,
            "<" + prop.qname + ">" + Escape(e.items.front()) + "</" + prop.qname + ">");
    else
        Put(e.edits, prop.value.begin, prop.value.end - prop.value.begin, Escape(e.items.front()));
}

// A simple value where an array belongs: the element becomes the array,
// in its place.
void SimpleBecomesArray(const Edit& e, const Prop& prop)
{
    Put(e.edits, prop.whole.begin, prop.whole.end - prop.whole.begin,
        NewElement(prop.qname, e.scan.rdfPrefix, e.p, e.items, std::string(Slice(e.text, prop.lead))));
}

// One item of an array changes: x-default of a language alternative, else
// the first.
void SetOneItem(const Edit& e, const Prop& prop)
{
    const Item* target =
        e.p.form == XmpForm::LangAlt && prop.arrayKind == "Alt" ? XDefaultItem(prop) : FirstSimpleItem(prop);
    const std::string& value = e.items.front();
    if (target && target->selfClosed) {
        Put(e.edits, target->whole.begin, target->whole.end - target->whole.begin,
            "<" + e.li + (target->lang.empty() ? "" : " xml:lang=\"" + target->lang + "\"") + ">" +
                Escape(value) + "</" + e.li + ">");
    } else if (target) {
        Put(e.edits, target->content.begin, target->content.end - target->content.begin, Escape(value));
    } else {
        // No such item: a new one in front of the others.
        const Range closeLead = LeadOf(e.text, prop.inner.end);
        const bool none = prop.items.empty();
        const std::size_t where = none ? closeLead.begin : prop.items.front().lead.begin;
        const std::string lead =
            none ? Deeper(Slice(e.text, closeLead)) : std::string(Slice(e.text, prop.items.front().lead));
        Put(e.edits, where, 0,
            lead + "<" + e.li + (e.p.form == XmpForm::LangAlt ? " xml:lang=\"x-default\">" : ">") +
                Escape(value) + "</" + e.li + ">");
    }
}

// The list's items: an item kept keeps its bytes; what is not text (an
// item with qualifiers) stays first.
void SetListItems(const Edit& e, const Prop& prop)
{
    const std::string& t = e.text;
    const Range closeLead = LeadOf(t, prop.inner.end);
    const std::string lead =
        prop.items.empty() ? Deeper(Slice(t, closeLead)) : std::string(Slice(t, prop.items.front().lead));
    std::vector<bool> used(prop.items.size(), false);
    std::string body;
    for (std::size_t i = 0; i < prop.items.size(); ++i)
        if (!prop.items[i].simple) {
            used[i] = true;
            body += Slice(t, {prop.items[i].lead.begin, prop.items[i].whole.end});
        }
    for (const std::string& v : e.items) {
        bool kept = false;
        for (std::size_t i = 0; i < prop.items.size() && !kept; ++i)
            if (!used[i] && prop.items[i].value == v) {
                used[i] = kept = true;
                body += lead;
                body += Slice(t, prop.items[i].whole);
            }
        if (!kept)
            body += lead + "<" + e.li + ">" + Escape(v) + "</" + e.li + ">";
    }
    body += Slice(t, closeLead);
    Put(e.edits, prop.inner.begin, prop.inner.end - prop.inner.begin, body);
}

// Not there, or an attribute where an array belongs: a new element, in
// the description of the one it replaces.
MetaStatus AddElement(const Edit& e, const Prop* prop, std::size_t desc)
{
    if (prop)
        RemoveProp(e.edits, *prop);
    return AddProperty(e.text, e.scan, prop ? desc : kNone, e.p.ns, e.p.name, e.edits,
                       [&](const std::string& qname, const std::string& lead) {
                           return NewElement(qname, e.scan.rdfPrefix, e.p, e.items, lead);
                       });
}

} // namespace

XmpEditPlan PlanPropertyEdit(const std::string& text, const Scan& s, const XmpProperty& p,
                             std::vector<std::string> items)
{
    XmpEditPlan plan;
    if (!s.ok) {
        plan.status = MetaStatus::XmpEditFailed;
        return plan;
    }
    std::size_t d = 0;
    const Prop* prop = FindProp(s, p.ns, p.name, &d);
    const bool list = IsList(p.form);
    if (!list && items.size() > 1)
        items.resize(1);
    // A property written twice (no toolkit would parse that) is read from
    // its first place; the others go, so that the edit is what any reading
    // finds.
    for (const Desc& desc : s.descs)
        for (const Prop& other : desc.props)
            if (&other != prop && other.ns == p.ns && other.name == p.name)
                RemoveProp(plan.edits, other);
    if (items.empty()) {
        if (prop)
            RemoveProp(plan.edits, *prop);
        return plan;
    }
    if (prop && prop->shape == Shape::Other) {
        plan.status = MetaStatus::XmpShapeNotText;
        return plan;
    }
    const Edit e{text, s, p, items, plan.edits, s.rdfPrefix.empty() ? "li" : s.rdfPrefix + ":li"};
    const bool simpleForm = !list && p.form != XmpForm::LangAlt;
    if (prop && prop->shape == Shape::Attr && simpleForm)
        SetAttrValue(e, *prop);
    else if (prop && prop->shape == Shape::Simple && simpleForm)
        SetSimpleValue(e, *prop);
    else if (prop && prop->shape == Shape::Simple)
        SimpleBecomesArray(e, *prop);
    else if (prop && prop->shape == Shape::Array && !list)
        SetOneItem(e, *prop);
    else if (prop && prop->shape == Shape::Array)
        SetListItems(e, *prop);
    else
        plan.status = AddElement(e, prop, d);
    return plan;
}

} // namespace meta::rdf
