// SPDX-License-Identifier: MIT
// What set does to each file's record: the edits of its options and of its
// input file (--json, --csv, --copy-from), checked before any file is
// touched. The edits themselves and how a record takes them: lib/edits.h.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "edit_input.h"
#include "edits.h"

namespace norvane::cli {

using ops::ApplyEdits;
using ops::CheckEditValue;
using ops::Edit;
using ops::EditAction;
using ops::LengthWarnings;

// The edit each list option makes, by ListEdit.
inline constexpr std::array<EditAction, kListEdits> kListOptionActions{EditAction::Replace, EditAction::Add,
                                                                       EditAction::Remove, EditAction::Clear};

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

} // namespace norvane::cli
