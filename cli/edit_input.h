// SPDX-License-Identifier: MIT
// Edits read from a file for set --json and set --csv: what show --json,
// --jsonl and --csv print, or any part of it.
#pragma once

#include <istream>
#include <optional>
#include <string>
#include <vector>

#include "field_names.h"

namespace norvane::cli {

using ops::AllFields;
using ops::FieldRef;
using ops::FindFieldByIimName;
using ops::FindFieldByKey;
using ops::IimMaxLength;
using ops::IimName;

// One field's new value: text for a text field, the whole new list for a
// list field.
struct FieldEdit {
    FieldRef field;
    std::string text;
    std::vector<std::string> items;
};

// The edits of one JSON object or CSV row, for its file or, without one,
// for every file named.
struct EditObject {
    std::optional<std::string> file;
    std::vector<FieldEdit> edits;
    std::string where; // "object 3", "line 4": for messages
};

// JSON: one array of objects, or objects one after another (JSON lines).
// Keys are the field keys, "file", and "ok", "iptc" and "error", which
// are read past; a field that is null or missing is left alone; an object
// with "ok": false (a file show could not read) gives no edits. False with
// *error set for anything else: no JSON, another type, a key that is no
// field.
bool ReadJsonEdits(std::istream& in, std::vector<EditObject>& objects, std::string* error);

// CSV (RFC 4180, LF or CRLF, UTF-8 with or without a byte order mark): a
// header row of the same keys, then one row per object. A list cell holds
// the items joined by "; "; an empty cell is an empty value (a column that
// is not there leaves its field alone). A row whose "ok" is false gives no
// edits.
bool ReadCsvEdits(std::istream& in, std::vector<EditObject>& objects, std::string* error);

// One CSV record's cells; false at the end of the input, and with *error
// set for a quoted cell that does not end.
bool ReadCsvRecord(std::istream& in, std::vector<std::string>& cells, std::string* error);

std::vector<std::string> SplitList(std::string_view cell, std::string_view separator);

} // namespace norvane::cli
