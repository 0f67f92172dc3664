// SPDX-License-Identifier: MIT
// New markup for a packet's edits: the indent a new child takes, a new
// property element (a simple value or an array), and the place a new
// property goes in a packet's descriptions.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "edit_list.h"
#include "meta_status.h"
#include "rdf_scan.h"
#include "xmp_property.h"

namespace meta::rdf {

// An edit of the packet's text at an offset of the text as it was; no
// buffer for it is a bad_alloc like any other here.
void Put(EditList& edits, std::size_t at, std::size_t removed, std::string_view bytes);

// The white space that puts a child one step further in than `lead`.
std::string Deeper(std::string_view lead);

bool IsList(XmpForm f);

// The property element `qname` holding the items in the property's form.
std::string NewElement(const std::string& qname, const std::string& rdf, const XmpProperty& p,
                       const std::vector<std::string>& items, const std::string& lead);

// Makes a new element from its qualified name and the white space it
// stands behind.
using MakeElement = std::function<std::string(const std::string& qname, const std::string& lead)>;

// A new property element in the rdf:Description at `target` (kNone: the
// one that holds the namespace's other properties, else the first that
// knows the namespace, else the first; a new rdf:Description where there
// is none). XmpEditFailed when the packet has no place for it.
MetaStatus AddProperty(const std::string& text, const Scan& s, std::size_t target, const char* ns,
                       std::string_view name, EditList& edits, const MakeElement& make);

} // namespace meta::rdf
