// SPDX-License-Identifier: MIT
// A member of a structure, named as the toolkit's path names it:
// "Struct/prefix:Member", or "Array[1]/prefix:Member" for a member of the
// structure that is the array's first item (the member is in the
// property's namespace), and where the scan finds it.
#pragma once

#include <string>

#include "rdf_scan.h"
#include "xmp_property.h"

namespace meta::rdf {

struct MemberPath {
    bool member = false;
    bool firstItem = false;
    std::string property; // the top-level property's name
    std::string name;     // the member's, without prefix
};

MemberPath PathOf(const XmpProperty& p);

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

// `t` is the text as scanned (AsScanned).
MemberSite FindMember(const std::string& t, const Scan& s, const XmpProperty& p, const MemberPath& path);

// The member in the structure; null when it has none.
const Prop* FindMemberIn(const StructView& v, const XmpProperty& p, const MemberPath& path);

} // namespace meta::rdf
