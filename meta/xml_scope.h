// SPDX-License-Identifier: MIT
// Namespaces in scope while the XMP packet's text is read: what a start
// tag declares, what a prefix stands for, and the prefix a new element or
// attribute of a namespace is written with.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "xml_lex.h"

namespace meta::xml {

struct Binding {
    std::string prefix, uri;
};

// Innermost last.
using Scope = std::vector<Binding>;

// The namespaces a start tag declares, added to the scope.
void Bind(Scope& scope, const std::string& t, const Tag& tag);

// The namespace a prefix stands for; empty when none.
std::string Resolve(const Scope& scope, std::string_view prefix);

std::string PrefixOf(std::string_view qname);
std::string LocalOf(std::string_view qname);

// The prefix usual for a namespace ("ns" for one not known here).
std::string ConventionalPrefix(std::string_view ns);

// How a new name in a namespace is written where `scope` is in force: the
// innermost prefix bound to it there, else a new one (its declaration, as
// an attribute with its leading space, in `declare`).
struct PrefixChoice {
    std::string prefix, declare;
};
PrefixChoice ChoosePrefix(const Scope& scope, std::string_view ns, const std::string& text);

} // namespace meta::xml
