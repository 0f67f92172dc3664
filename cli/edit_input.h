// SPDX-License-Identifier: MIT
// Edits read from a file for set --json and set --csv: what show --json,
// --jsonl and --csv print, or any part of it, and what exiftool's -j and
// -csv print.
#pragma once

#include <istream>
#include <optional>
#include <string>
#include <vector>

#include "document.h"
#include "field_names.h"

namespace norvane::cli {

using ops::FindFieldByIimName;
using ops::FindFieldByKey;
using ops::ListCell;
using ops::ListOfCell;

// One field's new value: text for a text field, the whole new list for a
// list field.
struct FieldEdit {
    const IptcField* field = nullptr;
    std::string text;
    std::vector<std::string> items;
};

// The edits of one JSON object or CSV row, for its file or, without one,
// for every file named.
struct EditObject {
    std::optional<std::string> file;
    std::vector<FieldEdit> edits;
    std::string where; // "object 3", "row 4": for messages
};

struct EditInput {
    std::vector<EditObject> objects;
    // exiftool's output (a "SourceFile" key or column): its tags that are
    // no field here are read past, and named once in ignored.
    bool exiftool = false;
    std::vector<std::string> ignored;
};

// The most an input file may hold (an input that never ends is refused
// there), and the longest value a CSV cell of a field may give: no field
// holds more (IIM's block and XMP's packet are each one 64 KiB segment).
inline constexpr std::size_t kMaxInputBytes = std::size_t{256} << 20;
inline constexpr std::size_t kMaxCellBytes = 65535;

// How an input key names a field. Keys are show's keys ("caption"), the
// IIM names in any case ("Caption-Abstract", with or without exiftool's
// group "IPTC:"), for a field XMP alone holds its exiftool tag in any case
// ("AltTextAccessibility", with or without its group "XMP-iptcCore:" or
// "XMP:"), and the XMP properties the fields IIM holds map to
// ("Description", "XMP-dc:Description", "XMP:Description"), which give a
// field its value only where the object has no IIM key for it. A trailing
// "#" (exiftool's unconverted value) is read past.
struct InputKey {
    enum Kind { File, Report, Field, Xmp, Unknown } kind = Unknown;
    const IptcField* field = nullptr;
};
InputKey ResolveInputKey(std::string_view key);

// JSON: one array of objects, or objects one after another (JSON lines).
// Keys are those above and "ok", "iptc", "error" and "xmp", which are read
// past; a field that is null or missing is left alone; an object with "ok":
// false (a file show could not read) gives no edits. In exiftool's JSON a
// number is taken as its text and a single list item may stand alone. False
// with *error set for anything else: no JSON, another type, a key that is no
// field, text that is not UTF-8.
bool ReadJsonEdits(std::istream& in, EditInput& input, std::string* error);

// CSV (RFC 4180, LF or CRLF, UTF-8 with or without a byte order mark): a
// header row of the same keys, then one row per object. A list cell is read
// as document.h says; an empty cell is an empty value (a column that is not
// there leaves its field alone), except in exiftool's CSV, where an empty
// cell leaves its field alone as exiftool's own import does. A row whose
// "ok" is false gives no edits.
bool ReadCsvEdits(std::istream& in, EditInput& input, std::string* error);

// One CSV record's cells; false at the end of the input, and with *error
// set for a quoted cell that does not end.
bool ReadCsvRecord(std::istream& in, std::vector<std::string>& cells, std::string* error);

} // namespace norvane::cli
