// SPDX-License-Identifier: MIT
// The edits that set a property of a packet's text, planned on the text
// and its scan: every byte they do not name stays. The packet applies
// them (xmp_text.h).
#pragma once

#include <string>
#include <vector>

#include "edit_list.h"
#include "meta_status.h"
#include "rdf_scan.h"
#include "xmp_member.h"
#include "xmp_property.h"

namespace meta::rdf {

// Ok with the edits (none when nothing changes), or why the property
// cannot be edited as text.
struct XmpEditPlan {
    MetaStatus status = MetaStatus::Ok;
    EditList edits;
};

// A top-level property: Text, Date, LangAlt take the first item (of a
// language alternative only the x-default item changes), Seq and Bag the
// items; no items remove it.
XmpEditPlan PlanPropertyEdit(const std::string& text, const Scan& s, const XmpProperty& p,
                             std::vector<std::string> items);

// A member of a structure: set to the value, or removed (none). `t` is
// the text as scanned.
XmpEditPlan PlanMemberEdit(const std::string& t, const Scan& s, const XmpProperty& p, const MemberPath& path,
                           const std::string* value);

} // namespace meta::rdf
