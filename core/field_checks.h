// SPDX-License-Identifier: MIT
// Checks of the record's values against what IIM allows, for the callers to
// warn about or refuse, shared by the command line and the window. A save
// writes every value whole whatever the length checks say: cutting a value
// would lose the user's text.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "iptc_data.h"

// A value longer than IIM's maximum for its dataset.
struct OverlongValue {
    BYTE dataset;    // record 2
    const char* key; // the field table's names for it
    const char* label;
    int item;          // the list item's index, or -1 for a text field
    std::size_t bytes; // the value's length
    std::size_t limit; // the field table's maxBytes
};

// Every value of the record longer than the field table allows, text fields
// first (in the table's order), then each list's items in order, then the
// more fields IIM holds, in their table's order.
std::vector<OverlongValue> OverlongValues(const CIptcData& record);

// One line for a person: "Byline (2:80) is 40 bytes long; IIM allows 32".
std::string Describe(const OverlongValue& v);

// A date as IIM stores it in 2:55, CCYYMMDD, from CCYYMMDD, CCYY-MM-DD or
// CCYY:MM:DD (the form exiftool prints). True, with *ccyymmdd set, for a
// real calendar date in one of those forms, one whose day or month and day
// are 00 (not known, as IIM allows), and for the empty text (no date),
// which gives the empty text; false for anything else, *ccyymmdd
// untouched.
bool NormalizeIimDate(std::string_view text, std::string& ccyymmdd);
