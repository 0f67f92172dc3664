// SPDX-License-Identifier: MIT
// What set does to each file's record: the edits of its options and of its
// input file (--json, --csv, --copy-from), checked before any file is
// touched, and applied to each record as it is loaded.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "edit_input.h"
#include "field_names.h"
#include "iptc_data.h"

namespace norvane::cli {

enum class EditAction {
    SetText, // a text field's new value
    SetList, // a whole new list (from an input file)
    Replace, // --keyword: the first of the command empties the list, each appends
    Add,     // --add-keyword
    Remove,  // --remove-keyword: every item equal to the value
    Clear,   // --clear-keywords
};

struct Edit {
    FieldRef field;
    EditAction action = EditAction::SetText;
    std::string value;
    std::vector<std::string> items;
    // From an input file, which gives text as show prints it: a value that
    // shows as the field's value already is left as its bytes are.
    bool fromInput = false;
};

// The edit each list option makes, by ListEdit.
inline constexpr std::array<EditAction, kListEdits> kListOptionActions{EditAction::Replace, EditAction::Add,
                                                                       EditAction::Remove, EditAction::Clear};

// The date field's value as stored (CCYYMMDD), or false with *error the
// usage error's message ("norvane-iptc: set: MESSAGE") naming where the
// value came from. Every other field's value is taken as it is.
bool CheckEditValue(Edit& edit, const std::string& where, std::string* error);

// The edits each file gets from the input's objects, in the order of the
// files: an object with a file goes to that file, one without to every
// file. A single object whose file is not among the files goes to every
// file (a copy: show --json a.jpg | set --json=- b.jpg); otherwise an
// object for a file not named is a usage error. The input's edits come
// before the options' on every file, so an option has the last word.
bool AssignInputEdits(const std::vector<EditObject>& objects, const std::string& inputName,
                      const std::vector<std::string>& files, std::vector<std::vector<Edit>>& perFile,
                      std::string* error);

// The edits of an input object, with the date checked.
bool EditsOfObject(const EditObject& object, const std::string& inputName, std::vector<Edit>& edits,
                   std::string* error);

// Applies the edits in order. False when the record is what it was (no edit
// changed a byte): the file need not be written.
bool ApplyEdits(const std::vector<Edit>& edits, CIptcData& record);

// "City (2:90) is 33 bytes long; IIM allows 32" for each value the edits
// set that is longer than IIM allows it to be.
std::vector<std::string> LengthWarnings(const CIptcData& before, const CIptcData& after);

} // namespace norvane::cli
