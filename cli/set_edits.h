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
#include "field_options.h"

namespace norvane::cli {

using ops::ApplyEdits;
using ops::CheckEditValue;
using ops::Edit;
using ops::EditAction;
using ops::LengthWarnings;

// The edit each list option makes, by ListEdit.
inline constexpr std::array<EditAction, kListEdits> kListOptionActions{EditAction::Replace, EditAction::Add,
                                                                       EditAction::Remove, EditAction::Clear};

// A file by what it is, not by how its path is spelled: "fg/p1.jpg" and
// "./p1.jpg" run from fg/ are one photo.
struct FileId {
    unsigned long long dev = 0, ino = 0;
    bool known = false; // false when the path names nothing that can be examined
    bool operator==(const FileId& o) const { return known && o.known && dev == o.dev && ino == o.ino; }
};
FileId IdOf(const std::string& path);

// An object whose file is none of the files given: an error of its own,
// which gives nothing to any file.
struct UnmatchedObject {
    std::string where; // "row 3"
    std::string file;
};

// The input's edits, each object's once: those for every file and those
// for a file given, by object, in the input's order. Held once however
// many files an object goes to, so that the memory follows the input.
struct InputEdits {
    std::vector<std::vector<Edit>> objects;
    std::vector<std::size_t> everyFile;           // objects without a file
    std::vector<std::vector<std::size_t>> byFile; // by the files' order
    // By the files' order: why an object for the file gives a value that
    // cannot be written ("--json: object 2: ..."), which fails that file.
    std::vector<std::string> failures;

    // The edits of file i, in the input's order.
    std::vector<Edit> For(std::size_t i) const;
};

// The edits each file gets from the input's objects, in the order of the
// files: an object with a file goes to the file given that is that file,
// one without to every file; with all (--all), the one object goes to every
// file whatever it names. The input's edits come before the options' on
// every file, so an option has the last word. A single object for a file
// not given is a usage error (a copy of one photo's fields is --copy-from);
// among several, such an object is unmatched. An object with a value that
// cannot be written (a date that is no date) fails its files, and gives the
// others nothing.
bool AssignInputEdits(const std::vector<EditObject>& objects, const std::string& inputName,
                      const std::vector<FileId>& files, bool all, InputEdits& edits,
                      std::vector<UnmatchedObject>& unmatched, std::string* error);

// The edits of an input object, with the date checked.
bool EditsOfObject(const EditObject& object, const std::string& inputName, std::vector<Edit>& edits,
                   std::string* error);

} // namespace norvane::cli
