// SPDX-License-Identifier: MIT
// A field of the record as scripts name it: by its JSON key, or by its tag
// as exiftool names it.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "iptc_data.h"
#include "iptc_fields.h"

namespace norvane::ops {

// The field whose JSON key this is, exactly; null for none.
const IptcField* FindFieldByKey(std::string_view key);

// The field IIM holds whose IIM name this is, in any case.
const IptcField* FindFieldByIimName(std::string_view name);

// The field XMP alone holds whose exiftool tag this is, in any case; with a
// group, only in that group.
const IptcField* FindXmpOnlyField(std::string_view tag, std::string_view group = {});

// The field's value in a record as show prints it: a text field's text, a
// list's items joined by "; "; and its items (a text field's one item, none
// when empty).
std::string TextOf(const CIptcData& record, const IptcField& field);
std::vector<std::string> ItemsOf(const CIptcData& record, const IptcField& field);

} // namespace norvane::ops
