// SPDX-License-Identifier: MIT
#include "xmp_markup.h"

#include <new>

namespace meta::rdf {

using xml::Escape;
using xml::LeadOf;
using xml::Slice;

// Builds the text of new XMP properties and records where it goes as edits, leaving the packet's
// text itself unchanged. AddProperty picks a description, settles the prefix and the indent, and
// calls the maker it was given with both; NewElement builds an element of the kind such a maker
// returns. Put turns a refused edit into an exception, so callers need not check each one.
void Put(EditList& edits, std::size_t at, std::size_t removed, std::string_view bytes)
{
    if (!edits.Add(at, removed, bytes))
        throw std::bad_alloc();
}

// A lead without a line feed gives no white space at all, so markup written on one line stays on
// one line. Otherwise one space is added: a line feed and two spaces become a line feed and three.
std::string Deeper(std::string_view lead)
{
    if (lead.find('\n') == std::string_view::npos)
        return {};
    return std::string(lead) + " ";
}

// A LangAlt is an array too but is left out, since NewElement writes just one item for it.
bool IsList(XmpForm f)
{
    return f == XmpForm::Seq || f == XmpForm::Bag;
}

std::string NewElement(const std::string& qname, const std::string& rdf, const XmpProperty& p,
                       const std::vector<std::string>& items, const std::string& lead)
{
    // A simple form takes the first item, so `items` must not be empty here.
    if (!IsList(p.form) && p.form != XmpForm::LangAlt)
        return "<" + qname + ">" + Escape(items.front()) + "</" + qname + ">";
    const std::string kind = p.form == XmpForm::Seq ? "Seq" : p.form == XmpForm::Bag ? "Bag" : "Alt";
    const std::string in1 = Deeper(lead), in2 = Deeper(in1);
    // With an empty RDF prefix the names are written without a colon.
    const std::string li = rdf + (rdf.empty() ? "li" : ":li");
    const std::string array = rdf + (rdf.empty() ? "" : ":") + kind;
    std::string out = "<" + qname + ">" + in1 + "<" + array + ">";
    // A language alternative gets only the first item, marked x-default; the loop ends behind it.
    for (const std::string& v : items) {
        out += in2 + "<" + li + (p.form == XmpForm::LangAlt ? " xml:lang=\"x-default\">" : ">");
        out += Escape(v) + "</" + li + ">";
        if (p.form == XmpForm::LangAlt)
            break;
    }
    return out + in1 + "</" + array + ">" + lead + "</" + qname + ">";
}

MetaStatus AddProperty(const std::string& text, const Scan& s, std::size_t target, const char* ns,
                       std::string_view name, EditList& edits, const MakeElement& make)
{
    const std::string rdf = s.rdfPrefix;
    // The passes run from the best place to the weakest, each only while no target is set; a
    // target given by the caller skips them all.
    for (std::size_t i = 0; i < s.descs.size() && target == kNone; ++i)
        for (const Prop& other : s.descs[i].props)
            if (other.ns == ns && !s.descs[i].selfClosed) {
                target = i;
                break;
            }
    for (std::size_t i = 0; i < s.descs.size() && target == kNone; ++i)
        for (const xml::Binding& b : s.descs[i].scope)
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
        const std::string prefix = xml::ConventionalPrefix(ns);
        const std::string qname = prefix + ":" + std::string(name);
        const std::string desc = rdf.empty() ? "Description" : rdf + ":Description";
        const std::string about = rdf.empty() ? "about" : rdf + ":about";
        const std::string inner = Deeper(descLead);
        // Inserted before the white space that leads the closing tag, which so keeps its own
        // indent.
        Put(edits, LeadOf(text, s.rdfClose).begin, 0,
            descLead + "<" + desc + " " + about + "=\"\" xmlns:" + prefix + "=\"" + Escape(ns, '"') + "\">" +
                inner + make(qname, inner) + descLead + "</" + desc + ">");
        return MetaStatus::Ok;
    }
    const Desc& dd = s.descs[target];
    const xml::PrefixChoice choice = xml::ChoosePrefix(dd.scope, ns, text);
    const std::string qname = choice.prefix + ":" + std::string(name);
    const std::string descLead(Slice(text, dd.lead));
    if (dd.selfClosed) {
        // One edit of the "/>": the declaration, then the element.
        const std::string lead = Deeper(descLead);
        // Replaces the two bytes that end a self-closed tag and adds the end tag it now needs.
        Put(edits, dd.open.end - 2, 2,
            choice.declare + ">" + lead + make(qname, lead) + descLead + "</" + dd.qname + ">");
    } else {
        if (!choice.declare.empty())
            Put(edits, dd.open.end - 1, 0, choice.declare); // before its ">"
        // Takes the last child's own white space, so the new element lines up with its siblings;
        // without children it goes one step in.
        const std::string lead = dd.lastChildStart != kNone
                                     ? std::string(Slice(text, {dd.lastChildLead, dd.lastChildStart}))
                                     : Deeper(descLead);
        // Behind the last child, before the white space of the end tag.
        Put(edits, LeadOf(text, dd.closeStart).begin, 0, lead + make(qname, lead));
    }
    return MetaStatus::Ok;
}

} // namespace meta::rdf
