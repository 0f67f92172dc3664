// SPDX-License-Identifier: MIT
// One reading of an XMP packet's RDF/XML text: where rdf:RDF stands, its
// descriptions, their properties (as attributes or elements) with the
// ranges an edit replaces, arrays and their items, and the elements inside
// each property element kept as a tree, from which a structure and its
// members are read. Made once per text; the ranges are its offsets.
//
// Lenient outside the RDF (an envelope left open, a stray end tag), strict
// inside it, where the properties stand and the edits go.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "xml_lex.h"
#include "xml_scope.h"

namespace meta::rdf {

using xml::kNone;
using xml::Range;

inline constexpr std::string_view kRdfNs = "http://www.w3.org/1999/02/22-rdf-syntax-ns#";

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
    std::size_t node = kNone; // an element's node in the scan's tree
};

// One element inside a property element (the property element too).
struct Node {
    xml::Tag tag;
    Range whole;   // from '<' to behind its end tag
    Range content; // between its tags
    bool closed = false;
    bool children = false;         // it holds an element
    std::string text;              // its own character data, decoded
    std::vector<std::size_t> kids; // its elements, in order
};

struct Desc {
    std::string qname;
    Range open; // the start tag
    bool selfClosed = false;
    std::size_t closeStart = kNone;
    xml::Scope scope; // in scope inside its start tag
    Range lead;
    std::vector<Prop> props;
    std::size_t lastChildLead = kNone; // where the white space before its last child starts
    std::size_t lastChildStart = kNone;
};

struct Scan {
    bool ok = false;
    std::vector<Desc> descs;
    std::vector<Node> nodes;
    std::size_t rdfOpenEnd = kNone, rdfClose = kNone;
    // The packet's trailer, the last processing instruction that is
    // <?xpacket end=...?>: where its padding ends.
    std::size_t trailer = kNone;
    // The first rdf:RDF directly in an x:xmpmeta: where it starts.
    std::size_t metaRdf = kNone;
    std::string rdfPrefix = "rdf";
    xml::Scope rdfScope;
    Range rdfLead;
};

// The scan of the text as scanned (AsScanned). The toolkit reads an ASCII
// control character other than tab, line feed and carriage return (DEL
// too) as a space, in a value or inside a tag, so a packet that holds one still
// parses; the scan reads it the same way, every offset the same.
Scan ScanRdf(const std::string& text);

// Such a control character: no value for XMP may hold one.
bool IsControl(char c);

// The text as the scan reads it: control characters as spaces.
std::string AsScanned(const std::string& text);

// The first property of that namespace and name, and its description.
const Prop* FindProp(const Scan& s, std::string_view ns, std::string_view name,
                     std::size_t* descIndex = nullptr);

// A language alternative's x-default item, and an array's first item that
// is text; null when there is none.
const Item* XDefaultItem(const Prop& prop);
const Item* FirstSimpleItem(const Prop& prop);

// The properties a start tag holds as attributes (a description's, or a
// structure's members), every one but the namespace declarations, xml: and
// rdf: attributes.
std::vector<Prop> AttrProps(const std::string& t, const xml::Tag& tag, const xml::Scope& scope);

// Whether the node's element is rdf:<local>.
bool IsRdf(const std::string& t, const Node& n, const xml::Scope& outer, std::string_view local);
bool HasRdfAttr(const xml::Tag& tag, const xml::Scope& scope, std::string_view local);
std::string RdfAttr(const std::string& t, const xml::Tag& tag, const xml::Scope& scope,
                    std::string_view local);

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
    std::string qname;           // of the element
    xml::Tag holder;             // the tag that carries members as attributes
    Range content;               // between the holder's tags, where member elements stand
    xml::Scope scope;            // inside the holder's start tag
    std::vector<Prop> members;   // Attr, Simple or Other
    bool newAsAttribute = false; // a new member goes beside the attribute ones
    bool typed = false;          // it has an rdf:type, which stays with it
};

// The structure the node's element holds, in one of the forms RDF gives
// it: <p rdf:parseType="Resource"> with member elements, <p> around an
// rdf:Description with member attributes or elements, or an empty <p .../>
// whose attributes are the members. `scope` is the one outside it.
StructView ViewStruct(const std::string& t, const Scan& s, std::size_t node, xml::Scope scope);

} // namespace meta::rdf
