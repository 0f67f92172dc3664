// SPDX-License-Identifier: MIT
// The edits a record takes: a text field's new value, a whole new list, or
// a list changed item by item, applied in order as each photo is loaded.
// norvane-iptc set and the library apply them alike.
#pragma once

#include <string>
#include <vector>

#include "field_names.h"
#include "iptc_data.h"

namespace norvane::ops {

enum class EditAction {
    SetText, // a text field's new value
    SetList, // a whole new list (from an input file)
    Replace, // --keyword: the first of the command empties the list, each appends
    Add,     // --add-keyword
    Remove,  // --remove-keyword: every item equal to the value
    Clear,   // --clear-keywords
};

struct Edit {
    const IptcField* field = nullptr; // a row of kFields
    EditAction action = EditAction::SetText;
    std::string value;
    std::vector<std::string> items;
    // From an input file, which gives text as show prints it: a value that
    // shows as the field's value already is left as its bytes are.
    bool fromInput = false;
};

// The date field's value as stored (CCYYMMDD), or false with *error the
// usage error's message ("norvane-iptc: set: MESSAGE") naming where the
// value came from. Every other field's value is taken as it is.
bool CheckEditValue(Edit& edit, const std::string& where, std::string* error);

// Applies the edits in order. False when the record is what it was (no edit
// changed a byte): the file need not be written.
bool ApplyEdits(const std::vector<Edit>& edits, CIptcData& record);

// "City (2:90) is 33 bytes long; IIM allows 32" for each value the edits
// set that is longer than IIM allows it to be.
std::vector<std::string> LengthWarnings(const CIptcData& before, const CIptcData& after);

} // namespace norvane::ops
